/*
 * Runs the screen that closes a table's sale: it lists the items, takes discounts, couvert figures
 * and payment lines, and passes itself to TEncerraVendaMesa on confirmation. The shared state is
 * dados_ (sale, payments, customer) and mesa_ (table figures). Input handlers write there and then
 * call CalculaValorPago, which recomputes through CalculaMesa and redraws the widgets from the
 * same two structures. The flag mostrando_ marks that redraw, so that the widgets' own signals are
 * not taken for user input. While shown, the dialog is registered as the screen for card messages
 * and receipts. Tag tells the caller the outcome: 1 after Fecha, 0 after reject.
 */
#include "service/mesa/uControleMesaFechamento.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "sales/CupomVenda.h"
#include "sales/PainelAguardeTef.h"
#include "sales/uChamaFiscal.h"
#include "sales/uPDVFechamento.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/CupomMesa.h"
#include "service/mesa/TelaParcelasFechamento.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/BandeiraCartao.h"
#include "shell/venda/PagamentoCartao.h"
#include "ui/DAZaEnterTab.h"
#include "ui/Edits.h"
#include "ui/TouchKeyboard.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// QString::fromStdString reads the bytes as UTF-8, so text passed here has to be in that encoding
// for the accents to survive.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }
// The last # of the mask is an optional digit: 10.5 keeps two decimals, 10.125 shows all three.
// MostraValores uses it for the remaining amount and the change, where a fraction of a cent would
// otherwise be hidden by rounding.
std::string Dinheiro3(double v) { return FormatFloat("#,##0.00#", v); }

void Atencao(const std::string& m) { MessageBox(m, "Atenção", DialogIcon::Information); }

}  // namespace

TfrmControleMesaFechamento::TfrmControleMesaFechamento(QWidget* owner, int id_venda, bool touch)
    : QDialog(owner), modo_touch(touch) {
    setObjectName("frmControleMesaFechamento");
    setProperty("classe", "TfrmControleMesaFechamento");
    setWindowTitle("Mesa - Fechamento");
    // The widgets must exist before anything below runs, because the later steps enable, fill and
    // check them. The signals are connected here too, so setting a widget from now on can reach a
    // handler.
    MontaTela();

    // 1. The user's open shift.
    if (TfrmMenu* m = frmMenu()) m->carregaCaixaUsuario();
    const Projeto& p = ProjetoAtual();
    if (p.iIDCaixa == 0) {
        Atencao("Não existe caixa aberto para o usuário " + p.sUsuario + "!");
        Abort();
    }
    // 2. The sale, then the options of its kind; 4. its valid advance payments as fixed lines.
    if (!CarregaVendaMesa(id_venda, p.iIDCaixa, dados_, mesa_)) {
        Atencao("Não é possível encerrar esta venda!");
        Abort();
    }
    // Needs the tipo_venda that CarregaVendaMesa has just filled in, so these two calls cannot
    // change places.
    LeOpcoesMesa(dados_.tipo_venda, dados_, mesa_);
    // What showing the screen does to "Não cobrar taxa do garçom": unchecked when the sale
    // charges the service.
    mesa_.nao_cobrar_taxa = !mesa_.tx_servico;
    // CalculaValorPago at the end goes through MontaBotoes while there is something to pay, and
    // that reads botoes_, so the buttons' settings are loaded first.
    botoes_ = LeBotoesPagamento(p.iEmp);
    AbreItens();
    edCouvertM->setEnabled(mesa_.couvert_editavel);
    edCouvertF->setEnabled(mesa_.couvert_editavel);
    edDesconto->setEnabled(dados_.permite_desconto);
    edDescontoPercent->setEnabled(dados_.permite_desconto);
    ckImprimirCupom->setChecked(dados_.imprimir_cupom);
    lblMensagemCouvert->setText(Q(mesa_.sMensagemCouvert));
    // First calculation, with the dialog still hidden. The argument true leaves the focus alone;
    // showEvent calculates again with false once the edit box can receive it.
    CalculaValorPago(true);
}

// Repeats what hideEvent does, because a dialog destroyed while visible is hidden by the base
// destructor, when this class's hideEvent override can no longer be reached. Without this call the
// registration would outlive the object.
TfrmControleMesaFechamento::~TfrmControleMesaFechamento() { RemoveTelaTef(this); }

// Creates the widgets with the dialog as parent, so Qt deletes them with it, and connects the
// signals last, when the widgets the handlers touch exist. It loads no data: the values come later
// from MostraValores.
void TfrmControleMesaFechamento::MontaTela() {
    auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto* v = new QVBoxLayout(this);
    lblDescricaoMesa = rotulo("lblDescricaoMesa");
    lblDescricaoMesa->setAlignment(Qt::AlignCenter);
    {
        QFont f = lblDescricaoMesa->font();
        // Integer arithmetic from left to right: 9 points give 27 / 2 = 13. Writing 3 / 2 first
        // would give 1 and leave the size unchanged.
        f.setPointSize(f.pointSize() * 3 / 2);
        f.setBold(true);
        lblDescricaoMesa->setFont(f);
    }
    v->addWidget(lblDescricaoMesa);

    auto* corpo = new QHBoxLayout;
    gridItens = new QTableWidget(0, 4, this);
    gridItens->setObjectName("gridItens");
    gridItens->setHorizontalHeaderLabels({"Produto", "Qtde", "Unitário", "Total"});
    gridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The numbers take what they need, the product's name the rest, on one line.
    gridItens->setWordWrap(false);
    gridItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridItens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridItens->verticalHeader()->hide();
    gridItens->setMinimumWidth(380);
    corpo->addWidget(gridItens, 1);

    auto* direita = new QVBoxLayout;
    auto* totais = new QGridLayout;
    lblValorVenda = rotulo("lblValorVenda");
    lblTaxaServico = rotulo("lblTaxaServico");
    lblTotalCouvert = rotulo("lblTotalCouvert");
    lblValorTotal = rotulo("lblValorTotal");
    lblTotalPago = rotulo("lblTotalPago");
    lblTotalAntecipado = rotulo("lblTotalAntecipado");
    lblValorRestante = rotulo("lblValorRestante");
    lblTroco = rotulo("lblTroco");
    lblValorPessoa = rotulo("lblValorPessoa");
    lblValorPessoaTotal = rotulo("lblValorPessoaTotal");
    lblMensagemCouvert = new QLabel(this);
    lblMensagemCouvert->setObjectName("lblMensagemCouvert");
    int linha = 0;
    // Title and value share a row because linha only advances after the second widget is placed.
    // The order of the calls below is therefore the order on the screen.
    auto campo = [&](QLabel* titulo, QLabel* valor) {
        totais->addWidget(titulo, linha, 0);
        totais->addWidget(valor, linha++, 1);
    };
    auto titulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    campo(titulo("Sub Total:"), lblValorVenda);
    campo(titulo("Taxa de Serviço (+):"), lblTaxaServico);
    campo(lblMensagemCouvert, lblTotalCouvert);
    campo(titulo("Total:"), lblValorTotal);
    campo(titulo("Pago antecipado:"), lblTotalAntecipado);
    campo(titulo("Total pago:"), lblTotalPago);
    campo(titulo("Restante:"), lblValorRestante);
    campo(titulo("Troco:"), lblTroco);
    campo(titulo("Total por pessoa:"), lblValorPessoaTotal);
    campo(titulo("Restante por pessoa:"), lblValorPessoa);
    for (QLabel* l : {lblValorTotal, lblValorRestante, lblTroco}) {
        QFont f = l->font();
        f.setPointSize(f.pointSize() * 3 / 2);
        f.setBold(true);
        l->setFont(f);
    }
    direita->addLayout(totais);

    ckNaoCobrarTaxa = new QCheckBox(QString::fromUtf8("Não cobrar taxa do garçom"), this);
    ckNaoCobrarTaxa->setObjectName("ckNaoCobrarTaxa");
    direita->addWidget(ckNaoCobrarTaxa);

    auto* couvert = new QGridLayout;
    auto spin = [this](const char* nome, int maximo) {
        auto* s = new QSpinBox(this);
        s->setObjectName(nome);
        s->setRange(0, maximo);
        return s;
    };
    edNroCouvertM = spin("edNroCouvertM", 999);
    edNroCouvertF = spin("edNroCouvertF", 999);
    edNroPessoas = spin("edNroPessoas", 99);
    // Display only: MostraValores fills it from mesa_.nro_pessoas and no handler is connected to
    // it, so enabling it alone would not make an edit count.
    edNroPessoas->setEnabled(false);
    edCouvertM = new TMoneyEdit(this);
    edCouvertM->setObjectName("edCouvertM");
    edCouvertF = new TMoneyEdit(this);
    edCouvertF->setObjectName("edCouvertF");
    couvert->addWidget(titulo("Couvert masc.:"), 0, 0);
    couvert->addWidget(edNroCouvertM, 0, 1);
    couvert->addWidget(edCouvertM, 0, 2);
    couvert->addWidget(titulo("Couvert fem.:"), 1, 0);
    couvert->addWidget(edNroCouvertF, 1, 1);
    couvert->addWidget(edCouvertF, 1, 2);
    couvert->addWidget(titulo("Pessoas:"), 2, 0);
    couvert->addWidget(edNroPessoas, 2, 1);
    direita->addLayout(couvert);

    auto* desconto = new QHBoxLayout;
    edDesconto = new TMoneyEdit(this);
    edDesconto->setObjectName("edDesconto");
    edDescontoPercent = new TMoneyEdit(this);
    edDescontoPercent->setObjectName("edDescontoPercent");
    desconto->addWidget(titulo("Desconto R$:"));
    desconto->addWidget(edDesconto);
    desconto->addWidget(titulo("%:"));
    desconto->addWidget(edDescontoPercent);
    direita->addLayout(desconto);

    auto* valor = new QHBoxLayout;
    edValor = new TMoneyEdit(this);
    edValor->setObjectName("edValor");
    {
        QFont f = edValor->font();
        f.setPointSize(f.pointSize() * 3 / 2);
        edValor->setFont(f);
    }
    edAutorizacao = new QLineEdit(this);
    edAutorizacao->setObjectName("edAutorizacao");
    edAutorizacao->setMaxLength(20);
    edAutorizacao->setPlaceholderText(QString::fromUtf8("Autorização"));
    valor->addWidget(titulo("Valor:"));
    valor->addWidget(edValor, 1);
    valor->addWidget(edAutorizacao);
    direita->addLayout(valor);

    auto* botoes = new QGridLayout;
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an
        // edit box could then click one of them. Turning it off leaves Enter to the focus handling
        // in keyPressEvent and TDAZaEnterTab.
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        return b;
    };
    btDinheiro = botao("btDinheiro", "Dinheiro");
    btDebito = botao("btDebito", "Débito");
    btCredito = botao("btCredito", "Crédito");
    btCheque = botao("btCheque", "Cheque");
    btFiado = botao("btFiado", "Fiado");
    btOutra = botao("btOutra", "Outra");
    pmCredito = new QMenu(this);
    pmCredito->setObjectName("pmCredito");
    pmDebito = new QMenu(this);
    pmDebito->setObjectName("pmDebito");
    pmOutra = new QMenu(this);
    pmOutra->setObjectName("pmOutra");
    // A button with a menu opens it when pressed, so these three have no clicked handler further
    // down. Their menus are passed to MontaBotoesPagamento, and a choice comes back through
    // AdicionaFormaMenu.
    btCredito->setMenu(pmCredito);
    btDebito->setMenu(pmDebito);
    btOutra->setMenu(pmOutra);
    botoes->addWidget(btDinheiro, 0, 0);
    botoes->addWidget(btDebito, 0, 1);
    botoes->addWidget(btCredito, 0, 2);
    botoes->addWidget(btCheque, 1, 0);
    botoes->addWidget(btFiado, 1, 1);
    botoes->addWidget(btOutra, 1, 2);
    direita->addLayout(botoes);

    gridPagamentos = new QTableWidget(0, 4, this);
    gridPagamentos->setObjectName("gridPagamentos");
    gridPagamentos->setHorizontalHeaderLabels({"Forma", "Valor", QString::fromUtf8("Autorização"), ""});
    gridPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPagamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridPagamentos->verticalHeader()->hide();
    gridPagamentos->setMinimumHeight(96);
    direita->addWidget(gridPagamentos);

    auto* cliente = new QHBoxLayout;
    btCliente = botao("btCliente", "Cliente");
    lblNomeCliente = new QLabel(this);
    lblNomeCliente->setObjectName("lblNomeCliente");
    edCPF = new QLineEdit(this);
    edCPF->setObjectName("edCPF");
    // Room for a CNPJ typed with its mask: 14 characters plus 4 separators. The mask is stripped
    // before the number is stored.
    edCPF->setMaxLength(18);
    edCPF->setPlaceholderText("CPF/CNPJ");
    cliente->addWidget(btCliente);
    cliente->addWidget(lblNomeCliente, 1);
    cliente->addWidget(edCPF);
    direita->addLayout(cliente);
    corpo->addLayout(direita, 1);
    // Touch mode: the numeric keypad beside the amounts types into the focused box.
    tecladoNumerico = new TTouchKeyboard(
        {{TTouchKey::Digit('7'), TTouchKey::Digit('8'), TTouchKey::Digit('9')},
         {TTouchKey::Digit('4'), TTouchKey::Digit('5'), TTouchKey::Digit('6')},
         {TTouchKey::Digit('1'), TTouchKey::Digit('2'), TTouchKey::Digit('3')},
         {TTouchKey::Digit('0'), TTouchKey::Char(",", Qt::Key_Comma, ","), TTouchKey::Named("<-", Qt::Key_Backspace)},
         {TTouchKey::Named("Enter", Qt::Key_Return, 3.0)}},
        this);
    tecladoNumerico->setObjectName("tecladoNumerico");
    // The keypad is created in both modes and merely hidden without touch, so keyPressEvent can
    // test its visibility without a null check.
    tecladoNumerico->setVisible(modo_touch);
    corpo->addWidget(tecladoNumerico);
    v->addLayout(corpo, 1);

    lblAguarde = new QLabel("Por favor aguarde...", this);
    lblAguarde->setObjectName("lblAguarde");
    lblAguarde->hide();
    v->addWidget(lblAguarde);
    // Stays hidden and out of the layout: it is a text buffer. AdicionaComprovante appends receipt
    // lines to it, GravaComprovantesTef reads them all at once and showEvent empties it.
    MemoCupomTEF = new QPlainTextEdit(this);
    MemoCupomTEF->setObjectName("MemoCupomTEF");
    MemoCupomTEF->hide();
    pAguardeTef = new TPainelAguardeTef(this);
    // Aliases of labels that belong to the panel; they must not be deleted or used after
    // pAguardeTef is gone.
    lMensagemOperador = pAguardeTef->lMensagemOperador;
    lMensagemCliente = pAguardeTef->lMensagemCliente;
    v->addWidget(pAguardeTef);

    auto* rodape = new QHBoxLayout;
    ckImprimirCupom = new QCheckBox("Imprimir cupom", this);
    ckImprimirCupom->setObjectName("ckImprimirCupom");
    btConfirma = botao("btConfirma", "Confirma");
    btCancelar = botao("btCancelar", "Cancelar");
    rodape->addWidget(ckImprimirCupom);
    rodape->addStretch(1);
    rodape->addWidget(btConfirma);
    rodape->addWidget(btCancelar);
    v->addLayout(rodape);
    new TDAZaEnterTab(this);

    // MostraValores sets this box from mesa_, which also emits toggled. Without the mostrando_
    // test the redraw would start another calculation from inside itself.
    connect(ckNaoCobrarTaxa, &QCheckBox::toggled, this, [this] {
        if (!mostrando_) RunGuarded([this] { ckNaoCobrarTaxaClick(); });
    });
    // The pointer to member lets one lambda serve both counts. A spin box reports each step, so
    // the totals follow while the user is still clicking the arrows, unlike the prices below,
    // which wait for the end of the edit.
    auto contagem = [this](QSpinBox* s, int DadosMesa::*campo) {
        connect(s, &QSpinBox::valueChanged, this, [this, campo](int n) {
            if (mostrando_) return;
            mesa_.*campo = n;
            RunGuarded([this] { CalculaValorPago(true); });
        });
    };
    contagem(edNroCouvertM, &DadosMesa::nro_couvert_m);
    contagem(edNroCouvertF, &DadosMesa::nro_couvert_f);
    // editingFinished comes on Enter or when the box loses focus, so a half-typed price is never
    // used in the totals. A negative price is stored as 0.
    auto preco = [this](TMoneyEdit* e, double DadosMesa::*campo) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, campo] {
            if (mostrando_) return;
            mesa_.*campo = std::max(0.0, e->Value());
            RunGuarded([this] { CalculaValorPago(true); });
        });
    };
    preco(edCouvertM, &DadosMesa::couvert_m);
    preco(edCouvertF, &DadosMesa::couvert_f);
    connect(edDescontoPercent, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edDescontoPercentExit(); }); });
    connect(edDesconto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edDescontoExit(); }); });
    // The number is stored without its mask, in upper case and cut to 14 characters, before it is
    // tested. It passes if it is valid as either a CPF or a CNPJ; a failure shows a message and
    // does not undo the store. An empty box is accepted silently, since the document is optional
    // here.
    connect(edCPF, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            const std::string texto = Trim(edCPF->text().toStdString());
            dados_.cpf_cliente = UpperCase(CNPJCPFSemMascara(texto)).substr(0, 14);
            if (!texto.empty() && !ValidaCPF(dados_.cpf_cliente) && !ValidaCNPJ(dados_.cpf_cliente))
                Atencao("CPF/CNPJ inválido");
        });
    });
    connect(ckImprimirCupom, &QCheckBox::toggled, this, [this](bool b) { dados_.imprimir_cupom = b; });
    connect(btDinheiro, &QPushButton::clicked, this, [this] { RunGuarded([this] { btDinheiroClick(); }); });
    connect(btCheque, &QPushButton::clicked, this, [this] { RunGuarded([this] { btChequeClick(); }); });
    connect(btFiado, &QPushButton::clicked, this, [this] { RunGuarded([this] { btFiadoClick(); }); });
    connect(btCliente, &QPushButton::clicked, this, [this] { RunGuarded([this] { Alterar1Click(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// Fills the item grid straight from the database, in item order and leaving out the four
// situations listed in the query. The rows are cleared first, so RecarregaVenda can call it again
// without doubling the list. The grid is for display: totals come from CalculaMesa, not from these
// cells.
void TfrmControleMesaFechamento::AbreItens() {
    TQuery q;
    AbreSQL(q,
            "select m.mat_003, i.ite_002, i.ite_003, i.ite_005 from vendaitem i join materiais m on m.mat_001 = i.mat_001"
            " and m.emp_001 = i.emp_001 where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 not in (0, 1, 2, 3)"
            " order by i.ite_001",
            {ProjetoAtual().iEmp, dados_.id_venda});
    gridItens->setRowCount(0);
    for (q.First(); !q.Eof(); q.Next()) {
        const int r = gridItens->rowCount();
        gridItens->insertRow(r);
        gridItens->setItem(r, 0, new QTableWidgetItem(Q(q.FieldByName("mat_003").AsString())));
        // The decimals in this mask are optional, so a quantity of 2 shows none and 0.355 shows
        // three, which suits both unit and weighed items.
        gridItens->setItem(r, 1, new QTableWidgetItem(Q(FormatFloat("0.###", q.FieldByName("ite_002").AsFloat()))));
        gridItens->setItem(r, 2, new QTableWidgetItem(Q(Dinheiro(q.FieldByName("ite_003").AsFloat()))));
        gridItens->setItem(r, 3, new QTableWidgetItem(Q(Dinheiro(q.FieldByName("ite_005").AsFloat()))));
    }
}

// ---- Computation ----

void TfrmControleMesaFechamento::CalculaValorPago(bool flag_outros) {
    CalculaMesa(dados_, mesa_);
    if (dados_.valor_restante > 0) {
        MontaBotoes();
    } else {
        // With nothing left to pay, no further line can be started from the buttons. Deleting a
        // line brings the calculation back here, and a positive remainder restores them through
        // MontaBotoes.
        HabilitaControles({btOutra, btDinheiro, btDebito, btCredito, btCheque, btFiado}, false);
    }
    // An authorisation belongs to a single payment line and must not be carried over to the next
    // one.
    edAutorizacao->clear();
    MostraValores();
    // MostraValores has already lowered the flag when it returned, so it is raised again around
    // this last assignment.
    mostrando_ = true;
    edValor->SetValue(dados_.valor_restante);
    mostrando_ = false;
    // The text is selected so that typing a partial amount replaces the suggestion instead of
    // adding digits to it.
    if (!flag_outros && isVisible()) {
        edValor->setFocus();
        edValor->selectAll();
    }
}

// Hands the buttons and menus to the shared builder together with a callback. A menu choice
// returns as the payment form's id, a name prefix and the caption, and AdicionaFormaMenu turns
// these into a payment line.
void TfrmControleMesaFechamento::MontaBotoes() {
    MontaBotoesPagamento(this, {btDinheiro, btCheque, btFiado, btCredito, btDebito, btOutra, pmCredito, pmDebito, pmOutra},
                         botoes_, false, [this](int id, const char* inicio, const std::string& legenda) {
                             RunGuarded([&] { AdicionaFormaMenu(id, inicio, legenda); });
                         });
}

// Copies the state to the widgets and computes nothing, so it is enough by itself when no amount
// has changed, as after choosing a customer. mostrando_ is up for the whole copy and ends false
// whatever it was before; a caller that needs it afterwards has to set it again.
void TfrmControleMesaFechamento::MostraValores() {
    mostrando_ = true;
    const DadosFechamento& d = dados_;
    const DadosMesa& m = mesa_;
    lblDescricaoMesa->setText(Q(m.descricao_mesa));
    lblValorVenda->setText(Q(Dinheiro(m.valor_venda)));
    lblTaxaServico->setText(Q(Dinheiro(m.valor_tx)));
    lblTotalCouvert->setText(Q(Dinheiro(m.total_couvert)));
    lblValorTotal->setText(Q(Dinheiro(d.valor_total_venda)));
    lblTotalPago->setText(Q(Dinheiro(d.total_pago)));
    lblTotalAntecipado->setText(Q(Dinheiro(m.total_pago_antecipado)));
    lblValorRestante->setText(Q(Dinheiro3(d.valor_restante)));
    lblTroco->setText(Q(Dinheiro3(d.valor_troco)));
    lblValorPessoa->setText(Q(Dinheiro(m.restante_pessoa)));
    lblValorPessoaTotal->setText(Q(Dinheiro(m.valor_pessoa_total)));
    lblNomeCliente->setText(Q(d.nome_cliente));
    ckNaoCobrarTaxa->setChecked(m.nao_cobrar_taxa);
    ckNaoCobrarTaxa->setEnabled(m.b_taxa_adicional);
    edNroCouvertM->setValue(m.nro_couvert_m);
    edNroCouvertF->setValue(m.nro_couvert_f);
    edNroPessoas->setValue(m.nro_pessoas);
    edCouvertM->SetValue(m.couvert_m);
    edCouvertF->SetValue(m.couvert_f);
    // The box is rewritten only when it differs at two decimals, so the text and cursor are not
    // disturbed for nothing. With a stored percentage of 3.3333 and 3.33 in its box, the
    // difference of 0.0033 rounds to 0 and the text stays. An empty box is filled even when the
    // value is 0.
    if (RoundHalfEven(edDesconto->Value() - d.desconto, 2) != 0 || edDesconto->text().isEmpty())
        edDesconto->SetValue(d.desconto);
    if (RoundHalfEven(edDescontoPercent->Value() - m.desconto_percent, 2) != 0 || edDescontoPercent->text().isEmpty())
        edDescontoPercent->SetValue(m.desconto_percent);
    // While the user is typing here the text is left alone. Once the focus has moved on, a masked
    // number is replaced by its stored form without the mask.
    if (edCPF->text().toStdString() != d.cpf_cliente && !edCPF->hasFocus()) edCPF->setText(Q(d.cpf_cliente));
    MostraParcelas();
    mostrando_ = false;
}

void TfrmControleMesaFechamento::MostraParcelas() {
    // An advance payment cannot be deleted.
    MostraGradeParcelas(this, gridPagamentos, dados_.pagamentos, true,
                        [this](int r) { RunGuarded([this, r] { ExcluiParcela(r); }); });
}

void TfrmControleMesaFechamento::ckNaoCobrarTaxaClick() {
    mesa_.nao_cobrar_taxa = ckNaoCobrarTaxa->isChecked();
    CalculaValorPago(true);
}

// Turns a percentage into an amount. The base is the sale plus service and couvert, before any
// discount, as left by the last calculation: 10 on a base of 200.00 gives 20.00, rounded to cents.
// The cap adds the current discount back to the total, for the same reason as in edDescontoExit.
void TfrmControleMesaFechamento::edDescontoPercentExit() {
    mesa_.desconto_percent = std::max(0.0, edDescontoPercent->Value());
    const double base = mesa_.valor_venda + mesa_.valor_tx + mesa_.total_couvert;
    dados_.desconto = std::min(RoundHalfEven(base * mesa_.desconto_percent / 100, 2), dados_.valor_total_venda + dados_.desconto);
    CalculaValorPago(true);
}

void TfrmControleMesaFechamento::edDescontoExit() {
    // The discount never exceeds what is to be paid.
    const double limite = dados_.valor_total_venda + dados_.desconto;
    dados_.desconto = std::min(std::max(0.0, edDesconto->Value()), limite);
    const double base = mesa_.valor_venda + mesa_.valor_tx + mesa_.total_couvert;
    // The percentage is kept unrounded, so 10.00 on 300.00 is stored as 3.333..., and
    // MostraValores compares it at two decimals. A base of zero gives 0 instead of a division by
    // zero.
    mesa_.desconto_percent = base > 0 ? dados_.desconto / base * 100 : 0;
    CalculaValorPago(true);
}

// ---- Payment lines ----

bool TfrmControleMesaFechamento::insereParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                                               const std::string& nro_autorizacao, bool flag_dinheiro,
                                               bool flag_antecipado, bool flag_fiado, const std::string& cod_bandeira,
                                               const std::string& desc_bandeira, int sfi_codigo, bool flag_tef,
                                               bool flag_pos) {
    // InsereParcela, the free function that differs from this method by one capital, decides
    // whether the line is accepted. On refusal nothing is recalculated, so the typed amount and
    // authorisation stay for correction. On success the recalculation clears the authorisation and
    // offers the new remainder.
    if (!InsereParcela(dados_.pagamentos,
                       NovaParcela(id_formapgto, desc_formapgto, valor, nro_autorizacao, flag_dinheiro, flag_antecipado,
                                   flag_fiado, cod_bandeira, desc_bandeira, sfi_codigo, flag_tef, flag_pos),
                       ProjetoAtual().iEmp)) {
        if (isVisible()) edValor->setFocus();
        return false;
    }
    CalculaValorPago(false);
    return true;
}

// Path for the plain buttons: the amount and authorisation come from the edit boxes, with no card
// brand and neither the TEF nor the POS flag. PostaEdicao goes first because a successful
// insertion ends in MostraValores, which can rewrite edCPF from dados_.
bool TfrmControleMesaFechamento::AdicionaPagamento(int id_formapgto, const std::string& nome, bool dinheiro, bool fiado) {
    PostaEdicao();
    const int sfi = SfiCodigoForma(id_formapgto, ProjetoAtual().iEmp);
    return insereParcela(id_formapgto, nome, edValor->Value(), Trim(edAutorizacao->text().toStdString()), dinheiro, false,
                         fiado, "", "", sfi, false, false);
}

// An id of 0 in botoes_ means there is no payment form behind the button, and the click then does
// nothing. The cheque and credit-account buttons follow the same rule.
void TfrmControleMesaFechamento::btDinheiroClick() {
    if (botoes_.dinheiro) AdicionaPagamento(botoes_.dinheiro, "Dinheiro", true, false);
}
void TfrmControleMesaFechamento::btChequeClick() {
    if (botoes_.cheque) AdicionaPagamento(botoes_.cheque, "Cheque", false, false);
}
void TfrmControleMesaFechamento::btFiadoClick() {
    if (botoes_.fiado) AdicionaPagamento(botoes_.fiado, "Fiado", false, true);
}

// Path for the menus, where the chosen form's own settings decide what is required. The checks run
// before insereParcela, so each early return leaves the payments and the typed values as they
// were. A null tipo_integracao is read as 2 and so skips the requirements of type 1.
void TfrmControleMesaFechamento::AdicionaFormaMenu(int id, const std::string& inicio, const std::string& legenda) {
    PostaEdicao();
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    if (id <= 0 || !AbreSQL(q,
                            "select coalesce(sfi_codigo, 0) as sfi_codigo, coalesce(tipo_integracao, 2) as tipo_integracao,"
                            " coalesce(trim(cnpjcred), '') as cnpjcred, b_tef = 'T' as b_tef, b_pos, b_fiado"
                            " from formapgto where for_001=:f and emp_001=:e",
                            {id, emp}))
        return;
    const bool tef = q.FieldByName("b_tef").AsBoolean(), pos = q.FieldByName("b_pos").AsBoolean();
    const std::string autorizacao = Trim(edAutorizacao->text().toStdString());
    // A card line through the manager needs one on this workstation.
    if (tef && !PagamentoCartaoAtual()) {
        Atencao("Pagamento com cartão (TEF) não disponível nesta estação!");
        return;
    }
    // Menu captions may carry & as a shortcut mark, which must not reach the line's name: "Crédito
    // " with "&Loja" becomes "Crédito Loja".
    std::string nome = Trim(inicio + StringReplaceAll(legenda, "&", ""));
    BandeiraCartaoPOS bandeira;
    if (q.FieldByName("tipo_integracao").AsInteger() == 1) {
        // A TEF line may go on without a typed authorisation; other lines of this type need one.
        // The acquirer's CNPJ below is required of both.
        if (!tef && autorizacao.empty()) {
            Atencao("Informe a Autorização de Operação!");
            if (isVisible()) edAutorizacao->setFocus();
            return;
        }
        if (q.FieldByName("cnpjcred").AsString().empty()) {
            Atencao("CNPJ Credenciadora Cartão não cadastrado.\nVerifique o cadastro da forma de pagamento!");
            return;
        }
        // For a POS line the brand is asked here, and its description takes the place of the menu
        // caption in the name. Cancelling the question adds no line. In the other cases bandeira
        // keeps its default contents.
        if (pos) {
            if (!PerguntaBandeiraCartao(false, bandeira)) return;
            nome = Trim(inicio) + " " + bandeira.descbandeira;
        }
    }
    insereParcela(id, nome, edValor->Value(), autorizacao, false, false, q.FieldByName("b_fiado").AsBoolean(),
                  bandeira.codbandeira, bandeira.descbandeira, q.FieldByName("sfi_codigo").AsInteger(), tef, pos);
}

void TfrmControleMesaFechamento::ExcluiParcela(int linha) {
    // Tested before the cast, since -1 converted to size_t would become a huge index.
    if (linha < 0) return;
    // The full qualification is needed because inside the class the plain name finds this method.
    // The totals are recalculated only if a line was really removed.
    if (::vantre::ExcluiParcela(dados_.pagamentos, size_t(linha))) CalculaValorPago(false);
}

// ---- Customer ----

void TfrmControleMesaFechamento::Alterar1Click() {
    // Sorted by name, with the screen's touch flag.
    const int cliente = EscolheClienteFechamento(this, modo_touch, "cli_002");
    // Zero or less means no choice was made, and the current customer is kept.
    if (cliente <= 0) return;
    dados_.cli_001 = cliente;
    CarregaNomeCliente();
    // The customer plays no part in the amounts edited here, so a redraw is enough. A full
    // recalculation would also clear the authorisation and reset the amount being typed.
    MostraValores();
}

// The name is cleared first, so that with no customer, or with one that is not found, the previous
// customer's name does not stay on the screen.
void TfrmControleMesaFechamento::CarregaNomeCliente() {
    dados_.nome_cliente.clear();
    if (dados_.cli_001 > 0)
        BuscaValorString(dados_.nome_cliente, "select cli_002 from clientes where cli_001=:cli and emp_001=:emp",
                         {dados_.cli_001, ProjetoAtual().iEmp}, "", false);
}

// Lets the user pick from the users in situation 4 that have the waiter function. It returns false
// when the search is closed without a choice, and id_usuario is then left untouched.
bool TfrmControleMesaFechamento::EscolheGarcom(int& id_usuario) {
    TfrmBuscaRegistro busca(this, " select usu_001, usu_002 from usuarios ", {1}, {"Garçom"}, 0, 1,
                            " sit_001=4 and b_funcao_garcom", 600, 550, modo_touch);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return false;
    id_usuario = busca.valor_retorno.AsInteger();
    return true;
}

// ---- The closing ----

void TfrmControleMesaFechamento::btConfirmaClick() { TEncerraVendaMesa(*this).Executa(); }

// Brings into dados_ the two fields that might not have been posted by their own signals, using
// the same treatment of the document number as the edCPF handler but without the validity message.
// A masked CNPJ of 18 characters comes down to 14.
void TfrmControleMesaFechamento::PostaEdicao() {
    dados_.imprimir_cupom = ckImprimirCupom->isChecked();
    dados_.cpf_cliente = UpperCase(CNPJCPFSemMascara(Trim(edCPF->text().toStdString()))).substr(0, 14);
}

// Enabling the button again also redraws the screen, so changes made to dados_ while it was
// disabled become visible.
void TfrmControleMesaFechamento::HabilitaConfirma(bool habilitado) {
    btConfirma->setEnabled(habilitado);
    if (habilitado) MostraValores();
}

void TfrmControleMesaFechamento::FocaValorPagamento(int) {
    if (isVisible()) edValor->setFocus();
}

bool TfrmControleMesaFechamento::ChamaFiscal(std::string& forma_selecionada) {
    return PerguntaDocumentoFiscal(this, forma_selecionada);
}

// ProcessMessages lets the label be painted before the caller goes on with work that keeps the
// event loop busy. Other pending events may run at that moment too.
void TfrmControleMesaFechamento::MostraAguarde(bool mostra) {
    lblAguarde->setVisible(mostra);
    ProcessMessages();
}

// Reads the sale again by the ids already in dados_, ignoring the argument, and refills the item
// grid. It does not recalculate, so the totals on the screen follow at the next CalculaValorPago.
void TfrmControleMesaFechamento::RecarregaVenda(const LeituraVenda&) {
    CarregaVendaMesa(dados_.id_venda, dados_.id_caixa, dados_, mesa_);
    AbreItens();
}

void TfrmControleMesaFechamento::Fecha() {
    // Set before accept, because that hides the dialog and ends its modal loop, after which the
    // caller may read Tag.
    Tag = 1;
    accept();
}

void TfrmControleMesaFechamento::ImprimeCupom(int numero_vias) {
    ImprimeCupomMesa(dados_, mesa_, numero_vias);
}

void TfrmControleMesaFechamento::ImprimePainelSenha() { ImprimePainelSenhaMesa(dados_, mesa_); }

void TfrmControleMesaFechamento::GravaComprovantesTef() {
    GravaComprovantesTefFechamento(MemoCupomTEF->toPlainText().toStdString(), mesa_.impressora_modo_pos,
                                   mesa_.sCamImpCaixa);
}

void TfrmControleMesaFechamento::EmiteCFeUltimaVenda() { TAcoesMesa::EmiteSAT(); }

// ---- TelaTef ----

void TfrmControleMesaFechamento::AdicionaComprovante(int, const std::vector<std::string>& linhas) {
    // Lines are appended, so the receipts of several card payments accumulate in order. The first
    // argument is not used to separate them.
    for (const std::string& l : linhas) MemoCupomTEF->appendPlainText(Q(l));
}
void TfrmControleMesaFechamento::MostraMensagem(bool operador, const std::string& mensagem) {
    pAguardeTef->MostraMensagem(operador, mensagem);
}
std::string TfrmControleMesaFechamento::MensagemOperador() const { return pAguardeTef->MensagemOperador(); }
void TfrmControleMesaFechamento::MostraAguardeTef(bool mostra) { pAguardeTef->Mostra(mostra); }
void TfrmControleMesaFechamento::HabilitaTelaTef(bool habilitada) { pAguardeTef->HabilitaTela(habilitada); }

// ---- Keys ----

void TfrmControleMesaFechamento::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // From here until hideEvent the dialog is the registered TEF screen for tables, so card
    // messages and receipts can reach it.
    RegistraTelaTef(TOrdemTelaTef::otMesa, this);
    RunGuarded([this] {
        MemoCupomTEF->clear();
        // The dialog now counts as visible, so this second calculation can put the focus on
        // edValor, which the constructor's could not.
        CalculaValorPago(false);
    });
}

void TfrmControleMesaFechamento::hideEvent(QHideEvent* event) {
    // Counterpart of the registration in showEvent. It covers both ways of closing, since accept
    // and reject each hide the dialog.
    RemoveTelaTef(this);
    QDialog::hideEvent(event);
}

void TfrmControleMesaFechamento::keyPressEvent(QKeyEvent* event) {
    // The order of the Esc tests matters: the first press hides the keypad, a later one may
    // interrupt a card wait, and only with neither visible does the key reach QDialog, which
    // rejects.
    if (event->key() == Qt::Key_Escape && tecladoNumerico->isVisible()) {
        tecladoNumerico->hide();
        return;
    }
    if (event->key() == Qt::Key_Escape && pAguardeTef->isVisible()) {
        // Waiting for the manager: Esc never closes the screen, it may stop the wait.
        RunGuarded([this] { pAguardeTef->InterrompeEspera(); });
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The key is consumed even when the sale's settings use no drawer, so it goes no further.
    if (ctrl && event->key() == Qt::Key_G) {
        RunGuarded([this] {
            if (dados_.utiliza_gaveta) AbrirGaveta(false);
        });
        return;
    }
    if (ctrl && (event->key() == Qt::Key_S || event->key() == Qt::Key_N)) {
        RunGuarded([this] { EmiteCFeUltimaVenda(); });
        return;
    }
    // Enter in the amount box only moves the focus and adds no payment: to the cash button while
    // something is left to pay, otherwise to the confirm button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && edValor->hasFocus()) {
        (dados_.valor_restante > 0 ? static_cast<QWidget*>(btDinheiro) : btConfirma)->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Cancel, Esc and the window's close button all end up here, so each of them reports 0. Tag is set
// first, because the base call ends the modal loop.
void TfrmControleMesaFechamento::reject() {
    Tag = 0;
    QDialog::reject();
}

}  // namespace vantre
