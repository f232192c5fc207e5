/*
 * Settles open receivables on a modal screen: loads the chosen rows, works out interest and
 * totals, spreads the amount handed over across them, writes the settlement and prints a receipt.
 * The data set cdsCReceberFiado holds the working figures and the grid is redrawn from it. Grid
 * edits enter through AlteraCampo and the amount field through edValorPagamentoCaixaExit; both
 * recalculate with CalculaLinha and then refresh totals, grid and change, the change last because
 * it is derived from the total received. btConfirmaClick checks these figures, hands them to
 * GravaAcertoContas and prints after that call has returned.
 */
#include "finance/uContasReceberFiadoPagamento.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Parcelamento.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "finance/ContasReceber.h"
#include "finance/IdsParametro.h"
#include "finance/MovimentosReceber.h"
#include "finance/RelatoriosReceber.h"
#include "finance/TicketsReceber.h"
#include "report/ReportScreens.h"
#include "sales/uOpcoesTroco.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/TextoTicket.h"
#include "ui/CliqueGuardado.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

const char* const kMascara = "###,###,##0.00";

// One grid column. The position in kColunas is also the column number in the grid, so the cell
// handler and MostraContas both index this table. A non-empty mascara marks a number, shown
// formatted and right-aligned; an empty one marks text.
struct ColunaPagamento {
    const char* campo;
    const char* caption;
    bool editavel;
    const char* mascara;
};
// valor_pago is what was paid before this settlement; what the settlement itself takes off a
// receivable is valor_pago_calc, which has no column. The cell handler passes the campo of an
// editable column straight to AlteraCampo, so a new editable column needs its rule there.
const ColunaPagamento kColunas[] = {
    {"documento", "Documento", false, ""},
    {"data_vencimento", "Vencimento", false, ""},
    {"dias_vencimento", "Atraso", false, ""},
    {"valor", "Valor Conta", false, "#,##0.00"},
    {"valor_pago", "Valor Pago", false, "#,##0.00"},
    {"valor_desconto_calc", "Desconto", true, "#,##0.00"},
    {"valor_acrescimo_calc", "Acréscimo", true, "#,##0.00"},
    {"taxa_juros", "Taxa Juros", true, "0.00"},
    {"valor_juros_calc", "Valor juros", false, "#,##0.00"},
    {"valor_total_calc", "Total", false, "#,##0.00"},
    {"valor_recebido_calc", "Pagamento", true, "#,##0.00"},
};

// Fields added to the columns of the list query when AbreContas loads the rows. Discount,
// surcharge and amount received are inputs the operator can change; the other five are derived by
// CalculaLinha.
const std::vector<TFieldDef>& CamposCalculados() {
    static const std::vector<TFieldDef> campos = {
        {"valor_restante_calc", TFieldType::Float}, {"valor_juros_calc", TFieldType::Float},
        {"valor_desconto_calc", TFieldType::Float}, {"valor_acrescimo_calc", TFieldType::Float},
        {"valor_total_calc", TFieldType::Float},    {"valor_recebido_calc", TFieldType::Float},
        {"valor_pago_calc", TFieldType::Float},     {"valor_saldo_calc", TFieldType::Float}};
    return campos;
}

void Informa(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

// Passes the value through whole cents, which drops the fraction of a cent that interest and
// double arithmetic leave behind.
double Cent(double v) { return Reais(Centavos(v)); }

}  // namespace

// Builds the widgets, loads the rows and then connects the signals. Loading comes before the
// connections, so filling the grid here reaches no handler. A failed check throws EAbort, which
// ends the construction, so the caller gets no screen object.
TfrmContasReceberFiadoPagamento::TfrmContasReceberFiadoPagamento(QWidget* owner, int id_usuario,
                                                                 const std::vector<int>& ids)
    : TfrmModelo(owner), ids_(ids) {
    if (ids.empty()) {
        Informa("Nenhum item selecionado!");
        throw EAbort();
    }
    setObjectName("frmContasReceberFiadoPagamento");
    setWindowTitle("Contas a Receber - Fiado - Pagamento");
    auto* v = new QVBoxLayout(pnPrincipal);
    cxGridContas = new QTableWidget(0, int(std::size(kColunas)), pnPrincipal);
    cxGridContas->setObjectName("cxGridContas");
    QStringList captions;
    for (const auto& c : kColunas) captions << QString::fromUtf8(c.caption);
    cxGridContas->setHorizontalHeaderLabels(captions);
    cxGridContas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    v->addWidget(cxGridContas, 1);
    auto* totais = new QGroupBox("Valores totais", pnPrincipal);
    auto* lt = new QHBoxLayout(totais);
    lbTotais = new QLabel(totais);
    lbTotais->setObjectName("lbTotais");
    lt->addWidget(lbTotais, 1);
    lblTroco = new QLabel("R$ 0,00", totais);
    lblTroco->setObjectName("lblTroco");
    lt->addWidget(new QLabel("Troco", totais));
    lt->addWidget(lblTroco);
    v->addWidget(totais);
    auto* dados = new QGroupBox("Dados do pagamento", pnPrincipal);
    auto* f = new QFormLayout(dados);
    edValorPagamentoCaixa = new TMoneyEdit(dados);
    edValorPagamentoCaixa->setObjectName("edValorPagamentoCaixa");
    f->addRow("Valor", edValorPagamentoCaixa);
    auto* canal = new QHBoxLayout;
    rbCaixa = new QRadioButton("Caixa", dados);
    rbCaixa->setObjectName("rbCaixa");
    rbContaCorrente = new QRadioButton("Conta corrente", dados);
    rbContaCorrente->setObjectName("rbContaCorrente");
    canal->addWidget(rbCaixa);
    canal->addWidget(rbContaCorrente);
    canal->addStretch(1);
    f->addRow("", canal);
    cbFormaPagamento = new QComboBox(dados);
    cbFormaPagamento->setObjectName("cbFormaPagamento");
    f->addRow("Forma de pagamento", cbFormaPagamento);
    cbConta = new QComboBox(dados);
    cbConta->setObjectName("cbConta");
    f->addRow("Conta", cbConta);
    meObservacao = new QLineEdit(dados);
    meObservacao->setObjectName("meObservacao");
    meObservacao->setMaxLength(200);
    f->addRow("Observações:", meObservacao);
    v->addWidget(dados);
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");

    id_usuario_contas_receber = id_usuario;
    qtd_contas = int(ids.size());
    const int emp = ProjetoAtual().iEmp;
    // Must be set before AbreContas, because CalculaLinha needs the company's interest method for
    // the rows it calculates there.
    tipo_calculo_juros = TipoCalculoJurosEmpresa(emp);
    edValorPagamentoCaixa->SetValue(0);
    AbreContas();
    // One customer per settlement: the customer's account, the receipt and the change are his.
    std::set<int> clientes;
    for (int i = 0; i < cdsCReceberFiado.RecordCount(); ++i)
        clientes.insert(cdsCReceberFiado.Row(i).at(size_t(cdsCReceberFiado.FieldIndex("id_cliente"))).AsInteger());
    // The set holds distinct customers: rows of customers 12, 12 and 12 give size 1 and pass, rows
    // of 12 and 15 give 2 and are refused. An empty result gives 0 and is caught by the next test.
    if (clientes.size() > 1) {
        Informa("Só é possível receber contas de um mesmo cliente por vez!");
        throw EAbort();
    }
    // The id list was not empty, but the query returned no row for it, so there is no customer and
    // no amount to settle.
    if (cdsCReceberFiado.IsEmpty()) {
        Informa("Nenhum item selecionado!");
        throw EAbort();
    }
    cdsCReceberFiado.Last();
    id_cliente = cdsCReceberFiado.FieldByName("id_cliente").AsInteger();
    nome_cliente = cdsCReceberFiado.FieldByName("nome_cliente").AsString();
    cdsCReceberFiado.First();
    {
        // The for_001 key travels as the item's data and btConfirmaClick sends it as id_formapgto.
        // When no method is found the combo keeps index -1, which the confirmation refuses for a
        // cash payment.
        TQuery q;
        AbreSQL(q,
                "select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = 4 and not b_fiado"
                " and not b_devolucao order by for_001",
                {emp});
        for (q.First(); !q.Eof(); q.Next())
            cbFormaPagamento->addItem(QString::fromStdString(q.FieldByName("for_002").AsString()),
                                      q.FieldByName("for_001").AsInteger());
        if (cbFormaPagamento->count() > 0) cbFormaPagamento->setCurrentIndex(0);
        // Index 0 is a prompt and not an account; btConfirmaClick relies on this and refuses an
        // index of 0 or less.
        cbConta->addItem("Selecione a conta", 0);
        AbreSQL(q,
                "select id_contacorrente, coalesce(banco, '') as banco, coalesce(agencia, '') = '000000' as caixa"
                " from contacorrente where id_empresa = :emp order by id_contacorrente",
                {emp});
        for (q.First(); !q.Eof(); q.Next()) {
            const int id = q.FieldByName("id_contacorrente").AsInteger();
            const std::string n = AlinhaTexto(std::to_string(id), "D", 3, " ");
            // An account whose agency is 000000 is listed as a cash account. For id 12 and banco X
            // the two endings are " - Caixa: X" and " - Banco: 12 - X".
            const std::string texto = q.FieldByName("caixa").AsBoolean()
                                          ? n + " - Caixa: " + q.FieldByName("banco").AsString()
                                          : n + " - Banco: " + std::to_string(id) + " - " + q.FieldByName("banco").AsString();
            cbConta->addItem(QString::fromStdString(texto), id);
        }
    }
    // Option 1 makes ImprimeRecibo send a text receipt to the POS printer; any other value opens
    // the report preview.
    impressora_modo_pos = LerOpcaoXML("CXMODOIMPCAIXA", ArquivoConfiguracao(), 0) == 1;
    // When set, btConfirmaClick asks whether the change should stay as customer credit.
    bHaver = LerLogicoXML("CKHAVER", ArquivoConfiguracao(), false);

    connect(rbCaixa, &QRadioButton::clicked, this, [this] { rbContaCorrenteClick(); });
    connect(rbContaCorrente, &QRadioButton::clicked, this, [this] { rbContaCorrenteClick(); });
    LigarClique(btConfirma, this, &TfrmContasReceberFiadoPagamento::btConfirmaClick);
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // editingFinished comes on Enter and on loss of focus. The handler spreads the amount over the
    // rows again, so it overwrites values typed per row in the Pagamento column.
    connect(edValorPagamentoCaixa, &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { edValorPagamentoCaixaExit(); }); });
    connect(cxGridContas, &QTableWidget::cellChanged, this, [this](int r, int c) {
        // MostraContas raises mostrando_ while it fills cells, because setItem also emits
        // cellChanged; without this test a redraw would be taken for an edit and start another
        // redraw. Read-only columns are passed over as well.
        if (mostrando_ || c < 0 || c >= int(std::size(kColunas)) || !kColunas[c].editavel) return;
        RunGuarded([this, r, c] {
            double valor = 0;
            // Text that is not a number counts as 0, so clearing the Pagamento cell leaves that
            // receivable out of the payment.
            if (!TryStrToFloat(cxGridContas->item(r, c)->text().toStdString(), valor)) valor = 0;
            AlteraCampo(r, kColunas[c].campo, valor);
        });
    });
    edValorPagamentoCaixa->installEventFilter(this);
    resize(1000, 560);
}

// Watches the amount field for focus so that the total can be proposed there. The event is passed
// on and not consumed, so the field keeps its normal focus behaviour.
bool TfrmContasReceberFiadoPagamento::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edValorPagamentoCaixa && event->type() == QEvent::FocusIn) edValorPagamentoCaixaEnter();
    return TfrmModelo::eventFilter(watched, event);
}

// Starts on the cash channel. The explicit call to edValorPagamentoCaixaEnter fills the amount
// even when setFocus brings no FocusIn yet, as while the window is still inactive; a second call
// changes nothing once the amount is above zero.
void TfrmContasReceberFiadoPagamento::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    troco = 0;
    rbCaixa->setChecked(true);
    rbContaCorrenteClick();
    CalcularTroco();
    edValorPagamentoCaixa->setFocus();
    edValorPagamentoCaixaEnter();
}

// Loads the chosen receivables and proposes their payment. It also runs after a refused
// settlement, and then the discounts, surcharges and amounts typed before are replaced by fresh
// figures.
void TfrmContasReceberFiadoPagamento::AbreContas() {
    // The ids travel as one text parameter that the database casts to an integer array, so the
    // statement is the same for a selection of any size. The order by due date and id is also the
    // order in which the amount is spread later.
    const std::string lista = IdsParametro(ids_);
    CarregaContasReceber(cdsCReceberFiado,
                         SqlContasReceber() +
                             " and cr.id_creceber = any(cast(:ids as integer[])) order by cr.data_vencimento, cr.id_creceber",
                         {lista}, CamposCalculados());
    // The whole amount due is proposed for every receivable.
    for (int i = 0; i < cdsCReceberFiado.RecordCount(); ++i) {
        cdsCReceberFiado.SetRecNo(i);
        for (const char* c : {"valor_desconto_calc", "valor_acrescimo_calc"}) cdsCReceberFiado.SetValue(c, 0.0);
        CalculaLinha(i);
        cdsCReceberFiado.SetValue("valor_recebido_calc", cdsCReceberFiado.FieldByName("valor_total_calc").Value());
        CalculaLinha(i);
    }
    cdsCReceberFiado.First();
    CalculaTotais();
    MostraContas();
}

// Derives the figures of one row from its amount, what was paid before, the discount, the
// surcharge and the interest. It leaves the cursor on that row. Example: amount 100, paid before
// 20, discount 5, surcharge 2 and interest 4 give a remainder of 80 and a total of 80 - 5 + 2 + 4
// = 81.
void TfrmContasReceberFiadoPagamento::CalculaLinha(int linha) {
    // A call made while a row is being calculated returns without touching anything.
    if (flag_calculando) return;
    flag_calculando = true;
    auto& d = cdsCReceberFiado;
    d.SetRecNo(linha);
    auto f = [&](const char* c) { return d.FieldByName(c).AsFloat(); };
    const int dias = d.FieldByName("dias_vencimento").AsInteger();
    const double restante = Cent(f("valor") - f("valor_pago"));
    d.SetValue("valor_restante_calc", restante);
    // The interest is worked out from the remainder still owed, not from the original amount, so
    // earlier payments reduce its base. An edited taxa_juros takes effect here.
    const double juros = JurosReceber(tipo_calculo_juros, f("taxa_juros"), restante, dias,
                                      d.FieldByName("meses_vencimento").AsInteger(), false);
    d.SetValue("valor_juros_calc", juros);
    const double total = Cent(restante - f("valor_desconto_calc") + f("valor_acrescimo_calc") + juros);
    // The amount received goes back to the full total when the total is new or has moved by at
    // least a cent; otherwise it stays, which lets a partial payment survive a recalculation. In
    // the example, raising the discount from 5 to 10 moves the total from 81 to 76, and the amount
    // received becomes 76 even if 50 had been typed.
    if (d.FieldByName("valor_total_calc").IsNull() || Centavos(total) != Centavos(f("valor_total_calc"))) {
        d.SetValue("valor_total_calc", total);
        d.SetValue("valor_recebido_calc", total);
    }
    // What the payment takes off the receivable itself: surcharge and interest are covered first,
    // and the discount counts as paid. With 50 received in the example, 50 + 5 - (2 + 4) = 49 is
    // paid and the balance is 100 - (20 + 49) = 31. With the full 81 received, 80 is paid and the
    // balance is 0.
    const double pago = Cent(f("valor_recebido_calc") + f("valor_desconto_calc") - (f("valor_acrescimo_calc") + juros));
    d.SetValue("valor_pago_calc", pago);
    d.SetValue("valor_saldo_calc", Cent(f("valor") - (f("valor_pago") + pago)));
    flag_calculando = false;
}

// Applies one edited value under the rule of its field and then brings row, totals, grid and
// change up to date. A row number out of range is ignored, and negative input becomes 0.
void TfrmContasReceberFiadoPagamento::AlteraCampo(int linha, const std::string& campo, double valor) {
    auto& d = cdsCReceberFiado;
    if (linha < 0 || linha >= d.RecordCount()) return;
    d.SetRecNo(linha);
    if (valor < 0) valor = 0;
    // Money is rounded to the cent, while the interest rate keeps its decimals.
    valor = campo == "taxa_juros" ? valor : Cent(valor);
    if (campo == "valor_recebido_calc") {
        // More than the row's total is cut down to it: typing 90 against a total of 81 stores 81.
        if (Centavos(valor) > Centavos(d.FieldByName("valor_total_calc").AsFloat()))
            valor = d.FieldByName("valor_total_calc").AsFloat();
    } else if (campo == "valor_desconto_calc") {
        // A discount never goes beyond what is due.
        const double devido = Cent(d.FieldByName("valor_restante_calc").AsFloat() +
                                   d.FieldByName("valor_acrescimo_calc").AsFloat() +
                                   d.FieldByName("valor_juros_calc").AsFloat());
        // The limit is what is due before any discount, so the discount already in the row does
        // not narrow it. With 80 remaining, 2 of surcharge and 4 of interest the limit is 86; a
        // typed 100 becomes 86 and the total 0.
        valor = std::min(valor, devido);
    }
    d.SetValue(campo, valor);
    CalculaLinha(linha);
    CalculaTotais();
    MostraContas();
    CalcularTroco();
}

// Adds the rows up in whole cents, so that rounding errors of doubles cannot build up over a long
// list. CalcularTroco and btConfirmaClick read total_recebido, so this must run after a change to
// a row.
void TfrmContasReceberFiadoPagamento::CalculaTotais() {
    int64_t conta = 0, pago = 0, desconto = 0, acrescimo = 0, juros = 0, restante = 0, recebido = 0;
    auto& d = cdsCReceberFiado;
    const int atual = d.RecNo();
    for (int i = 0; i < d.RecordCount(); ++i) {
        d.SetRecNo(i);
        conta += Centavos(d.FieldByName("valor").AsFloat());
        pago += Centavos(d.FieldByName("valor_pago").AsFloat());
        desconto += Centavos(d.FieldByName("valor_desconto_calc").AsFloat());
        acrescimo += Centavos(d.FieldByName("valor_acrescimo_calc").AsFloat());
        juros += Centavos(d.FieldByName("valor_juros_calc").AsFloat());
        // This sums the row totals after discount, surcharge and interest, not the
        // valor_restante_calc field.
        restante += Centavos(d.FieldByName("valor_total_calc").AsFloat());
        recebido += Centavos(d.FieldByName("valor_recebido_calc").AsFloat());
    }
    // The loop moved the cursor; it goes back to where the caller had it, if it was on a row.
    if (atual >= 0) d.SetRecNo(atual);
    total_conta = Reais(conta);
    total_pago = Reais(pago);
    total_desconto = Reais(desconto);
    total_acrescimo = Reais(acrescimo);
    total_juros = Reais(juros);
    total_restante = Reais(restante);
    total_recebido = Reais(recebido);
    lbTotais->setText(QString::fromStdString(
        "Valor Conta: " + FormatFloat(kMascara, total_conta) + "   Valor pago: " + FormatFloat(kMascara, total_pago) +
        "   Desconto: " + FormatFloat(kMascara, total_desconto) + "   Acréscimo: " +
        FormatFloat(kMascara, total_acrescimo) + "   Juros: " + FormatFloat(kMascara, total_juros) +
        "   Total: " + FormatFloat(kMascara, total_restante) + "   Pagamento: " + FormatFloat(kMascara, total_recebido)));
}

// Redraws the whole grid from the data set, so a value that AlteraCampo cut down replaces what the
// operator typed.
void TfrmContasReceberFiadoPagamento::MostraContas() {
    mostrando_ = true;
    auto& d = cdsCReceberFiado;
    const int atual = d.RecNo();
    cxGridContas->setRowCount(d.RecordCount());
    for (int i = 0; i < d.RecordCount(); ++i) {
        d.SetRecNo(i);
        for (int c = 0; c < int(std::size(kColunas)); ++c) {
            const auto& col = kColunas[c];
            const Variant v = d.FieldByName(col.campo).Value();
            // An empty number is shown as zero, an empty date or text as a blank cell.
            std::string texto;
            if (std::string(col.campo) == "data_vencimento")
                texto = v.IsNull() ? "" : FormatDateTime("dd/mm/yyyy", v.AsDateTime());
            else if (*col.mascara)
                texto = FormatFloat(col.mascara, v.IsNull() ? 0.0 : v.AsFloat());
            else
                texto = v.IsNull() ? "" : v.AsString();
            auto* it = new QTableWidgetItem(QString::fromStdString(texto));
            if (!col.editavel) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (*col.mascara) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cxGridContas->setItem(i, c, it);
        }
    }
    if (atual >= 0) d.SetRecNo(atual);
    mostrando_ = false;
}

// Proposes the rows' total as the amount handed over, but leaves an amount above zero as it
// stands.
void TfrmContasReceberFiadoPagamento::edValorPagamentoCaixaEnter() {
    if (edValorPagamentoCaixa->Value() <= 0) edValorPagamentoCaixa->SetValue(total_recebido);
}

// Spreads the amount over the rows in list order. With 100 for totals of 60, 50 and 30 the rows
// get 60, 40 and 0; with 150 they get 60, 50 and 30, and the 10 left over becomes change. The row
// totals do not move here, so CalculaLinha keeps the amount just set.
void TfrmContasReceberFiadoPagamento::edValorPagamentoCaixaExit() {
    auto& d = cdsCReceberFiado;
    int64_t a = Centavos(edValorPagamentoCaixa->Value());
    for (int i = 0; i < d.RecordCount(); ++i) {
        d.SetRecNo(i);
        const int64_t total = Centavos(d.FieldByName("valor_total_calc").AsFloat());
        int64_t recebe = 0;
        // A single row has no floor at zero: a negative amount would stay negative and be refused
        // on confirmation.
        if (d.RecordCount() == 1)
            recebe = std::min(a, total);
        else if (a > total)
            recebe = total;
        else
            recebe = std::max<int64_t>(a, 0);
        a -= recebe;
        d.SetValue("valor_recebido_calc", Reais(recebe));
        CalculaLinha(i);
    }
    d.First();
    CalculaTotais();
    MostraContas();
    CalcularTroco();
}

// The change is the amount handed over less the total received by the rows. It falls below zero
// when too little was handed over; the label then shows zero.
void TfrmContasReceberFiadoPagamento::CalcularTroco() {
    troco = Reais(Centavos(edValorPagamentoCaixa->Value()) - Centavos(total_recebido));
    if (Centavos(total_recebido) == 0 && cdsCReceberFiado.IsEmpty()) troco = 0;
    lblTroco->setText(QString::fromStdString(troco > 0 ? "R$ " + FormatFloat(kMascara, troco) : "R$ 0,00"));
}

// Looks at the checked state and not at the sender, so both buttons share it. showEvent calls it
// directly because setChecked emits no clicked signal.
void TfrmContasReceberFiadoPagamento::rbContaCorrenteClick() {
    if (rbContaCorrente->isChecked()) {
        cbFormaPagamento->setEnabled(false);
        cbConta->setEnabled(true);
    } else {
        cbFormaPagamento->setEnabled(true);
    }
}

bool TfrmContasReceberFiadoPagamento::btConfirmaClick() {
    // Dropping the current cell makes the view commit an open cell editor, so a value still being
    // typed reaches AlteraCampo before the totals are read below.
    cxGridContas->setCurrentIndex(QModelIndex());
    const double R = Cent(total_recebido);
    const double P = Cent(edValorPagamentoCaixa->Value());
    VerificaCaixaAberto();
    // More than the rows' total may be handed over, since the difference becomes change; less is
    // refused.
    if (Centavos(R) > Centavos(P)) {
        Informa("O valor informado para pagamento é menor do total informado nas contas a receber!");
        return false;
    }
    if (Centavos(R) <= 0) {
        Informa("Informe o valor do pagamento!");
        return false;
    }
    const bool conta_corrente = rbContaCorrente->isChecked();
    if (conta_corrente) {
        if (cbConta->currentIndex() <= 0) {
            Informa("Conta não informada!");
            return false;
        }
        cod_conta_corrente = cbConta->currentData().toInt();
    } else if (cbFormaPagamento->currentIndex() < 0) {
        Informa("Forma de pagamento não informada!");
        return false;
    }
    auto& d = cdsCReceberFiado;
    bool recusado = false;
    // Goes through the whole list before refusing, so the operator is told of each bad row by its
    // position, counted from 1.
    for (int i = 0; i < d.RecordCount(); ++i) {
        d.SetRecNo(i);
        const int64_t recebido = Centavos(d.FieldByName("valor_recebido_calc").AsFloat());
        if (recebido > Centavos(d.FieldByName("valor_total_calc").AsFloat())) {
            Informa(Format("O valor de pagamento informado do item %d é superior ao valor da conta!", {i + 1}));
            recusado = true;
        }
        // Below zero, or too little to pay its interest and surcharge less its discount.
        if (recebido < 0 || (recebido > 0 && Centavos(d.FieldByName("valor_pago_calc").AsFloat()) < 0)) {
            // For example, 3 received against interest of 5 with no discount or surcharge gives -2
            // paid. A row with 0 received passes, as it takes no part in the payment.
            Informa(Format("O valor de pagamento informado do item %d é inváilido!", {i + 1}));
            recusado = true;
        }
    }
    if (recusado) return false;
    if (Trim(meObservacao->text().toStdString()).empty())
        meObservacao->setText(QString::fromStdString("Contas a Receber: " + nome_cliente));

    // The change: given back, or (asked before anything is written) left as prepaid credit.
    sTipoTroco.clear();
    // With bHaver off the change is given back without a question. sTipoTroco stays empty when
    // there is no change.
    if (troco > 0) {
        sTipoTroco = "T";
        if (bHaver) {
            TfrmOpcoesTroco opcoes;
            ExibeModal(opcoes, "TfrmOpcoesTroco");
            if (opcoes.rbCreditoCliente->isChecked()) sTipoTroco = "C";
        }
    }

    AcertoContas a;
    a.id_usuario = id_usuario_contas_receber;
    a.id_cliente = id_cliente;
    a.nome_cliente = nome_cliente;
    a.valor_recebido = R;
    a.conta_corrente = conta_corrente;
    a.id_formapgto = cbFormaPagamento->currentData().toInt();
    a.id_caixa = ProjetoAtual().iIDCaixa;
    a.id_contacorrente = cod_conta_corrente;
    a.observacao = meObservacao->text().toStdString();
    a.troco = troco > 0 ? troco : 0;
    a.troco_credito = sTipoTroco == "C";
    ReciboPagamento recibo;
    for (int i = 0; i < d.RecordCount(); ++i) {
        d.SetRecNo(i);
        RecebimentoConta c;
        c.id_creceber = d.FieldByName("id_creceber").AsInteger();
        // The situation and the paid amount are sent as AbreContas loaded them, not read again, so
        // they show the state on which the figures were based.
        c.id_situacao_lida = d.FieldByName("id_situacao").AsInteger();
        c.valor_pago_lido = d.FieldByName("valor_pago").AsFloat();
        // A row that receives nothing still goes into the list, but its discount, surcharge and
        // interest are not passed on.
        if (Centavos(d.FieldByName("valor_recebido_calc").AsFloat()) > 0) {
            c.valor_recebido = d.FieldByName("valor_recebido_calc").AsFloat();
            c.valor_desconto = d.FieldByName("valor_desconto_calc").AsFloat();
            c.valor_acrescimo = d.FieldByName("valor_acrescimo_calc").AsFloat();
            c.valor_juros = d.FieldByName("valor_juros_calc").AsFloat();
            c.valor_pago = d.FieldByName("valor_pago_calc").AsFloat();
        }
        a.contas.push_back(c);
        recibo.linhas.push_back({d.FieldByName("documento").AsString(), d.FieldByName("data_vencimento").AsDateTime(),
                                 d.FieldByName("valor_recebido_calc").AsFloat(), d.FieldByName("valor_saldo_calc").AsFloat()});
    }
    try {
        GravaAcertoContas(a);
    } catch (const EReceberRecusado& e) {
        // A refusal keeps the screen open on freshly loaded rows. The amount is zeroed first
        // because edValorPagamentoCaixaEnter proposes the new total only over an amount that is
        // not above zero. Other exceptions leave the method.
        Informa(e.what());
        AbreContas();
        edValorPagamentoCaixa->SetValue(0);
        edValorPagamentoCaixaEnter();
        CalcularTroco();
        return false;
    }

    const int emp = ProjetoAtual().iEmp;
    recibo.empresa = LeEmpresaTicket(emp);
    recibo.cliente = LeClienteTicket(emp, id_cliente);
    recibo.data = DataHoraServidor();
    recibo.forma = (conta_corrente ? cbConta : cbFormaPagamento)->currentText().toStdString();
    // The receipt carries the amount handed over, whereas the settlement carries what the rows
    // receive: 150 handed over for 140 gives 150 here, 140 there and a change of 10 in both.
    recibo.valor = P;
    recibo.troco = a.troco;
    recibo.troco_credito = a.troco_credito;
    recibo.rodape = ProjetoAtual().sInfoDevSistema1;
    recibo.versao = VersaoArquivo("");
    ImprimeRecibo(recibo);
    Tag = 1;
    accept();
    return true;
}

void TfrmContasReceberFiadoPagamento::ImprimeRecibo(const ReciboPagamento& r) {
    // The money is written: a failing printer is told and changes nothing.
    try {
        // The text is kept before it is printed, so UltimoRecibo returns it even when the printer
        // fails. The preview branch leaves ultimo_recibo_ as it was.
        if (impressora_modo_pos) {
            ultimo_recibo_ = TextoReciboPagamento(r);
            ImprimeTextoPOS("CAIXA", ultimo_recibo_);
        } else {
            GetReportScreens().Preview(RelatorioReciboPagamento(r),
                                       {LerTextoXML("CAMIMPCAIXA", ArquivoConfiguracao(), ""), 1, false,
                                        "Recibo de pagamento"});
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // The wording says that the payment stands, so that the operator does not enter it again.
        // An EAbort ends quietly instead.
        MessageBox("O pagamento foi gravado, mas o recibo não foi impresso: " + std::string(e.what()), "Atenção",
                   DialogIcon::Warning);
    }
}

void TfrmContasReceberFiadoPagamento::btCancelaClick() {
    Tag = 0;
    reject();
}

}  // namespace vantre
