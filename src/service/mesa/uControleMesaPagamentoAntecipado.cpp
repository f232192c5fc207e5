/*
 * Lists the advance payments of one table or comanda sale and lets the user add or reverse them.
 * The constructor asks for the password right first, and the user held in id_usuario then
 * accompanies both new payments and reversals. CarregaPagamentos fills the heading, the sale's
 * value and the vector behind the grid; AtualizaSoma reads the total of the advances and must run
 * after it, since it prints that value. Both actions end by running the two again, so the screen
 * follows the database and not its own bookkeeping.
 */
#include "service/mesa/uControleMesaPagamentoAntecipado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "service/mesa/uControleMesaPagamentoAntecipadoDados.h"
#include "service/mesa/uControleMesaPagamentoAntecipadoNovo.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// The order has to match the header labels and the cell list in CarregaPagamentos. cColunas comes
// last and so equals the number of columns, 6.
enum Coluna { cValor, cForma, cObservacao, cDataHora, cResponsavel, cAutorizacao, cColunas };

}  // namespace

// The right is confirmed before a widget is built or a payment read; a refusal throws EAbort and
// the screen never comes into being.
TfrmControleMesaPagamentoAntecipado::TfrmControleMesaPagamentoAntecipado(QWidget* owner, int id_venda_,
                                                                         bool modo_touch_)
    : TfrmModelo(owner), id_venda(id_venda_), modo_touch(modo_touch_) {
    setObjectName("frmControleMesaPagamentoAntecipado");
    setWindowTitle("Controle Mesa - Pagamento Antecipado");
    // 1.
    if (!ConfirmacaoSenha("b_permite_pag_antecipado_mesa_comanda", id_usuario)) throw EAbort();

    auto* v = new QVBoxLayout(pnPrincipal);
    lbMesaComanda = new QLabel(pnPrincipal);
    lbMesaComanda->setObjectName("mesa_comanda");
    // The bold 16-point font is kept in a variable because the two totals at the bottom use it
    // too.
    QFont f = lbMesaComanda->font();
    f.setBold(true);
    f.setPointSize(16);
    lbMesaComanda->setFont(f);
    v->addWidget(lbMesaComanda);
    grdPagamentos = new QTableWidget(pnPrincipal);
    grdPagamentos->setObjectName("grdPagamentos");
    grdPagamentos->setColumnCount(cColunas);
    grdPagamentos->setHorizontalHeaderLabels({"Valor", "Forma de Pagamento", QString::fromUtf8("Observação"),
                                              "Data / Hora", QString::fromUtf8("Responsável"),
                                              QString::fromUtf8("Autorização")});
    grdPagamentos->verticalHeader()->hide();
    grdPagamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPagamentos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The note takes whatever width the other columns leave, which is why it is missing from the
    // list of fixed widths below.
    grdPagamentos->horizontalHeader()->setSectionResizeMode(cObservacao, QHeaderView::Stretch);
    grdPagamentos->setWordWrap(false);
    for (const auto& [coluna, largura] : {std::pair{cValor, 80}, {cForma, 190}, {cDataHora, 130}, {cResponsavel, 110},
                                          {cAutorizacao, 110}})
        grdPagamentos->setColumnWidth(coluna, largura);
    v->addWidget(grdPagamentos);
    auto* totais = new QHBoxLayout;
    lbValorVenda = new QLabel(pnPrincipal);
    lbValorVenda->setObjectName("lbValorVenda");
    lbTotalAntecipado = new QLabel(pnPrincipal);
    lbTotalAntecipado->setObjectName("lbTotalAntecipado");
    lbValorVenda->setFont(f);
    lbTotalAntecipado->setFont(f);
    totais->addWidget(lbValorVenda);
    totais->addStretch();
    totais->addWidget(lbTotalAntecipado);
    v->addLayout(totais);
    btSair = AdicionaBotao("btSair", "Sair");
    btExcluir = AdicionaBotao("btExcluir", "Excluir");
    btNovoPagamento = AdicionaBotao("btNovoPagamento", "Novo Pagamento");
    // The qualified name calls QDialog's own reject directly, not an override of it. Leaving has
    // nothing to save, as the payments are written by the actions themselves.
    connect(btSair, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    connect(btNovoPagamento, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoPagamentoClick(); }); });
    resize(820, 480);

    // 2. to 4.
    CarregaPagamentos();
    // Comes after the load because the label shows valor_venda, which CarregaPagamentos reads.
    AtualizaSoma();
}

// Rebuilds the heading, the payments vector and the grid from the database. It can be called
// repeatedly, since the vector is cleared and the row count set anew on each call.
void TfrmControleMesaPagamentoAntecipado::CarregaPagamentos() {
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    // A sale of kind 'M' is headed by its table's description, another by its number: ven_026 = 12
    // gives "COMANDA 12". The left join keeps the row of a sale that has no table.
    AbreSQL(q,
            " select cast(case when v.ven_024='M' then m.mes_002 else concat('COMANDA', ' ' , v.ven_026 ) end as"
            " varchar(40)) as mesa_comanda,  v.ven_009 as valor_venda from venda v  left join mesa m on m.emp_001 ="
            " v.emp_001 and m.mes_001 = v.ven_025  where v.ven_001=:venda and v.emp_001=:emp",
            {id_venda, emp});
    // Without a row the earlier heading and value stay as they were.
    if (q.RecordCount() > 0) {
        mesa_comanda = q.FieldByName("mesa_comanda").AsString();
        valor_venda = q.FieldByName("valor_venda").AsFloat();
    }
    lbMesaComanda->setText(Q(mesa_comanda));
    // Takes only payments with status 4, the same condition as the sum in AtualizaSoma. For forms
    // with sfi_codigo 3 or 4 a filled card brand replaces the form's name: code 3 with brand "abc"
    // reads "CREDITO ABC", while a blank brand falls back to for_002. A form whose tipo_integracao
    // is 1 marks the payment as integrated, which btExcluirClick refuses to reverse.
    AbreSQL(q,
            "select p.id_venda_pag_antecipado, p.id_venda, p.id_formapgto, p.valor, coalesce(p.observacao, '') as"
            " observacao, to_char(p.data_hora, 'DD/MM/YYYY HH24:MI') as data_hora, case when f.sfi_codigo = 3 and"
            " coalesce(p.descbandeira, '') <> '' then 'CREDITO ' || upper(p.descbandeira) when f.sfi_codigo = 4 and"
            " coalesce(p.descbandeira, '') <> '' then 'DEBITO ' || upper(p.descbandeira) else f.for_002 end as"
            " descricao_forma_pagamento, coalesce(u.usu_002, '') as responsavel, coalesce(p.autorizacao, '') as"
            " autorizacao, coalesce(f.tipo_integracao, 0) = 1 as integrado from venda_pag_antecipado p join formapgto"
            " f on f.for_001 = p.id_formapgto and f.emp_001 = p.id_empresa join venda v on v.ven_001 = p.id_venda and"
            " v.emp_001 = p.id_empresa left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 left join"
            " usuarios u on u.usu_001 = p.id_usuario where p.id_venda = :venda and p.id_empresa = :emp and"
            " p.id_situacao = 4 order by p.id_venda_pag_antecipado",
            {id_venda, emp});
    // From here on vector position and grid row are the same number; btExcluirClick finds the
    // payment by it, so the grid must not be sorted or filtered on its own.
    qrPagamentoAntecipado.clear();
    for (q.First(); !q.Eof(); q.Next()) {
        Pagamento p;
        p.id_venda_pag_antecipado = q.FieldByName("id_venda_pag_antecipado").AsInteger();
        p.id_venda = q.FieldByName("id_venda").AsInteger();
        p.id_formapgto = q.FieldByName("id_formapgto").AsInteger();
        p.valor = q.FieldByName("valor").AsFloat();
        p.observacao = q.FieldByName("observacao").AsString();
        p.data_hora = q.FieldByName("data_hora").AsString();
        p.descricao_forma_pagamento = q.FieldByName("descricao_forma_pagamento").AsString();
        p.responsavel = q.FieldByName("responsavel").AsString();
        p.autorizacao = q.FieldByName("autorizacao").AsString();
        p.integrado = q.FieldByName("integrado").AsBoolean();
        qrPagamentoAntecipado.push_back(std::move(p));
    }
    grdPagamentos->setRowCount(int(qrPagamentoAntecipado.size()));
    for (int r = 0; r < int(qrPagamentoAntecipado.size()); ++r) {
        const Pagamento& p = qrPagamentoAntecipado[size_t(r)];
        const std::string obs = p.observacao.substr(0, 100);
        // Listed in the order of Coluna, because the loop below uses the column number as the
        // index.
        const std::vector<std::string> celulas = {FormatFloat("#,##0.00", p.valor), p.descricao_forma_pagamento, obs,
                                                  p.data_hora, p.responsavel, p.autorizacao};
        for (int c = 0; c < cColunas; ++c) {
            // The table takes ownership of the item in setItem and deletes the one it replaces, so
            // reloading needs no cleanup.
            auto* item = new QTableWidgetItem(Q(celulas[size_t(c)]));
            if (c == cValor) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdPagamentos->setItem(r, c, item);
        }
    }
    // Selects a row at once, so Excluir has a current row without a click.
    if (!qrPagamentoAntecipado.empty()) grdPagamentos->selectRow(0);
}

// Sums in the database instead of over the loaded vector; coalesce turns a sale without advances
// into 0. With a sale of 150.00 and advances of 50.00 and 30.00 it shows 80.00.
void TfrmControleMesaPagamentoAntecipado::AtualizaSoma() {
    double soma = 0;
    BuscaValorFloat(soma,
                    "select coalesce(sum(valor), 0) from venda_pag_antecipado where id_venda=:venda and id_empresa=:emp"
                    " and id_situacao=4",
                    {id_venda, ProjetoAtual().iEmp}, "", false);
    valor_antecipado = soma;
    lbValorVenda->setText(Q("Valor Venda: " + Format("R$ %.2f", {valor_venda})));
    lbTotalAntecipado->setText(Q("Total Antecipado: " + Format("R$ %.2f", {valor_antecipado})));
}

// Offers the new payment what is still uncovered: a sale of 150.00 with 80.00 advanced passes
// 70.00. Both figures come from the last load, so they must be current when this runs.
void TfrmControleMesaPagamentoAntecipado::btNovoPagamentoClick() {
    {
        // The inner block destroys the payment screen before the list is reloaded.
        TfrmControleMesaPagamentoAntecipadoNovo tela(this, id_venda, id_usuario, valor_venda - valor_antecipado,
                                                     modo_touch);
        ExibeModal(tela, "TfrmControleMesaPagamentoAntecipadoNovo");
    }
    // Runs whatever the outcome of the payment screen, so its result need not be examined here.
    CarregaPagamentos();
    AtualizaSoma();
}

// Reverses the payment of the given row; a negative row means the one selected in the grid.
void TfrmControleMesaPagamentoAntecipado::btExcluirClick(int linha) {
    if (linha < 0) linha = grdPagamentos->currentRow();
    // Has to precede the row correction below, which falls back to row 0 and needs at least one
    // payment there.
    if (qrPagamentoAntecipado.empty()) {
        MessageBox("Não existe pagamento a excluir!", "Atenção", DialogIcon::Information);
        return;
    }
    // A row outside the list becomes the first one: with three payments, 5 turns into 0. The
    // confirmation names the amount, so the user sees which payment was taken.
    if (linha < 0 || linha >= int(qrPagamentoAntecipado.size())) linha = 0;
    // A copy, not a reference, because CarregaPagamentos clears and refills the vector.
    const Pagamento p = qrPagamentoAntecipado[size_t(linha)];
    // Integrated payments are turned away before the question is asked, with the message that they
    // are tied to TEF.
    if (p.integrado) {
        MessageBox(kMsgPagamentoVinculadoTef, "Atenção", DialogIcon::Information);
        return;
    }
    // Only an explicit Yes reaches the reversal. It receives the company's current cash session
    // id, the user from the password check and the heading of the sale.
    if (MessageBox(Format("Confirma a exclusão do pagamento de valor R$ %.2f?", {p.valor}), "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes)
        EstornaPagamentoAntecipado(ConexaoPadrao(), ProjetoAtual().iEmp, ProjetoAtual().iIDCaixa,
                                   p.id_venda_pag_antecipado, id_usuario, mesa_comanda);
    // Also reloads after a No, which picks up payments changed elsewhere while the screen was
    // open.
    CarregaPagamentos();
    AtualizaSoma();
}

}  // namespace vantre
