/*
 * Builds the screen that prints customer account movements for a period. The number in cod_cliente
 * ties the parts together: leaving the code field or using the search dialog hands it over to be
 * set, and printing reads it, with 0 leaving every customer in. Printing builds one statement,
 * runs it, and lays the rows out in two nested groups whose fields and order must match the
 * columns and the sort of that statement.
 */
#include "finance/uRelatorioMovimentoContaCliente.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "finance/RelatoriosFinance.h"
#include "shell/forms/CamposPeriodo.h"
#include "shell/db/uProjeto.h"
#include "ui/CliqueGuardado.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmRelatorioMovimentoContaCliente::TfrmRelatorioMovimentoContaCliente(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmRelatorioMovimentoContaCliente");
    setWindowTitle("Relatório de movimento de conta cliente");
    auto* g = new QGridLayout(pnPrincipal);
    CriaCamposPeriodo(pnPrincipal, g, 0, 0, dtpDataInicial, dtpDataFinal);
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName("edCodCliente");
    edCodCliente->setMaxLength(10);
    // The pattern also accepts an empty text, which matters because Qt emits editingFinished only
    // for input the validator accepts: clearing the field must still reach edCodClienteExit.
    edCodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edCodCliente));
    btBuscaCliente = new QPushButton("...", pnPrincipal);
    btBuscaCliente->setObjectName("btBuscaCliente");
    // Keeps Enter in the code field from pressing the search button, as a dialog does with an
    // auto-default button.
    btBuscaCliente->setAutoDefault(false);
    lbCliente = new QLabel(pnPrincipal);
    lbCliente->setObjectName("lbCliente");
    auto* h = new QHBoxLayout;
    h->addWidget(edCodCliente);
    h->addWidget(btBuscaCliente);
    h->addWidget(lbCliente, 1);
    g->addWidget(new QLabel("Cliente", pnPrincipal), 1, 0);
    g->addLayout(h, 1, 1, 1, 3);
    g->setRowStretch(2, 1);
    btSair = AdicionaBotao("btSair", "Sair");
    btImprimir = AdicionaBotao("btImprimir", "Imprimir");
    LigarClique(btImprimir, this, &TfrmRelatorioMovimentoContaCliente::btImprimirClick);
    LigarClique(btBuscaCliente, this, &TfrmRelatorioMovimentoContaCliente::acBuscaCliente);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    // Fires on Enter and on loss of focus. The handler goes through RunGuarded because an
    // exception must not escape into Qt's event loop.
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    resize(560, 220);
}

void TfrmRelatorioMovimentoContaCliente::edCodClienteExit() { SaiCodigoCliente(cod_cliente, edCodCliente, lbCliente); }

void TfrmRelatorioMovimentoContaCliente::acBuscaCliente() {
    PesquisaCodigoCliente(this, cod_cliente, edCodCliente, lbCliente);
}

bool TfrmRelatorioMovimentoContaCliente::btImprimirClick() {
    ConsultaRelatorio c;
    // The inner join leaves out movements with no customer row in the same company, while the left
    // join keeps those with no user and prints a blank name. Any tipo_movimento other than 'E'
    // counts as 'Débito'. The balance and limit come from the customer's row, so they do not
    // depend on the period.
    c.sql =
        "select m.id_cliente, c.cli_002 as cliente, to_char(m.data, 'DD/MM/YYYY HH24:MI') as data,"
        " coalesce(c.saldo_atual, 0) as saldo_atual, coalesce(c.limite_credito, 0) as limite_credito,"
        " case when m.tipo_movimento = 'E' then 'Crédito' else 'Débito' end as tipo, m.valor, m.id_venda,"
        " coalesce(m.observacao, '') as observacao, coalesce(u.usu_002, '') as usuario, m.lancamento_manual"
        " from movimentocontacliente m join clientes c on c.cli_001 = m.id_cliente and c.emp_001 = m.id_empresa"
        " left join usuarios u on u.usu_001 = m.id_usuario"
        " where m.id_empresa = :emp and m.data >= :ini and m.data <= :fim";
    // The values carry no names here, so they follow the placeholders: company, start, end. Both
    // ends of the period are included.
    c.valores = {ProjetoAtual().iEmp, InicioPeriodo(dtpDataInicial->Date()), FimPeriodo(dtpDataFinal->Date())};
    // This condition has to join the where clause before the order by is appended.
    if (cod_cliente > 0) c.Condicao(" and m.id_cliente = :cliente", cod_cliente);
    // The groups below need their rows together: first by customer, then by movement type, and by
    // date inside each type.
    c.sql += " order by m.id_cliente, m.tipo_movimento, m.data, m.id_movimentocontacliente";
    TQuery q;
    if (!AbreConsultaRelatorio(q, c)) {
        MessageBox("Sem dados para exibir!", "Atenção", DialogIcon::Information);
        return false;
    }
    TTableReport t;
    t.Title = "RELATÓRIO DE MOVIMENTO CONTA DO CLIENTE";
    t.Columns = {{"DATA", "[data]", 14}, {"TIPO", "[tipo]", 9}, {"VALOR", "[valor:#,##0.00]", 11, true},
                 {"OBSERVAÇÃO", "[observacao]", 46}, {"USUÁRIO", "[usuario]", 16}};
    TTableGroup cliente;
    cliente.Field = "id_cliente";
    cliente.Header = {{{}, "CLIENTE: [cliente]", true, true},
                      {{}, "SALDO ATUAL [saldo_atual:#,##0.00]    LIMITE CRÉDITO [limite_credito:#,##0.00]", true, false}};
    cliente.Captions = true;
    TTableGroup tipo;
    tipo.Field = "tipo";
    // Closes each type inside a customer: credits of 50 and 30 give a total of 80 under 'Crédito'.
    tipo.Footer = {{{}, "TOTAL [tipo] [Sum(valor):#,##0.00]"}};
    // Outer group first, in the same order as the sort.
    t.Groups = {cliente, tipo};
    VisualizaRelatorio(this, PreparaListagem(t, q));
    return true;
}

}  // namespace vantre
