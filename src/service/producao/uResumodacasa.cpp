/*
 * Sums up a company's money on one screen: the sale entries of its latest shift by kind of sale,
 * the till balance and the sales still open. ResumoCaixa and ResumoAberto each run one query and
 * return a plain struct, with no need of the dialog. The constructor builds the labels with zeros
 * and reads nothing from the database. When the dialog is shown, showEvent calls Atualiza, which
 * keeps both results in caixa and aberto and writes them to the labels.
 */
#include "service/producao/uResumodacasa.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "base/Format.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// One pass over the sale entries of the company's latest shift.
constexpr const char* kSqlCaixa =
    "with cx as (select id_caixa from caixa where id_empresa = :emp order by id_caixa desc limit 1),"
    " mov as (select ci.valor, ci.id_venda, v.ven_024, coalesce(e.sit_001 = 1, false) as encerrada"
    "  from caixaitem ci"
    "  join cx on cx.id_caixa = ci.id_caixa"
    "  join venda v on v.emp_001 = ci.id_empresa and v.ven_001 = ci.id_venda"
    "  left join encerravendaitem ei on ei.emp_001 = ci.id_empresa and ei.enc_001 = ci.id_encerravenda"
    "   and ei.ite_001 = ci.item_encerravenda"
    "  left join encerravenda e on e.emp_001 = ei.emp_001 and e.enc_001 = ei.enc_001 and e.ven_001 = ci.id_venda"
    "  where ci.id_empresa = :emp and ci.tipo_movimento = 'E' and ci.classificacao = 'V')"
    " select coalesce((select id_caixa from cx), 0) as id_caixa,"
    " count(distinct id_venda) filter (where ven_024 = 'M') as qtde_vendas_mesa,"
    " count(distinct id_venda) filter (where ven_024 = 'D') as qtde_vendas_delivery,"
    " count(distinct id_venda) filter (where ven_024 = 'B') as qtde_vendas_balcao,"
    " count(distinct id_venda) filter (where ven_024 = 'C') as qtde_vendas_comanda,"
    " count(distinct id_venda) filter (where ven_024 = 'P') as qtde_vendas_pdv,"
    " coalesce(sum(valor) filter (where ven_024 = 'M' and encerrada), 0) as total_mesa,"
    " coalesce(sum(valor) filter (where ven_024 = 'D' and encerrada), 0) as total_delivery,"
    " coalesce(sum(valor) filter (where ven_024 = 'B' and encerrada), 0) as total_balcao,"
    " coalesce(sum(valor) filter (where ven_024 = 'C' and encerrada), 0) as total_comanda,"
    " coalesce(sum(valor) filter (where ven_024 = 'P' and encerrada), 0) as total_pdv,"
    " coalesce(fn_saldo_caixa((select id_caixa from cx), :emp), 0) as saldo"
    " from mov";

// The where clause admits just the kinds M, D and C, so total_geral equals the three totals
// together: 100, 50 and 25 give 175. The coalesce turns the null that sum gives for no rows into
// 0.
constexpr const char* kSqlAberto =
    "select coalesce(sum(ven_009) filter (where ven_024 = 'M'), 0) as total_mesa,"
    " coalesce(sum(ven_009) filter (where ven_024 = 'D'), 0) as total_delivery,"
    " coalesce(sum(ven_009) filter (where ven_024 = 'C'), 0) as total_comanda,"
    " coalesce(sum(ven_009), 0) as total_geral"
    " from venda where emp_001 = :emp and sit_001 = 8 and ven_024 in ('M', 'D', 'C')";

std::string Valor(double v) { return FormatFloat("###,###,##0.00", v); }

}  // namespace

TResumoCaixa ResumoCaixa(int id_empresa) {
    auto q = CriaQuery();
    AbreSQL(*q, kSqlCaixa, {id_empresa});
    TResumoCaixa r;
    // The query aggregates without a group by, so it returns exactly one row even with no shift or
    // no entries; the fields can be read without testing for an empty result.
    r.id_caixa = q->FieldByName("id_caixa").AsInteger();
    // The quantities count distinct sales, while the totals add just the entries whose closing has
    // sit_001 = 1. A table sale with two such entries of 30 and 20 counts once and adds 50; one
    // without such a closing is counted but adds nothing.
    r.qtde_vendas_mesa = q->FieldByName("qtde_vendas_mesa").AsInteger();
    r.qtde_vendas_delivery = q->FieldByName("qtde_vendas_delivery").AsInteger();
    r.qtde_vendas_balcao = q->FieldByName("qtde_vendas_balcao").AsInteger();
    r.qtde_vendas_comanda = q->FieldByName("qtde_vendas_comanda").AsInteger();
    r.qtde_vendas_pdv = q->FieldByName("qtde_vendas_pdv").AsInteger();
    r.total_mesa = q->FieldByName("total_mesa").AsFloat();
    r.total_delivery = q->FieldByName("total_delivery").AsFloat();
    r.total_balcao = q->FieldByName("total_balcao").AsFloat();
    r.total_comanda = q->FieldByName("total_comanda").AsFloat();
    r.total_pdv = q->FieldByName("total_pdv").AsFloat();
    r.saldo = q->FieldByName("saldo").AsFloat();
    return r;
}

TResumoAberto ResumoAberto(int id_empresa) {
    auto q = CriaQuery();
    AbreSQL(*q, kSqlAberto, {id_empresa});
    TResumoAberto r;
    // Also a single row from a plain aggregate, so no test for Eof is needed.
    r.total_mesa = q->FieldByName("total_mesa").AsFloat();
    r.total_delivery = q->FieldByName("total_delivery").AsFloat();
    r.total_comanda = q->FieldByName("total_comanda").AsFloat();
    r.total_geral = q->FieldByName("total_geral").AsFloat();
    return r;
}

TfrmResumodacasa::TfrmResumodacasa(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmResumodacasa");
    setWindowTitle("RESUMO DA CASA");
    pnPrincipal->setStyleSheet(
        "QFrame#pnPrincipal { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #23364A, stop:1 #3E6A8C); }"
        " QLabel { color: white; }");
    auto* g = new QGridLayout(pnPrincipal);
    g->setContentsMargins(24, 18, 24, 18);
    g->setHorizontalSpacing(28);
    g->setVerticalSpacing(8);
    // Places a text in the grid and returns its label, so the caller can keep the ones whose value
    // changes. Captions in column 0 keep the default alignment; the other columns align right so
    // that the figures line up.
    auto rotulo = [&](const char* texto, int linha, int coluna, bool negrito = false, const char* nome = nullptr) {
        auto* l = new QLabel(QString::fromUtf8(texto), pnPrincipal);
        if (nome) l->setObjectName(nome);
        QFont f = l->font();
        f.setBold(negrito);
        l->setFont(f);
        if (coluna > 0) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, linha, coluna);
        return l;
    };
    rotulo("CAIXA", 0, 0, true);
    rotulo("Vendas", 0, 1, true);
    rotulo("Total", 0, 2, true);
    rotulo("Em aberto", 0, 3, true);
    const char* tipos[] = {"Mesa", "Delivery", "Balcão", "Comanda", "PDV"};
    // Holds the addresses of the member pointers, so the loop can set the fields themselves. The
    // five arrays run in step: index 1 is Delivery in each and goes to grid row 2, below the
    // headings.
    QLabel** qtdes[] = {&lbQtdeMesa, &lbQtdeDelivery, &lbQtdeBalcao, &lbQtdeComanda, &lbQtdePDV};
    QLabel** totais[] = {&lbTotalMesa, &lbTotalDelivery, &lbTotalBalcao, &lbTotalComanda, &lbTotalPDV};
    const char* nomesQtde[] = {"lbQtdeMesa", "lbQtdeDelivery", "lbQtdeBalcao", "lbQtdeComanda", "lbQtdePDV"};
    const char* nomesTotal[] = {"lbTotalMesa", "lbTotalDelivery", "lbTotalBalcao", "lbTotalComanda", "lbTotalPDV"};
    for (int i = 0; i < 5; ++i) {
        rotulo(tipos[i], i + 1, 0);
        *qtdes[i] = rotulo("0", i + 1, 1, false, nomesQtde[i]);
        *totais[i] = rotulo("0,00", i + 1, 2, false, nomesTotal[i]);
    }
    // These row numbers must follow the order of tipos: 1 Mesa, 2 Delivery, 4 Comanda. Rows 3 and
    // 5 stay blank in this column, as kSqlAberto leaves out the kinds B and P.
    lbAbertoMesa = rotulo("0,00", 1, 3, false, "lbAbertoMesa");
    lbAbertoDelivery = rotulo("0,00", 2, 3, false, "lbAbertoDelivery");
    lbAbertoComanda = rotulo("0,00", 4, 3, false, "lbAbertoComanda");
    rotulo("Saldo do caixa", 6, 0, true);
    // The balance stands under "Total" and the sum of open sales under "Em aberto", though the
    // balance is read on its own and is not the sum of the column above it.
    lbSaldo = rotulo("0,00", 6, 2, true, "lbSaldo");
    lbAbertoTotal = rotulo("0,00", 6, 3, true, "lbAbertoTotal");
    lbTotal = new QLabel("R$0,00", pnPrincipal);
    lbTotal->setObjectName("lbTotal");
    QFont ft = lbTotal->font();
    ft.setPixelSize(28);
    ft.setBold(true);
    lbTotal->setFont(ft);
    g->addWidget(lbTotal, 7, 0, 1, 4, Qt::AlignRight);
    auto* sair = AdicionaBotao("btSair", "Sair");
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 360);
}

void TfrmResumodacasa::showEvent(QShowEvent* e) {
    // Qt sends this event at each showing, so a dialog kept and opened again gets fresh figures.
    // While it stays open, no timer here reads them again.
    TfrmModelo::showEvent(e);
    RunGuarded([this] { Atualiza(); });
}

void TfrmResumodacasa::Atualiza() {
    const int emp = ProjetoAtual().iEmp;
    // Both queries finish before the first label changes, so if one throws, the labels keep their
    // earlier texts and do not mix old and new figures.
    caixa = ResumoCaixa(emp);
    aberto = ResumoAberto(emp);
    auto txt = [](QLabel* l, const std::string& s) { l->setText(QString::fromStdString(s)); };
    txt(lbQtdeMesa, IntToStr(caixa.qtde_vendas_mesa));
    txt(lbQtdeDelivery, IntToStr(caixa.qtde_vendas_delivery));
    txt(lbQtdeBalcao, IntToStr(caixa.qtde_vendas_balcao));
    txt(lbQtdeComanda, IntToStr(caixa.qtde_vendas_comanda));
    txt(lbQtdePDV, IntToStr(caixa.qtde_vendas_pdv));
    txt(lbTotalMesa, Valor(caixa.total_mesa));
    txt(lbTotalDelivery, Valor(caixa.total_delivery));
    txt(lbTotalBalcao, Valor(caixa.total_balcao));
    txt(lbTotalComanda, Valor(caixa.total_comanda));
    txt(lbTotalPDV, Valor(caixa.total_pdv));
    txt(lbSaldo, Valor(caixa.saldo));
    txt(lbAbertoMesa, Valor(aberto.total_mesa));
    txt(lbAbertoDelivery, Valor(aberto.total_delivery));
    txt(lbAbertoComanda, Valor(aberto.total_comanda));
    txt(lbAbertoTotal, Valor(aberto.total_geral));
    // The amounts are added as numbers and formatted once: a balance of 150 and open sales of 80
    // show as R$230,00. The shift's totals by kind do not enter this sum.
    txt(lbTotal, "R$" + Valor(caixa.saldo + aberto.total_geral));
}

}  // namespace vantre
