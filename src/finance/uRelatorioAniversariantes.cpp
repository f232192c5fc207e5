/*
 * Prints the customers whose birth date falls in a chosen month. The constructor fills the month
 * list and selects the current month; the print handler queries that month into a local TQuery, so
 * nothing is kept between prints, and either shows a message or sends the rows to a report.
 */
#include "finance/uRelatorioAniversariantes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "finance/RelatoriosFinance.h"
#include "shell/db/uProjeto.h"
#include "ui/CliqueGuardado.h"

namespace vantre {

TfrmRelatorioAniversariantes::TfrmRelatorioAniversariantes(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmRelatorioAniversariantes");
    setWindowTitle("Relatório de Aniversariantes");
    auto* f = new QFormLayout(pnPrincipal);
    cbMes = new QComboBox(pnPrincipal);
    cbMes->setObjectName("cbMes");
    for (const auto& m : NomesMeses()) cbMes->addItem(QString::fromStdString(m));
    // Months count from 1 and list positions from 0: March, month 3, selects position 2, and the
    // query adds the 1 back. The names must therefore stay in calendar order.
    cbMes->setCurrentIndex(DecodeDateTime(Clock::Now()).Month - 1);
    f->addRow("Mês", cbMes);
    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    LigarClique(btImprimir, this, &TfrmRelatorioAniversariantes::btImprimirClick);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    resize(380, 160);
}

bool TfrmRelatorioAniversariantes::btImprimirClick() {
    TQuery q;
    // The last purchase is the latest sale date of the customer; the subquery skips customer code
    // 0, and a customer with no sale gets an empty text instead of null.
    const bool linhas = AbreConsultaRelatorio(
        q, {"select c.cli_001, c.cli_002, coalesce(c.cli_012, '') as cli_012, coalesce(c.cli_013, '') as cli_013,"
            " coalesce(c.celular1, '') as celular1, to_char(c.data_nascimento, 'DD/MM/YYYY') as data_nascimento,"
            " left(coalesce(c.observacao, ''), 200) as observacao, coalesce(c.email, '') as email,"
            " coalesce(to_char((select max(v.ven_004) from venda v where v.emp_001 = c.emp_001 and v.cli_001 = c.cli_001"
            " and v.cli_001 <> 0), 'DD/MM/YYYY'), '') as ultima_compra"
            " from clientes c where c.emp_001 = :emp and c.data_nascimento is not null"
            " and extract(month from c.data_nascimento) = :mes order by extract(day from c.data_nascimento), c.cli_002",
            {ProjetoAtual().iEmp, cbMes->currentIndex() + 1}});
    if (!linhas) {
        MessageBox("Nenhum registro encontrado!", "Atenção", DialogIcon::Information);
        return false;
    }
    TTableReport t;
    t.Title = "RELATÓRIO DE ANIVERSARIANTES";
    t.Paper = TTablePaper::A4Landscape;
    // Both dates arrive already formatted as text by to_char, so their cells need no mask.
    t.Columns = {{"Cód.", "[cli_001]", 6},        {"Cliente", "[cli_002]", 30},   {"Telefone 1", "[cli_012]", 13},
                 {"Celular", "[celular1]", 13},    {"Email", "[email]", 24},       {"Últ. Compra ", "[ultima_compra]", 11},
                 {"Dt. Nasc.", "[data_nascimento]", 11}};
    VisualizaRelatorio(this, PreparaListagem(t, q));
    return true;
}

}  // namespace vantre
