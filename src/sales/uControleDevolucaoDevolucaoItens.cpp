/*
 * Builds a return from the lines of one sale. Lines are copied from qrItens, the database side,
 * into cdsDevolucao, an in-memory list where quantities can be changed before anything is written.
 * The handlers that edit a row first move cdsDevolucao to the row selected in the grid, change it,
 * reload the grid, select the row again and let MostraAtual refresh the labels and the total.
 * btConfirmaClick checks the whole list, asks for the destination of the value and calls
 * GravaDevolucao; if that fails, AtualizaDisponiveis rereads the quantities and the screen stays
 * open.
 */
#include "sales/uControleDevolucaoDevolucaoItens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "sales/DevolucaoVenda.h"
#include "sales/uControleDevolucaoFechamento.h"
#include "shell/access/uPermissoes.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }
std::string Quantidade(double v) { return FormatFloat("#,##0.000", v); }

}  // namespace

// All conditions are checked before the widgets are built, and each refusal leaves the constructor
// by an exception, so a screen that exists has lines, a sale and a payment form id. The column
// order of cdsDevolucao matters: btSelecionarClick looks for duplicates in column 0, so
// id_vendaitem must stay first.
TfrmControleDevolucaoDevolucaoItens::TfrmControleDevolucaoDevolucaoItens(QWidget* sender, int usuario, int venda)
    : TfrmModelo(sender),
      id_venda(venda),
      id_usuario_dev(usuario),
      cdsDevolucao({{"id_vendaitem", TFieldType::Integer},
                    {"descricao", TFieldType::String},
                    {"quantidade_devolucao", TFieldType::Float},
                    {"quantidade_dev_anterior", TFieldType::Float},
                    {"valor_unitario", TFieldType::Float},
                    {"quantidade", TFieldType::Float},
                    {"id_material", TFieldType::Integer},
                    {"id_setor", TFieldType::Integer},
                    {"utiliza_combo", TFieldType::Boolean},
                    {"valor_total", TFieldType::Float}}) {
    setObjectName("frmControleDevolucaoDevolucaoItens");
    setWindowTitle(QString::fromUtf8("Seleção de itens - Devolução"));
    // 1. An open shift and the return payment form.
    VerificaCaixaAberto();
    if (!FormaPagamentoDevolucao(id_formapag_devolucao, true)) Abort();
    // 2. The lines.
    AbreItensDevolucao(qrItens, id_venda);
    if (qrItens.IsEmpty()) {
        MessageBox("Não foram encontrados itens nesta venda!", "Atenção", DialogIcon::Information);
        Abort();
    }
    // Taken from the record the query stands on after opening. It is only the suggestion for the
    // closing dialog, where another customer can be chosen.
    id_cliente = qrItens.FieldByName("cli_001").AsInteger();

    auto* v = new QVBoxLayout(pnPrincipal);
    cxGridItens = new TDataGrid(pnPrincipal);
    cxGridItens->setObjectName("cxGridItens");
    cxGridItens->SetColumnsFitWidth(true);
    cxGridItens->SetDataSet(qrItens);
    cxGridItens->SetColumns({{"ite_001", "Item", 50, Qt::AlignCenter, {}},
                             {"descricao", "Produto", 360, {}, {}},
                             {"quantidade_disponivel", "Quantidade", 100, {}, "#,##0.000"},
                             {"ite_005", "Total Item", 100, {}, "#,##0.00"}});
    v->addWidget(cxGridItens, 1);
    auto* acoes = new QHBoxLayout;
    btSelecionar = new QPushButton("Selecionar", pnPrincipal);
    btSelecionar->setObjectName("btSelecionar");
    btRemover = new QPushButton("Remover", pnPrincipal);
    btRemover->setObjectName("btRemover");
    for (QPushButton* b : {btSelecionar, btRemover}) {
        b->setAutoDefault(false);
        acoes->addWidget(b);
    }
    acoes->addStretch(1);
    v->addLayout(acoes);
    cxGridDevolucao = new TDataGrid(pnPrincipal);
    cxGridDevolucao->setObjectName("cxGridDevolucao");
    cxGridDevolucao->SetColumnsFitWidth(true);
    cxGridDevolucao->SetDataSet(cdsDevolucao);
    cxGridDevolucao->SetColumns({{"id_vendaitem", "Item", 50, Qt::AlignCenter, {}},
                                 {"descricao", "Produto", 300, {}, {}},
                                 {"quantidade_devolucao", "Qtde. Devolução", 110, {}, "#,##0.000"},
                                 {"valor_unitario", "Valor Unit.", 90, {}, "#,##0.00"},
                                 {"valor_total", "Valor Dev.", 90, {}, "#,##0.00"}});
    v->addWidget(cxGridDevolucao, 1);

    auto* painel = new QGridLayout;
    // Puts a caption in row 0 and an empty value label below it in row 1, and returns the value
    // label so that MostraAtual can fill it.
    auto campo = [&](const char* nome, const char* rotulo, int coluna) {
        painel->addWidget(new QLabel(QString::fromUtf8(rotulo), pnPrincipal), 0, coluna);
        auto* l = new QLabel(pnPrincipal);
        l->setObjectName(nome);
        painel->addWidget(l, 1, coluna);
        return l;
    };
    lblItem = campo("lblItem", "Item", 0);
    lblQtdeVenda = campo("lblQtdeVenda", "Qtde. Venda", 1);
    lblValorUnit = campo("lblValorUnit", "Valor Unit. ", 2);
    lblValorDev = campo("lblValorDev", "Valor Dev. ", 3);
    lblQtdeDev = campo("lblQtdeDev", "Qtde. Dev.", 4);
    painel->addWidget(new QLabel(QString::fromUtf8("Qtde. Devolução"), pnPrincipal), 0, 5);
    edQtdeDevolucao = new TMoneyEdit(pnPrincipal, 3);
    edQtdeDevolucao->setObjectName("edQtdeDevolucao");
    edQtdeDevolucao->setMaximumWidth(140);
    painel->addWidget(edQtdeDevolucao, 1, 5);
    painel->addWidget(new QLabel(QString::fromUtf8("Total Devolução"), pnPrincipal), 0, 6);
    lblTotalDevolucao = new QLabel("0,00", pnPrincipal);
    lblTotalDevolucao->setObjectName("lblTotalDevolucao");
    QFont f = lblTotalDevolucao->font();
    f.setBold(true);
    // Integer arithmetic, multiplied before dividing: 9 points become 27 / 2 = 13.
    f.setPointSize(f.pointSize() * 3 / 2);
    lblTotalDevolucao->setFont(f);
    painel->addWidget(lblTotalDevolucao, 1, 6);
    painel->setColumnStretch(5, 1);
    v->addLayout(painel);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");

    connect(btSelecionar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSelecionarClick(); }); });
    connect(cxGridItens, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btSelecionarClick(); }); });
    connect(btRemover, &QPushButton::clicked, this, [this] { RunGuarded([this] { btRemoverClick(); }); });
    // editingFinished comes with Enter and when the field loses focus, so a typed quantity reaches
    // the list without a button of its own. It may also come with an unchanged value, which just
    // stores the same quantity again.
    connect(edQtdeDevolucao, &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { DefineQuantidadeDevolucao(edQtdeDevolucao->Value()); }); });
    // Keeps the labels, the quantity field and the current record of cdsDevolucao on the row the
    // operator moves to.
    connect(cxGridDevolucao, &TDataGrid::CurrentRowChanged, this, [this] { MostraAtual(); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // The list is still empty here, so this shows a zero total and disables the quantity field.
    MostraAtual();
    resize(820, 600);
}

TfrmControleDevolucaoDevolucaoItens::~TfrmControleDevolucaoDevolucaoItens() = default;

// Copies everything the later steps need, including id_material, id_setor and utiliza_combo, which
// no grid shows but btConfirmaClick passes on. After that the row no longer depends on the
// position of qrItens.
void TfrmControleDevolucaoDevolucaoItens::btSelecionarClick() {
    if (qrItens.IsEmpty()) return;
    if (cxGridItens->CurrentRow() >= 0) qrItens.SetRecNo(cxGridItens->CurrentRow());
    const int item = qrItens.FieldByName("ite_001").AsInteger();
    // A line already listed is left alone without a message, so a quantity the operator has
    // changed is not reset. It also keeps each sale line to one row, which the check against the
    // remaining quantity relies on, as that looks at one row at a time.
    for (int r = 0; r < cdsDevolucao.RecordCount(); ++r)
        if (cdsDevolucao.Row(r)[0].AsInteger() == item) return;
    const double quantidade = qrItens.FieldByName("ite_002").AsFloat();
    const double anterior = qrItens.FieldByName("quantidade_dev_anterior").AsFloat();
    // The price comes from the line total and the full quantity sold (ite_002), not from what
    // remains. Dividing the total among the remaining units would raise the price after an earlier
    // partial return.
    const double unitario = ValorUnitarioDevolucao(qrItens.FieldByName("ite_005").AsFloat(), quantidade);
    const double devolucao = qrItens.FieldByName("quantidade_disponivel").AsFloat();
    cdsDevolucao.Append();
    cdsDevolucao.SetValue("id_vendaitem", item);
    cdsDevolucao.SetValue("descricao", qrItens.FieldByName("descricao").AsString());
    cdsDevolucao.SetValue("quantidade_devolucao", devolucao);
    cdsDevolucao.SetValue("quantidade_dev_anterior", anterior);
    cdsDevolucao.SetValue("valor_unitario", unitario);
    cdsDevolucao.SetValue("quantidade", quantidade);
    cdsDevolucao.SetValue("id_material", qrItens.FieldByName("mat_001").AsInteger());
    cdsDevolucao.SetValue("id_setor", qrItens.FieldByName("id_setor").AsInteger());
    cdsDevolucao.SetValue("utiliza_combo", qrItens.FieldByName("utiliza_combo").AsBoolean());
    // Rounded per row to cents: 0.7 units at 3.33 give 2.331, stored as 2.33.
    // DefineQuantidadeDevolucao uses the same rule when the quantity changes.
    cdsDevolucao.SetValue("valor_total", RoundHalfEven(unitario * devolucao, 2));
    // The record number is zero-based like the grid row. It is kept before the reload so that the
    // new row can be selected afterwards.
    const int linha = cdsDevolucao.RecNo();
    cxGridDevolucao->Model().Reload();
    cxGridDevolucao->SetCurrentRow(linha);
    MostraAtual();
}

// Deletes the row selected in the grid, then follows the data set to the record it stands on. A
// negative number means there is no row to select, and MostraAtual then empties the fields.
void TfrmControleDevolucaoDevolucaoItens::btRemoverClick() {
    if (cdsDevolucao.RecordCount() == 0) return;
    if (cxGridDevolucao->CurrentRow() >= 0) cdsDevolucao.SetRecNo(cxGridDevolucao->CurrentRow());
    cdsDevolucao.Delete();
    const int linha = cdsDevolucao.RecNo();
    cxGridDevolucao->Model().Reload();
    if (linha >= 0) cxGridDevolucao->SetCurrentRow(linha);
    MostraAtual();
}

// Does not refuse a quantity above what remains; btConfirmaClick does that for the whole list.
// With an empty list there is no row to write to, so the call has no effect.
void TfrmControleDevolucaoDevolucaoItens::DefineQuantidadeDevolucao(double quantidade) {
    if (cdsDevolucao.RecordCount() == 0) return;
    if (cxGridDevolucao->CurrentRow() >= 0) cdsDevolucao.SetRecNo(cxGridDevolucao->CurrentRow());
    // Rounding comes before the test for zero, so an entry of 0.0004 becomes 0 and counts as no
    // quantity given.
    quantidade = RoundHalfEven(quantidade, 3);
    if (quantidade <= 0)
        quantidade = RoundHalfEven(cdsDevolucao.FieldByName("quantidade").AsFloat() -
                                       cdsDevolucao.FieldByName("quantidade_dev_anterior").AsFloat(),
                                   2);
    cdsDevolucao.SetValue("quantidade_devolucao", quantidade);
    // Must follow the quantity, because TotalDevolucao adds the stored row totals and does not
    // multiply again.
    cdsDevolucao.SetValue("valor_total", RoundHalfEven(cdsDevolucao.FieldByName("valor_unitario").AsFloat() * quantidade, 2));
    const int linha = cdsDevolucao.RecNo();
    cxGridDevolucao->Model().Reload();
    cxGridDevolucao->SetCurrentRow(linha);
    MostraAtual();
}

// Adds the rounded row totals, so the sum agrees with the amounts on screen: 2.333 and 0.444 are
// stored as 2.33 and 0.44 and give 2.77, not 2.78. The last rounding removes the binary residue of
// the additions. Rows are read by index, which leaves the current record where it is; an empty
// list gives 0.
double TfrmControleDevolucaoDevolucaoItens::TotalDevolucao() const {
    double total = 0;
    const int campo = cdsDevolucao.FieldIndex("valor_total");
    for (int r = 0; r < cdsDevolucao.RecordCount(); ++r) total += cdsDevolucao.Row(r)[size_t(campo)].AsFloat();
    return RoundHalfEven(total, 2);
}

void TfrmControleDevolucaoDevolucaoItens::MostraAtual() {
    // Set before the early return, since the total must also go back to zero when the last row is
    // removed.
    lblTotalDevolucao->setText(Q(Dinheiro(TotalDevolucao())));
    const int linha = cxGridDevolucao->CurrentRow();
    if (cdsDevolucao.RecordCount() == 0 || linha < 0) {
        for (QLabel* l : {lblItem, lblQtdeVenda, lblValorUnit, lblValorDev, lblQtdeDev}) l->clear();
        edQtdeDevolucao->clear();
        edQtdeDevolucao->setEnabled(false);
        return;
    }
    // Makes the selected grid row the current record; the reads below all refer to that record.
    // Callers can therefore rely on both positions agreeing after this method when a row is
    // selected.
    cdsDevolucao.SetRecNo(linha);
    auto valor = [this](const char* campo) { return cdsDevolucao.FieldByName(campo).AsFloat(); };
    lblItem->setText(QString::number(cdsDevolucao.FieldByName("id_vendaitem").AsInteger()));
    lblQtdeVenda->setText(Q(Quantidade(valor("quantidade"))));
    lblValorUnit->setText(Q(Dinheiro(valor("valor_unitario"))));
    lblValorDev->setText(Q(Dinheiro(valor("valor_total"))));
    lblQtdeDev->setText(Q(Quantidade(valor("quantidade_dev_anterior"))));
    edQtdeDevolucao->setEnabled(true);
    // Shows the stored quantity, so a typed 0 is replaced on screen by the quantity that was put
    // in its place.
    edQtdeDevolucao->SetValue(valor("quantidade_devolucao"));
}

// What was returned of the lines meanwhile (another workstation), after a refusal.
void TfrmControleDevolucaoDevolucaoItens::AtualizaDisponiveis() {
    // Only the earlier returns are refreshed. The quantities the operator chose stay as they are,
    // and the next confirmation compares them with the new figures.
    AbreItensDevolucao(qrItens, id_venda);
    cxGridItens->Model().Reload();
    // The loop below moves through the whole list, so the position is kept here and restored after
    // it.
    const int atual = cdsDevolucao.RecNo();
    for (int r = 0; r < cdsDevolucao.RecordCount(); ++r) {
        cdsDevolucao.SetRecNo(r);
        // Starts from the quantity sold, meaning nothing is left, and is replaced only if the line
        // is still in the query. A line of 5 that has dropped out of it gets 5 as returned
        // earlier, so 5 - 5 = 0 remain.
        double anterior = cdsDevolucao.FieldByName("quantidade").AsFloat();
        for (qrItens.First(); !qrItens.Eof(); qrItens.Next())
            if (qrItens.FieldByName("ite_001").AsInteger() == cdsDevolucao.FieldByName("id_vendaitem").AsInteger())
                anterior = qrItens.FieldByName("quantidade_dev_anterior").AsFloat();
        cdsDevolucao.SetValue("quantidade_dev_anterior", anterior);
    }
    if (atual >= 0) cdsDevolucao.SetRecNo(atual);
    cxGridDevolucao->Model().Reload();
    MostraAtual();
}

// Runs in fixed steps, and nothing is written until every row has passed and the closing dialog
// was confirmed. Each false result leaves the screen open with the return list intact, so the
// operator can correct it and confirm again.
bool TfrmControleDevolucaoDevolucaoItens::btConfirmaClick() {
    // 1.
    if (cdsDevolucao.RecordCount() == 0) {
        MessageBox("Nenhum item informado!", "Atenção", DialogIcon::Warning);
        return false;
    }
    // 2.
    DadosDevolucao d;
    for (int r = 0; r < cdsDevolucao.RecordCount(); ++r) {
        cdsDevolucao.SetRecNo(r);
        auto valor = [this](const char* campo) { return cdsDevolucao.FieldByName(campo).AsFloat(); };
        const int item = cdsDevolucao.FieldByName("id_vendaitem").AsInteger();
        // The limit is the quantity sold less earlier returns: 5 sold and 2 returned allow 3. A
        // non-empty text is the refusal to show, and the first one stops the loop, leaving the
        // partly filled d unused.
        const std::string excesso =
            ExcessoDevolucao(item, valor("quantidade_devolucao"), valor("quantidade") - valor("quantidade_dev_anterior"));
        if (!excesso.empty()) {
            MessageBox(excesso, "Atenção", DialogIcon::Warning);
            return false;
        }
        d.itens.push_back({item, valor("quantidade_devolucao"), cdsDevolucao.FieldByName("id_material").AsInteger(),
                           cdsDevolucao.FieldByName("id_setor").AsInteger(),
                           cdsDevolucao.FieldByName("utiliza_combo").AsBoolean()});
    }
    // 3.
    valor_devolucao = TotalDevolucao();
    // A local object that stays alive after closing, because the destination, the customer and the
    // observation are read from it further down. It receives the same valor_devolucao that is
    // written later, so the amount confirmed is the amount recorded.
    TfrmControleDevolucaoFechamento fechamento(this, valor_devolucao, id_cliente);
    ExibeModal(fechamento, "TfrmControleDevolucaoFechamento");
    if (fechamento.Tag != 1) return false;
    // 4 to 6.
    d.id_venda = id_venda;
    d.id_usuario_dev = id_usuario_dev;
    d.id_formapag_devolucao = id_formapag_devolucao;
    d.valor_devolucao = valor_devolucao;
    d.credito_cliente = fechamento.CreditoCliente();
    // Taken from the dialog and not from this screen's id_cliente, since the credit may go to a
    // customer other than the one of the sale.
    d.id_cliente = fechamento.id_cliente;
    d.nota = Trim(fechamento.Observacao());
    // An observation of blanks counts as none; for sale 1234 the note becomes "Devolução de itens
    // da venda 1234".
    if (d.nota.empty()) d.nota = "Devolução de itens da venda " + std::to_string(id_venda);
    // The figures loaded earlier may be out of date when the write is refused, so they are read
    // again before the operator retries.
    if (!GravaDevolucao(d)) {
        AtualizaDisponiveis();
        return false;
    }
    // 7.
    MessageBox("Devolução efetuada com sucesso!", "Atenção", DialogIcon::Information);
    // The sale list checks this Tag after the modal run to decide whether to search again.
    Tag = 1;
    done(1);
    return true;
}

// The return list exists only in memory until GravaDevolucao, so leaving here just drops it.
void TfrmControleDevolucaoDevolucaoItens::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
