/*
 * Settles a set of payables in one payment, taken either from a bank account or from the cash
 * desk. The constructor reads the chosen rows into cdsCPagar, which is the state the screen works
 * on; the grid, the detail edits and the totals are views drawn from it. Edits reach a row through
 * the Altera methods, which check the input and keep discount, surcharge and amount paid
 * consistent, and the views are then refreshed. Confirming needs one payment amount equal to the
 * sum of the rows, after which the rows and the means of payment go to PagaContasPagar together.
 */
#include "finance/uContasPagarPagamento.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "finance/CodigosPagar.h"
#include "finance/ContasPagar.h"
#include "finance/IdsParametro.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The length is passed explicitly, so the text is not cut at a zero byte, and accents survive
// because the bytes are read as UTF-8.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }

// The false result lets an Altera method show the box and refuse the value in a single return
// statement.
bool ValorInvalido() {
    MessageBox("Valor inválido!", "Atenção", DialogIcon::Information);
    return false;
}

// The order must match the header labels set in the constructor and the grid's column count of 9.
// The cellChanged handler compares these values with Qt's column index, so a moved entry would
// send a typed value to the wrong field.
enum Coluna { cVencimento, cDataPagamento, cNota, cFornecedor, cDocumento, cValor, cDesconto, cAcrescimo, cValorPago };

// Runs `entrar` whenever the edit takes the focus.
class AoEntrar : public QObject {
public:
    // Qt does not take ownership of an event filter, so the object is made a child of dono and is
    // deleted with it.
    AoEntrar(QObject* dono, std::function<void()> entrar) : QObject(dono), entrar_(std::move(entrar)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The base class result is returned afterwards, so the focus event still reaches the edit
        // and the field behaves normally.
        if (e->type() == QEvent::FocusIn) RunGuarded(entrar_);
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> entrar_;
};

}  // namespace

// Builds the controls, connects them, reads the rows and the forms of payment, and draws the
// screen last. The check for an empty selection comes first, before any control is made or any
// query is run.
TfrmContasPagarPagamento::TfrmContasPagarPagamento(QWidget* owner, int id_usuario, const std::vector<int>& ids)
    : TfrmModelo(owner), id_usuario_contas_pagar(id_usuario) {
    setObjectName("frmContasPagarPagamento");
    setWindowTitle("Contas a Pagar - Pagamento");
    if (ids.empty()) {
        MessageBox("Nenhum item selecionado!", "Atenção", DialogIcon::Information);
        Abort();
    }
    auto* v = new QVBoxLayout(pnPrincipal);
    grContas = new QTableWidget(0, 9, pnPrincipal);
    grContas->setObjectName("grContas");
    grContas->setHorizontalHeaderLabels({"Vencimento", "Data Pagamento", "Nota", "Fornecedor", "Documento", "Valor",
                                         "Desconto", QString::fromUtf8("Acréscimo"), "Valor Pago"});
    grContas->horizontalHeader()->setSectionResizeMode(cFornecedor, QHeaderView::Stretch);
    grContas->verticalHeader()->setVisible(false);
    grContas->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One selected row at a time, because the detail edits below the grid show and change a single
    // payable.
    grContas->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(grContas, 1);

    auto* meio = new QHBoxLayout;
    auto* atual = new QGroupBox(pnPrincipal);
    auto* ga = new QGridLayout(atual);
    dtDataPagamento = new TDateEdit(atual);
    dtDataPagamento->setObjectName("dtDataPagamento");
    edHistorico = new QLineEdit(atual);
    edHistorico->setObjectName("edHistorico");
    edHistorico->setMaxLength(150);
    edIdConta = new QLineEdit(atual);
    edIdConta->setObjectName("edIdConta");
    edIdConta->setFixedWidth(70);
    // The pattern also accepts an empty text, so AlteraConta has to deal with that case itself.
    edIdConta->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edIdConta));
    acBuscaConta = new QPushButton("...", atual);
    acBuscaConta->setObjectName("acBuscaConta");
    // In a dialog, Enter can press an auto-default button; without this line, Enter in an edit
    // could open the search.
    acBuscaConta->setAutoDefault(false);
    lbConta = new QLabel(atual);
    lbConta->setObjectName("lbConta");
    ga->addWidget(new QLabel("Data Pagamento", atual), 0, 0);
    ga->addWidget(dtDataPagamento, 0, 1);
    ga->addWidget(new QLabel(QString::fromUtf8("Histórico"), atual), 1, 0);
    ga->addWidget(edHistorico, 1, 1, 1, 3);
    ga->addWidget(new QLabel("Conta", atual), 2, 0);
    ga->addWidget(edIdConta, 2, 1);
    ga->addWidget(acBuscaConta, 2, 2);
    ga->addWidget(lbConta, 2, 3);
    ga->setColumnStretch(3, 1);
    meio->addWidget(atual, 1);
    auto* totais = new QGroupBox("Valores totais", pnPrincipal);
    auto* gt = new QGridLayout(totais);
    // Adds a caption and a right-aligned value label on the given row and returns the value label,
    // which MostraTotais fills later.
    auto total = [&](const char* nome, const char* rotulo, int linha) {
        auto* l = new QLabel(totais);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight);
        gt->addWidget(new QLabel(QString::fromUtf8(rotulo), totais), linha, 0);
        gt->addWidget(l, linha, 1);
        return l;
    };
    lbTotalValor = total("lbTotalValor", "Valor", 0);
    lbTotalDesconto = total("lbTotalDesconto", "Desconto", 1);
    lbTotalAcrescimo = total("lbTotalAcrescimo", "Acréscimo", 2);
    lbTotalPago = total("lbTotalPago", "Valor Pago", 3);
    meio->addWidget(totais);
    v->addLayout(meio);

    auto* pagamento = new QGroupBox(pnPrincipal);
    auto* gp = new QGridLayout(pagamento);
    // Both radio buttons share the parent pagamento, which is what makes Qt treat them as
    // exclusive; giving one another parent would allow both to be checked.
    rbContaCorrente = new QRadioButton(QString::fromUtf8("Conta bancária"), pagamento);
    rbContaCorrente->setObjectName("rbContaCorrente");
    rbCaixa = new QRadioButton("Caixa", pagamento);
    rbCaixa->setObjectName("rbCaixa");
    edCodContaCorrente = new QLineEdit(pagamento);
    edCodContaCorrente->setObjectName("edCodContaCorrente");
    edCodContaCorrente->setFixedWidth(70);
    edCodContaCorrente->setValidator(
        new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edCodContaCorrente));
    acBuscaContaCorrente = new QPushButton("...", pagamento);
    acBuscaContaCorrente->setObjectName("acBuscaContaCorrente");
    acBuscaContaCorrente->setAutoDefault(false);
    lbContaCorrente = new QLabel(pagamento);
    lbContaCorrente->setObjectName("lbContaCorrente");
    cbFormaPagamento = new QComboBox(pagamento);
    cbFormaPagamento->setObjectName("cbFormaPagamento");
    edValorPagamentoConta = new TMoneyEdit(pagamento);
    edValorPagamentoConta->setObjectName("edValorPagamentoConta");
    SemNegativo(edValorPagamentoConta);
    edValorPagamentoCaixa = new TMoneyEdit(pagamento);
    edValorPagamentoCaixa->setObjectName("edValorPagamentoCaixa");
    SemNegativo(edValorPagamentoCaixa);
    meObservacao = new QPlainTextEdit(pagamento);
    meObservacao->setObjectName("meObservacao");
    meObservacao->setMaximumHeight(50);
    gp->addWidget(rbContaCorrente, 0, 0);
    gp->addWidget(edCodContaCorrente, 0, 1);
    gp->addWidget(acBuscaContaCorrente, 0, 2);
    gp->addWidget(lbContaCorrente, 0, 3);
    gp->addWidget(new QLabel("Valor", pagamento), 0, 4);
    gp->addWidget(edValorPagamentoConta, 0, 5);
    gp->addWidget(rbCaixa, 1, 0);
    gp->addWidget(cbFormaPagamento, 1, 1, 1, 3);
    gp->addWidget(new QLabel("Valor", pagamento), 1, 4);
    gp->addWidget(edValorPagamentoCaixa, 1, 5);
    gp->addWidget(new QLabel(QString::fromUtf8("Observações:"), pagamento), 2, 0);
    gp->addWidget(meObservacao, 2, 1, 1, 5);
    gp->setColumnStretch(3, 1);
    v->addWidget(pagamento);

    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");

    // The handlers that can query, write or show boxes run inside RunGuarded, because an exception
    // must not travel through Qt's event loop.
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(rbContaCorrente, &QRadioButton::clicked, this, [this] { RunGuarded([this] { rbContaCorrenteClick(); }); });
    connect(rbCaixa, &QRadioButton::clicked, this, [this] { RunGuarded([this] { rbCaixaClick(); }); });
    connect(edCodContaCorrente, &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { edCodContaCorrenteExit(); }); });
    connect(acBuscaContaCorrente, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { acBuscaContaCorrenteExecute(); }); });
    connect(acBuscaConta, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaContaExecute(); }); });
    connect(edIdConta, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] { AlteraConta(LinhaAtual(), edIdConta->text().toStdString()); });
    });
    connect(edHistorico, &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { AlteraHistorico(LinhaAtual(), edHistorico->text().toStdString()); }); });
    // An incomplete or invalid date is ignored here and the row keeps the date it had.
    connect(dtDataPagamento, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            if (dtDataPagamento->IsValid()) AlteraDataPagamento(LinhaAtual(), dtDataPagamento->Date());
        });
    });
    connect(grContas, &QTableWidget::currentCellChanged, this, [this] { MostraLinhaAtual(); });
    // Takes what the operator typed in a cell. Filling the grid from code also changes cells, so
    // mostrando_ stops a redraw from being read back as input.
    connect(grContas, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (mostrando_) return;
        RunGuarded([this, r, c] {
            // The text is copied out first because MostraLinhas, called below, replaces the item
            // of each cell.
            const std::string texto = Trim(grContas->item(r, c)->text().toStdString());
            double valor = 0;
            TDateTime data;
            if (c == cDataPagamento) {
                // A date that cannot be read gives no message; the redraw below puts the row's own
                // date back in the cell.
                if (TryStrToDateTime(texto, data)) AlteraDataPagamento(r, data);
            } else if (!TryStrToFloat(texto, valor)) {
                ValorInvalido();
            } else if (c == cDesconto) {
                AlteraDesconto(r, valor);
            } else if (c == cAcrescimo) {
                AlteraAcrescimo(r, valor);
            } else if (c == cValorPago) {
                AlteraValorPago(r, valor);
            }
            // Runs whether the value was accepted or refused. An accepted discount of 10 also
            // changes the amount paid in the same row, and a refused text has to give way to the
            // stored value.
            MostraLinhas();
        });
    });
    // The filters are children of the form. Entering an amount field that holds zero fills in the
    // total due.
    edValorPagamentoConta->installEventFilter(new AoEntrar(this, [this] { edValorPagamentoContaEnter(); }));
    edValorPagamentoCaixa->installEventFilter(new AoEntrar(this, [this] { edValorPagamentoCaixaEnter(); }));

    // The rows, in the order of the selection; each marked as it will be written.
    const std::string lista = IdsParametro(ids);
    // The ids travel as one parameter that the server casts to an integer array, so the SQL text
    // is the same for any number of payables.
    TQuery q;
    // The values follow the order in which the parameters first appear: agora, emp, ids; ids is
    // used twice but given once. A payable of 100 with discount 10 and surcharge 5 starts with 95
    // to pay, and one that already has a positive valor_pago starts with 0. The left joins keep
    // payables without a supplier or account. Selecting 5, 3, 5 gives the rows 5 and 3, since a
    // row is returned once and array_position finds its first place. Ids of another company return
    // no row.
    AbreSQL(q,
            "select cp.id_cpagar, cp.descricao, cp.nota, cp.data_vencimento, cp.documento, cp.valor,"
            " coalesce(cp.valor_desconto, 0) as valor_desconto, coalesce(cp.valor_acrescimo, 0) as valor_acrescimo,"
            " case when cp.valor_pago > 0 then 0 else cp.valor - coalesce(cp.valor_desconto, 0)"
            " + coalesce(cp.valor_acrescimo, 0) end as valor_pago, cp.id_conta,"
            " coalesce(cp.data_pagamento, cast(:agora as timestamp)) as data_pagamento,"
            " f.nome_fantasia as nome_fornecedor, c.descricao as conta_desc from cpagar cp"
            " left join fornecedor f on f.id_fornecedor = cp.id_fornecedor and f.id_empresa = cp.id_empresa"
            " left join conta c on c.id_conta = cp.id_conta and c.id_empresa = cp.id_empresa"
            " where cp.id_empresa = :emp and cp.id_cpagar = any(cast(:ids as integer[]))"
            " order by array_position(cast(:ids as integer[]), cp.id_cpagar)",
            {DataHoraServidor(), ProjetoAtual().iEmp, lista});
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l;
        l.id_cpagar = q.FieldByName("id_cpagar").AsInteger();
        l.descricao = q.FieldByName("descricao").AsString();
        l.nota = q.FieldByName("nota").AsInteger();
        l.data_vencimento = q.FieldByName("data_vencimento").AsDateTime();
        l.documento = q.FieldByName("documento").AsString();
        l.valor = q.FieldByName("valor").AsFloat();
        l.valor_desconto = q.FieldByName("valor_desconto").AsFloat();
        l.valor_acrescimo = q.FieldByName("valor_acrescimo").AsFloat();
        l.valor_pago = q.FieldByName("valor_pago").AsFloat();
        l.id_conta = q.FieldByName("id_conta").AsInteger();
        l.data_pagamento = q.FieldByName("data_pagamento").AsDateTime();
        l.nome_fornecedor = q.FieldByName("nome_fornecedor").AsString();
        l.conta_desc = q.FieldByName("conta_desc").AsString();
        l.id_situacao = 7;
        l.id_usuario_pagamento = id_usuario_contas_pagar;
        cdsCPagar.push_back(l);
    }
    // for_002 is the text shown and for_001 the value kept with the item, which btConfirmaClick
    // reads back as a number. The list is ordered by for_001, so the first entry preselected below
    // is the lowest code.
    ItensLista formas;
    TQuery f;
    AbreSQL(f, "select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = 4 order by for_001",
            {ProjetoAtual().iEmp});
    for (f.First(); !f.Eof(); f.Next()) formas.emplace_back(f.FieldByName("for_002").AsString(), f.Field(0).Value());
    PreencheLista(cbFormaPagamento, formas);
    if (cbFormaPagamento->count() > 0) cbFormaPagamento->setCurrentIndex(0);
    edValorPagamentoConta->SetValue(0);
    edValorPagamentoCaixa->SetValue(0);
    lbContaCorrente->clear();
    // setChecked does not emit clicked, so rbContaCorrenteClick does not run and the cash controls
    // are disabled by hand below. The bank amount therefore stays at zero until its field takes
    // the focus.
    rbContaCorrente->setChecked(true);
    edValorPagamentoCaixa->setEnabled(false);
    cbFormaPagamento->setEnabled(false);
    MostraLinhas();
    // Must follow MostraLinhas, which creates the table rows; before that there is no cell to make
    // current.
    if (!cdsCPagar.empty()) grContas->setCurrentCell(0, cValorPago);
    resize(1100, 620);
}

// Falls back to the first payable when the grid has no current row, and gives -1 when the list is
// empty. The Altera methods refuse -1 by their range check, so callers can pass the result on
// untested.
int TfrmContasPagarPagamento::LinhaAtual() const {
    const int r = grContas->currentRow();
    return r >= 0 && r < int(cdsCPagar.size()) ? r : (cdsCPagar.empty() ? -1 : 0);
}

// Redraws the whole grid from cdsCPagar, then the detail edits and the totals. Call it after
// changing a field that has a column.
void TfrmContasPagarPagamento::MostraLinhas() {
    mostrando_ = true;
    // Blocks the table's own signals until the method returns, so neither cellChanged nor
    // currentCellChanged fires during the refill. The table's internal model still signals the
    // view, so the new cells are painted.
    const QSignalBlocker bloqueio(grContas);
    grContas->setRowCount(int(cdsCPagar.size()));
    for (int i = 0; i < int(cdsCPagar.size()); ++i) {
        const Linha& l = cdsCPagar[size_t(i)];
        // Puts a new item in the cell; setItem takes ownership and deletes the one it replaces.
        // Columns passed as not editable lose the edit flag, which leaves the payment date,
        // discount, surcharge and amount paid open to typing.
        auto celula = [&](int c, const std::string& texto, bool editavel, bool numero) {
            auto* it = new QTableWidgetItem(Q(texto));
            if (!editavel) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (numero) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grContas->setItem(i, c, it);
        };
        celula(cVencimento, FormatDateTime("dd/mm/yyyy", l.data_vencimento), false, false);
        celula(cDataPagamento, FormatDateTime("dd/mm/yyyy", l.data_pagamento), true, false);
        // A note number of zero, which stands for no note here, is shown as an empty cell.
        celula(cNota, l.nota ? std::to_string(l.nota) : std::string(), false, true);
        celula(cFornecedor, l.nome_fornecedor, false, false);
        celula(cDocumento, l.documento, false, false);
        celula(cValor, Dinheiro(l.valor), false, true);
        celula(cDesconto, Dinheiro(l.valor_desconto), true, true);
        celula(cAcrescimo, Dinheiro(l.valor_acrescimo), true, true);
        celula(cValorPago, Dinheiro(l.valor_pago), true, true);
    }
    mostrando_ = false;
    MostraLinhaAtual();
    MostraTotais();
}

// Copies the current payable into the detail edits, overwriting text not yet taken into the row.
// QLineEdit::setText does not emit editingFinished, so filling the history and account fields does
// not call their Altera methods back.
void TfrmContasPagarPagamento::MostraLinhaAtual() {
    const int r = LinhaAtual();
    if (r < 0) return;
    const Linha& l = cdsCPagar[size_t(r)];
    dtDataPagamento->SetDate(l.data_pagamento);
    edHistorico->setText(Q(l.descricao));
    edIdConta->setText(l.id_conta ? QString::number(l.id_conta) : QString());
    lbConta->setText(Q(l.conta_desc));
}

void TfrmContasPagarPagamento::MostraTotais() {
    double valor = 0, desconto = 0, acrescimo = 0;
    for (const Linha& l : cdsCPagar) {
        valor += l.valor;
        desconto += l.valor_desconto;
        acrescimo += l.valor_acrescimo;
    }
    lbTotalValor->setText(Q(Dinheiro(valor)));
    lbTotalDesconto->setText(Q(Dinheiro(desconto)));
    lbTotalAcrescimo->setText(Q(Dinheiro(acrescimo)));
    // Uses TotalPago and not a fourth sum in the loop, so the figure shown is the one
    // btConfirmaClick compares with the payment.
    lbTotalPago->setText(Q(Dinheiro(TotalPago())));
}

// Rounding the sum removes the residue of binary addition: 0.10 and 0.20 add up to
// 0.30000000000000004 and come back as 0.3. The exact comparison in btConfirmaClick depends on
// this.
double TfrmContasPagarPagamento::TotalPago() const {
    double total = 0;
    for (const Linha& l : cdsCPagar) total += l.valor_pago;
    return RoundHalfEven(total, 2);
}

// Sets the discount and derives the amount paid, leaving the surcharge alone: 100 with discount 10
// and surcharge 5 gives 95. The discount may run from zero up to the payable's full value. A
// refused value leaves the row unchanged.
bool TfrmContasPagarPagamento::AlteraDesconto(int linha, double valor) {
    if (linha < 0 || linha >= int(cdsCPagar.size())) return false;
    Linha& l = cdsCPagar[size_t(linha)];
    // Rounded before the range check, so 100.004 on a payable of 100 becomes 100.00 and is
    // accepted.
    valor = RoundHalfEven(valor, 2);
    if (valor < 0 || valor > l.valor) return ValorInvalido();
    // A call that arrives while another recalculation is running reports success and changes
    // nothing, so the derived fields are not worked out from a half-updated row.
    if (b_calculando) return true;
    b_calculando = true;
    l.valor_desconto = valor;
    l.valor_pago = RoundHalfEven(l.valor - l.valor_desconto + l.valor_acrescimo, 2);
    b_calculando = false;
    MostraTotais();
    return true;
}

// Counterpart of AlteraDesconto: the discount stays and the amount paid is derived again. There is
// no upper limit, since a surcharge may exceed the payable's own value.
bool TfrmContasPagarPagamento::AlteraAcrescimo(int linha, double valor) {
    if (linha < 0 || linha >= int(cdsCPagar.size())) return false;
    Linha& l = cdsCPagar[size_t(linha)];
    valor = RoundHalfEven(valor, 2);
    if (valor < 0) return ValorInvalido();
    if (b_calculando) return true;
    b_calculando = true;
    l.valor_acrescimo = valor;
    l.valor_pago = RoundHalfEven(l.valor - l.valor_desconto + l.valor_acrescimo, 2);
    b_calculando = false;
    MostraTotais();
    return true;
}

// Works the other way round from the two methods above: the amount paid is given, and both
// discount and surcharge are replaced. On a payable of 100, paying 80 gives discount 20 and
// surcharge 0, paying 120 gives discount 0 and surcharge 20, and paying 100 leaves both at zero. A
// row thus ends with at most one of them, even if it had both.
bool TfrmContasPagarPagamento::AlteraValorPago(int linha, double valor) {
    if (linha < 0 || linha >= int(cdsCPagar.size())) return false;
    Linha& l = cdsCPagar[size_t(linha)];
    // Checked before rounding, unlike the discount and the surcharge, so even -0.001 is refused
    // here.
    if (valor < 0) return ValorInvalido();
    if (b_calculando) return true;
    b_calculando = true;
    l.valor_pago = RoundHalfEven(valor, 2);
    // Both sides are brought to two decimals before subtracting and the result is rounded again,
    // so d is a whole number of cents and its sign can be relied on.
    const double d = RoundHalfEven(l.valor_pago - RoundHalfEven(l.valor, 2), 2);
    // A payment below the amount is a discount: the payable is always settled in full.
    l.valor_desconto = d > 0 ? 0 : -d;
    l.valor_acrescimo = d > 0 ? d : 0;
    b_calculando = false;
    MostraTotais();
    return true;
}

// Changes the payable's account once NomeContaPagar has accepted the code and supplied the name,
// so id and description change together. An empty or unknown code leaves the row as it was, and
// the closing MostraLinhaAtual puts the stored account back in the edit.
bool TfrmContasPagarPagamento::AlteraConta(int linha, const std::string& codigo) {
    if (linha < 0 || linha >= int(cdsCPagar.size())) return false;
    Linha& l = cdsCPagar[size_t(linha)];
    const std::string texto = Trim(codigo);
    std::string nome;
    if (texto.empty()) {
        MessageBox("É necessário informar uma conta!", "Atenção", DialogIcon::Information);
    } else if (const int id = StrToIntDef(texto, 0); NomeContaPagar(id, nome)) {
        l.id_conta = id;
        l.conta_desc = nome;
        MostraLinhaAtual();
        return true;
    }
    MostraLinhaAtual();
    return false;
}

// Ignores a zero date, so a row cannot lose its payment date through this method. The redraw is
// needed because the date appears both in the grid and in the detail edit.
void TfrmContasPagarPagamento::AlteraDataPagamento(int linha, TDateTime data) {
    if (linha < 0 || linha >= int(cdsCPagar.size()) || data.IsZero()) return;
    cdsCPagar[size_t(linha)].data_pagamento = data;
    MostraLinhas();
}

// Needs no redraw: the history has no column in the grid and the edit already shows the text.
void TfrmContasPagarPagamento::AlteraHistorico(int linha, const std::string& texto) {
    if (linha < 0 || linha >= int(cdsCPagar.size())) return;
    cdsCPagar[size_t(linha)].descricao = texto.substr(0, 150);
}

// A code picked in the search takes the same path as a typed one, so the checks in AlteraConta
// apply to both.
void TfrmContasPagarPagamento::acBuscaContaExecute() {
    if (BuscaContaPagar(this, edIdConta)) AlteraConta(LinhaAtual(), edIdConta->text().toStdString());
}

// Switches the payment to the bank account. The cash amount is set to zero so that a later switch
// back offers the total again. A second click on the option already chosen keeps a typed amount,
// because the call at the end fills the field just when it holds nothing positive.
void TfrmContasPagarPagamento::rbContaCorrenteClick() {
    rbContaCorrente->setChecked(true);
    edValorPagamentoConta->setEnabled(true);
    edCodContaCorrente->setEnabled(true);
    acBuscaContaCorrente->setEnabled(true);
    edValorPagamentoCaixa->SetValue(0);
    edValorPagamentoCaixa->setEnabled(false);
    cbFormaPagamento->setEnabled(false);
    edValorPagamentoContaEnter();
}

// Mirror of rbContaCorrenteClick. The account code and cod_conta_corrente are left as they are, so
// going back to the bank option finds the account still filled in.
void TfrmContasPagarPagamento::rbCaixaClick() {
    rbCaixa->setChecked(true);
    edValorPagamentoCaixa->setEnabled(true);
    cbFormaPagamento->setEnabled(true);
    edValorPagamentoConta->SetValue(0);
    edValorPagamentoConta->setEnabled(false);
    edCodContaCorrente->setEnabled(false);
    acBuscaContaCorrente->setEnabled(false);
    edValorPagamentoCaixaEnter();
}

// Offers the total without overwriting an amount already there. The amount does not follow later
// changes: if 95 was filled in and a new discount brings the total to 90, the field still says 95
// and btConfirmaClick refuses it until it is corrected. Setting it to zero and entering the field
// again brings the new total.
void TfrmContasPagarPagamento::edValorPagamentoContaEnter() {
    if (!(edValorPagamentoConta->Value() > 0)) edValorPagamentoConta->SetValue(TotalPago());
}

void TfrmContasPagarPagamento::edValorPagamentoCaixaEnter() {
    if (!(edValorPagamentoCaixa->Value() > 0)) edValorPagamentoCaixa->SetValue(TotalPago());
}

// Turns the typed code into cod_conta_corrente, which becomes non-zero here and nowhere else in
// this code. An empty text or an account not found sets it to zero, so a stale account cannot
// remain behind a changed text. The query accepts accounts of the current company with id_situacao
// 4.
void TfrmContasPagarPagamento::edCodContaCorrenteExit() {
    const std::string texto = Trim(edCodContaCorrente->text().toStdString());
    if (texto.empty()) {
        lbContaCorrente->clear();
        cod_conta_corrente = 0;
        return;
    }
    const int id = StrToIntDef(texto, 0);
    TQuery q;
    if (!AbreSQL(q,
                 "select agencia, conta, banco from contacorrente where id_contacorrente = :id and id_empresa = :emp"
                 " and id_situacao = 4",
                 {id, ProjetoAtual().iEmp})) {
        MessageBox("Conta corrente não encontrada(o)!", "Atenção", DialogIcon::Warning);
        edCodContaCorrente->clear();
        lbContaCorrente->clear();
        cod_conta_corrente = 0;
        return;
    }
    cod_conta_corrente = id;
    const std::string agencia = q.FieldByName("agencia").AsString(), banco = q.FieldByName("banco").AsString();
    // Agency 000000 is treated as having no branch to show, so the bank name stands alone.
    // Otherwise agency 0012 and account 345 read "AG: 0012 | CC: 345 | " followed by the bank.
    lbContaCorrente->setText(Q(agencia == "000000" ? banco
                                                   : "AG: " + agencia + " | CC: " + q.FieldByName("conta").AsString() +
                                                         " | " + banco));
}

void TfrmContasPagarPagamento::acBuscaContaCorrenteExecute() {
    cod_conta_corrente = 0;
    TfrmBuscaRegistro busca(this,
                            "select id_contacorrente, agencia, conta, banco,"
                            " cast(fn_situacoes(id_situacao) as varchar(100)) as status from contacorrente",
                            {0, 1, 2, 3, 4}, {"Código", "Agência", "Conta", "Banco", "Status"}, 0, 3,
                            "id_situacao = 4 and id_empresa = " + std::to_string(ProjetoAtual().iEmp), 0, 0, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag == 1 && !busca.valor_retorno.IsEmpty()) edCodContaCorrente->setText(Q(busca.valor_retorno.AsString()));
    // Runs whether or not something was picked. After a cancelled search the former code is still
    // in the edit, so this call restores the account that was set to zero at the start.
    edCodContaCorrenteExit();
}

// Checks the chosen means, then the amount, then asks the operator, and writes last. It returns
// true after the payment was written and the screen accepted; an early false leaves the screen
// open with its data, except when rows were changed elsewhere.
bool TfrmContasPagarPagamento::btConfirmaClick() {
    const double total = TotalPago();
    const bool caixa = rbCaixa->isChecked();
    double valor = 0;
    if (caixa) {
        valor = RoundHalfEven(edValorPagamentoCaixa->Value(), 2);
        VerificaCaixaAberto();
    } else {
        // Resolves the code again here because this method may be called before the edit has
        // reported the end of typing, and the account may have changed since it was looked up.
        edCodContaCorrenteExit();
        valor = RoundHalfEven(edValorPagamentoConta->Value(), 2);
        if (cod_conta_corrente == 0) {
            MessageBox("Não foi informada a conta corrente!", "Atenção", DialogIcon::Information);
            edCodContaCorrente->setFocus();
            return false;
        }
    }
    // An exact comparison of doubles works because both sides were rounded to two decimals by the
    // same function. A difference of one cent, 94.99 against 95.00, is enough to refuse. One
    // amount is compared, so a payment cannot be split between bank and cash.
    if (valor != total) {
        MessageBox("O valor informado para pagamento é diferente do total informado nas contas a pagar!", "Atenção",
                   DialogIcon::Information);
        return false;
    }
    if (MessageBox("Confirma o pagamento das contas?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        return false;
    // Carries the fields of both means, whichever was chosen; the caixa flag tells them apart.
    // With an empty list of forms, currentData is invalid and id_formapgto becomes 0.
    MeioPagamentoPagar meio;
    meio.caixa = caixa;
    meio.id_caixa = ProjetoAtual().iIDCaixa;
    meio.id_formapgto = cbFormaPagamento->currentData().toString().toInt();
    meio.id_contacorrente = cod_conta_corrente;
    meio.observacao = meObservacao->toPlainText().toStdString();
    meio.id_usuario = id_usuario_contas_pagar;
    std::vector<PagamentoContaPagar> contas;
    // The values are matched to the members of PagamentoContaPagar by position. The amounts are
    // all doubles, so swapping two of them would still compile and write wrong figures.
    for (const Linha& l : cdsCPagar)
        contas.push_back({l.id_cpagar, l.valor, l.id_conta, l.descricao, l.valor_desconto, l.valor_acrescimo,
                          l.valor_pago, l.data_pagamento});
    // The payables go in one call, and the result decides what happens to the screen: Gravada
    // closes it as accepted, Alterada closes it as rejected, and any other result leaves it open
    // so the operator can try again.
    const TGravacao r = GravaFinanceiro([&] { PagaContasPagar(meio, contas); }, "Atenção");
    // Rows changed elsewhere: the control screen reads its list again when this screen closes.
    if (r == TGravacao::Alterada) reject();
    if (r != TGravacao::Gravada) return false;
    // Set before accept so that whoever opened the screen finds it in place when the dialog
    // returns. The account search above reports a choice with the same value.
    Tag = 1;
    accept();
    return true;
}

void TfrmContasPagarPagamento::btCancelaClick() { reject(); }

// Called while cdsCPagar still exists. The members are destroyed before the QWidget base deletes
// the child controls, and a signal from a control at that point would run a handler on a list that
// is gone.
TfrmContasPagarPagamento::~TfrmContasPagarPagamento() { SilenciaControles(); }

}  // namespace vantre
