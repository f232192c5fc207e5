/*
 * Closes a sale: shows its totals, takes a discount or surcharge and up to three payments, and
 * works out what remains and the change. dados_ is the shared state; the edit handlers write into
 * it, CalculaValorPago recomputes it, and MostraValores copies it to the controls and to cdsVenda,
 * the row the receipts are printed from. Two flags steer this: mostrando_ mutes the handlers while
 * code fills the controls, and calculo_permitido_ freezes the discount and the total. Opening has
 * a fixed order, sale, payment forms, options, because the options depend on the sale's type.
 * Confirming hands the screen to TEncerraVenda, which works through the functions in the second
 * half.
 */
#include "sales/uPDVFechamento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "sales/PainelAguardeTef.h"
#include "sales/uChamaFiscal.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/uImpressaoCupom.h"
#include "ui/DAZaEnterTab.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }

// The consumer's CPF or CNPJ as the sale stores it: its digits and letters without the mask, the
// letters of an alphanumeric CNPJ in upper case.
std::string DocumentoConsumidor(const std::string& texto) { return UpperCase(CNPJCPFSemMascara(texto)).substr(0, 14); }

// Amounts, discounts and surcharges are never negative: a negative amount would lower what the
// closing counts as paid while the slot records nothing, and a negative surcharge would be a
// discount that bypasses the discount permission.
double ValorPositivo(const TMoneyEdit* e) { return std::max(0.0, e->Value()); }
// The pattern accepts digits and dots, then optionally a comma with at most two decimals:
// "1.234,56" can be typed, "-5" and "1,234" cannot. A validator limits typing but not values set
// by code, so ValorPositivo still clamps what is read. The edit is the validator's parent and
// deletes it.
void SemNegativo(TMoneyEdit* e) {
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9.]*(,[0-9]{0,2})?$"), e));
}

// The order is binding: the position in this list is converted straight into TipoDescontoAcrescimo
// by TipoDesconto, so a new entry or a swap has to be made in both places.
const char* const kTiposDesconto[] = {"Desconto - %", "Desconto - R$", "Acréscimo - %", "Acréscimo - R$"};

// The sale with its active lines' discounts; a sale without an active line gives no row. A closed
// sale opens too (the reprint). The lines' total comes from what the closing compares.
constexpr const char* kSqlVenda =
    "select v.ven_001 as id_venda, v.ven_029 as nro_venda, v.ven_024 as tipo_venda, coalesce(v.cli_001, 0) as cli_001,"
    " c.cli_002 as nome_cliente, v.cpf_cliente, u.usu_002 as nome_vendedor, coalesce(v.ven_007, 0) as desconto,"
    " coalesce(v.ven_008, 0) as acrescimo, coalesce(v.numero_cupom, 0) as numero_cupom, v.ven_004 as data_abertura,"
    " v.ven_027 as obs_mesa, v.ven_025 as id_mesa, v.ven_026 as nro_comanda, coalesce(v.nro_pessoas, 0) as nro_pessoas,"
    " v.b_taxa_entrega, i.valor_desconto_itens"
    " from venda v"
    " join (select sum(desconto) as valor_desconto_itens, count(*) as nro_itens"
    "       from vendaitem where emp_001 = :emp and ven_001 = :id and sit_001 = 4) i on i.nro_itens > 0"
    " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " left join usuarios u on u.usu_001 = v.id_vendedor"
    " where v.ven_001 = :id2 and v.emp_001 = :emp2";

// The active payment forms of the company that are not the credit of a return, by id, with what
// the slots tell apart (the closing reads the rest of a chosen form itself).
constexpr const char* kSqlFormas =
    "select for_001, for_002, coalesce(sfi_codigo, 0) as sfi_codigo, coalesce(tipo_integracao, 0) as tipo_integracao"
    " from formapgto where emp_001 = :emp and sit_001 = 4 and not b_devolucao order by for_001";

}  // namespace

// Loads everything before the window is shown, and aborts with a message when the user has no open
// shift or the sale has no active lines, so the caller gets no screen in those cases. The controls
// are built first because the later steps write into them.
TfrmPDVFechamento::TfrmPDVFechamento(QWidget* owner, int id_venda, bool modo_devolucao, double valor_dev)
    : QDialog(owner), modo_devolucao_pdv(modo_devolucao), valor_devolucao(valor_dev) {
    setObjectName("frmPDVFechamento");
    setProperty("classe", "TfrmPDVFechamento");
    setWindowTitle("Venda - Fechamento");
    dados_.id_venda = id_venda;
    MontaTela();

    // 1. The print mode and the user's open shift.
    impressora_modo_pos = LerOpcaoXML("CXMODOIMPCAIXA", ArquivoConfiguracao(), 0) == 1;
    // Reloads the user's shift before iIDCaixa is read below, so that a shift opened or closed
    // meanwhile is taken into account. Without a main menu the value already held is used.
    if (TfrmMenu* m = frmMenu()) m->carregaCaixaUsuario();
    const Projeto& p = ProjetoAtual();
    if (p.iIDCaixa == 0) {
        MessageBox("Não existe caixa aberto para o usuário " + p.sUsuario + "!", "Atenção", DialogIcon::Information);
        Abort();
    }
    dados_.id_caixa = p.iIDCaixa;
    // 2, 3. The sale; the first amount box shows what is to be paid.
    AbreVenda();
    // 4, 5, 7. The form lists and the empty payment list; slot 1 on its first form.
    AbreFormas();
    // 6. A sale with a discount or a surcharge shows it in the box.
    if (dados_.desconto > 0) {
        // The sale stores its discount as an amount, so the box must be put on the R$ entry: a
        // stored 5.00 read under the percent entry would become 5% of the lines. The box holds a
        // single value, so a discount takes precedence over a surcharge.
        cbDescontoAcrescimo->setCurrentIndex(int(TipoDescontoAcrescimo::DescontoReais));
        desconto_acrescimo_ = dados_.desconto;
    } else if (dados_.acrescimo > 0) {
        cbDescontoAcrescimo->setCurrentIndex(int(TipoDescontoAcrescimo::AcrescimoReais));
        desconto_acrescimo_ = dados_.acrescimo;
    }
    // 8.
    LeOpcoes();
    // Needs emite_fiscal, which LeOpcoes has just set. An empty text means there is nothing to
    // warn about, and the label stays hidden.
    const std::string aviso = AvisoSemCupomECF(ProjetoAtual().iEmp, dados_.emite_fiscal);
    lbAvisoFiscal->setText(QString::fromStdString(aviso));
    lbAvisoFiscal->setVisible(!aviso.empty());
    // Set once the stored discount and the options are in place. While it is false Computa returns
    // at once, so a half-loaded screen cannot overwrite the sale's total.
    calculo_permitido_ = true;
    MostraValores();
}

// hideEvent withdraws the screen too, but when the base class hides the window during destruction
// the override here no longer runs. Without this call the registration could outlive the object.
TfrmPDVFechamento::~TfrmPDVFechamento() { RemoveTelaTef(this); }

// Creates the controls, then the tab order, then the connections, and last the two receipt
// datasets. The arrays are indexed from 0 while the functions take slots 1 to 3, so the loops pass
// i + 1 to the slot functions.
void TfrmPDVFechamento::MontaTela() {
    auto rotulo = [this](const char* nome, const QString& texto = {}) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(nome);
        return l;
    };
    auto* v = new QVBoxLayout(this);
    auto* totais = new QGridLayout;
    lblTotalItens = rotulo("lblTotalItens");
    lblValorTotal = rotulo("lblValorTotal");
    lblTotalPago = rotulo("lblTotalPago");
    lblValorRestante = rotulo("lblValorRestante");
    lblTroco = rotulo("lblTroco");
    lblNumeroCupom = rotulo("lblNumeroCupom");
    int linha = 0;
    const std::initializer_list<std::pair<const char*, QLabel*>> campos = {
        {"Total dos itens", lblTotalItens}, {"Total da venda", lblValorTotal}, {"Total pago", lblTotalPago},
        {"Restante", lblValorRestante},     {"Troco", lblTroco},               {"Cupom", lblNumeroCupom}};
    for (auto [texto, l] : campos) {
        totais->addWidget(new QLabel(QString::fromUtf8(texto), this), linha, 0);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totais->addWidget(l, linha++, 1);
    }
    // What is to be paid, what remains and the change read from afar.
    for (QLabel* l : {lblValorTotal, lblValorRestante, lblTroco}) {
        QFont f = l->font();
        f.setPointSize(f.pointSize() * 3 / 2);
        f.setBold(true);
        l->setFont(f);
    }
    v->addLayout(totais);

    auto* desconto = new QHBoxLayout;
    cbDescontoAcrescimo = new QComboBox(this);
    cbDescontoAcrescimo->setObjectName("cbDescontoAcrescimo");
    for (const char* t : kTiposDesconto) cbDescontoAcrescimo->addItem(QString::fromUtf8(t));
    edDescontoAcrescimo = new TMoneyEdit(this);
    edDescontoAcrescimo->setObjectName("edDescontoAcrescimo");
    SemNegativo(edDescontoAcrescimo);
    desconto->addWidget(cbDescontoAcrescimo);
    desconto->addWidget(edDescontoAcrescimo);
    v->addLayout(desconto);

    auto* grade = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        cbFormaPag[size_t(i)] = new QComboBox(this);
        cbFormaPag[size_t(i)]->setObjectName(Q("cbFormaPag" + n));
        edValorPag[size_t(i)] = new TMoneyEdit(this);
        edValorPag[size_t(i)]->setObjectName(Q("edValorPag" + n));
        SemNegativo(edValorPag[size_t(i)]);
        lblAutorizacao[size_t(i)] = rotulo(("lblAutorizacao" + n).c_str(), Q("Aut. Operação " + n));
        edAutorizacao[size_t(i)] = new QLineEdit(this);
        edAutorizacao[size_t(i)]->setObjectName(Q("edAutorizacao" + n));
        edAutorizacao[size_t(i)]->setMaxLength(20);
        MemoCupomTEF[size_t(i)] = new QPlainTextEdit(this);
        MemoCupomTEF[size_t(i)]->setObjectName(Q("MemoCupomTEF" + n));
        MemoCupomTEF[size_t(i)]->hide();
        grade->addWidget(new QLabel(Q("Forma " + n), this), i, 0);
        grade->addWidget(cbFormaPag[size_t(i)], i, 1);
        grade->addWidget(edValorPag[size_t(i)], i, 2);
        grade->addWidget(lblAutorizacao[size_t(i)], i, 3);
        grade->addWidget(edAutorizacao[size_t(i)], i, 4);
        // The authorisation controls start hidden; AtualizaAutorizacao shows them when the form
        // chosen in the slot calls for them.
        lblAutorizacao[size_t(i)]->hide();
        edAutorizacao[size_t(i)]->hide();
        // An authorisation box that appears beside a card form takes room of its own: the amount
        // keeps its width.
        cbFormaPag[size_t(i)]->setMinimumWidth(180);
        edValorPag[size_t(i)]->setMinimumWidth(120);
        edAutorizacao[size_t(i)]->setMinimumWidth(140);
    }
    grade->setColumnStretch(1, 2);
    grade->setColumnStretch(2, 1);
    grade->setColumnStretch(4, 1);
    v->addLayout(grade);

    auto* cliente = new QHBoxLayout;
    btCliente = new QPushButton("Cliente", this);
    btCliente->setObjectName("btCliente");
    lblNomeCliente = rotulo("lblNomeCliente");
    edCPF = new QLineEdit(this);
    edCPF->setObjectName("edCPF");
    edCPF->setMaxLength(18);
    edCPF->setPlaceholderText("CPF/CNPJ");
    cliente->addWidget(btCliente);
    cliente->addWidget(lblNomeCliente, 1);
    cliente->addWidget(edCPF);
    v->addLayout(cliente);
    pmCliente = new QMenu(this);
    pmCliente->setObjectName("pmCliente");
    QAction* alterar = pmCliente->addAction("Alterar");
    alterar->setObjectName("Alterar1");
    QAction* remover = pmCliente->addAction("Remover");
    remover->setObjectName("Remover1");

    lblAguarde = rotulo("lblAguarde", "Por favor aguarde...");
    lblAguarde->hide();
    v->addWidget(lblAguarde);
    MemoCupomTEFTodos = new QPlainTextEdit(this);
    MemoCupomTEFTodos->setObjectName("MemoCupomTEF");
    MemoCupomTEFTodos->hide();
    pAguardeTef = new TPainelAguardeTef(this);
    lMensagemOperador = pAguardeTef->lMensagemOperador;
    lMensagemCliente = pAguardeTef->lMensagemCliente;
    v->addWidget(pAguardeTef);

    lbAvisoFiscal = new QLabel(this);
    lbAvisoFiscal->setObjectName("lbAvisoFiscal");
    lbAvisoFiscal->setWordWrap(true);
    lbAvisoFiscal->setStyleSheet("color: #A05000;");
    lbAvisoFiscal->hide();
    v->addWidget(lbAvisoFiscal);

    auto* botoes = new QHBoxLayout;
    ckImprimirCupom = new QCheckBox("Imprimir cupom", this);
    ckImprimirCupom->setObjectName("ckImprimirCupom");
    btConfirma = new QPushButton("Confirma", this);
    btConfirma->setObjectName("btConfirma");
    btConfirma->setAutoDefault(false);
    btCancelar = new QPushButton("Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    btCancelar->setAutoDefault(false);
    botoes->addWidget(ckImprimirCupom);
    botoes->addStretch(1);
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    v->addLayout(botoes);

    // Tab order: the discount, then each slot's form, amount and authorisation, the customer.
    QWidget* ordem[] = {cbDescontoAcrescimo, edDescontoAcrescimo, cbFormaPag[0], edValorPag[0], edAutorizacao[0],
                        cbFormaPag[1], edValorPag[1], edAutorizacao[1], cbFormaPag[2], edValorPag[2],
                        edAutorizacao[2], edCPF, btCliente, ckImprimirCupom, btConfirma, btCancelar};
    // Qt builds the chain from pairs, so they must be linked from first to last; a control
    // inserted in the list above needs no other change here.
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);
    new TDAZaEnterTab(this);

    for (int i = 0; i < 3; ++i) {
        const int slot = i + 1;
        // Changes made by code under mostrando_ are skipped, otherwise filling the list or
        // selecting an entry would run SelecionaForma a second time.
        connect(cbFormaPag[size_t(i)], &QComboBox::currentIndexChanged, this, [this, slot](int indice) {
            if (!mostrando_) RunGuarded([&] { SelecionaForma(slot, indice); });
        });
        // Keeps the slot's amount current while it is being typed, but the totals wait for
        // editingFinished. Muted during MostraValores, so that what is displayed is not read back
        // as an entry.
        connect(edValorPag[size_t(i)], &QLineEdit::textChanged, this, [this, i] {
            if (!mostrando_) dados_.pagamentos[size_t(i)].valor = ValorPositivo(edValorPag[size_t(i)]);
        });
        connect(edValorPag[size_t(i)], &QLineEdit::editingFinished, this,
                [this, slot] { RunGuarded([&] { ValorPagamentoExit(slot); }); });
        // Needs no mostrando_ test: MostraValores sets this box to the text the slot already
        // holds, so the handler writes back the same value.
        connect(edAutorizacao[size_t(i)], &QLineEdit::textChanged, this,
                [this, i](const QString& t) { dados_.pagamentos[size_t(i)].autorizacao = t.toStdString(); });
        cbFormaPag[size_t(i)]->installEventFilter(this);
        edValorPag[size_t(i)]->installEventFilter(this);
    }
    // Changing the type reinterprets the value in the box, 10 as 10% or as R$ 10.00, so the totals
    // are recomputed at once instead of on leaving a field.
    connect(cbDescontoAcrescimo, &QComboBox::currentIndexChanged, this, [this] {
        if (!mostrando_ && calculo_permitido_) RunGuarded([this] { CalculaValorPago(); });
    });
    connect(edDescontoAcrescimo, &QLineEdit::textChanged, this, [this] {
        if (!mostrando_) desconto_acrescimo_ = ValorPositivo(edDescontoAcrescimo);
    });
    connect(edDescontoAcrescimo, &QLineEdit::editingFinished, this, [this] {
        if (calculo_permitido_) RunGuarded([this] { CalculaValorPago(); });
    });
    connect(edCPF, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!mostrando_) dados_.cpf_cliente = DocumentoConsumidor(t.toStdString());
    });
    connect(edCPF, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCPFExit(); }); });
    connect(ckImprimirCupom, &QCheckBox::toggled, this, [this](bool b) { dados_.imprimir_cupom = b; });
    connect(btCliente, &QPushButton::clicked, this, [this] { RunGuarded([this] { btClienteClick(); }); });
    connect(alterar, &QAction::triggered, this, [this] { RunGuarded([this] { Alterar1Click(); }); });
    connect(remover, &QAction::triggered, this, [this] { RunGuarded([this] { Remover1Click(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    cdsVenda = CdsVendaCupom();
    cdsParcelasPagamentos = CdsParcelasCupom();
}

void TfrmPDVFechamento::AbreVenda() {
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    // What is charged is what the closing compares: the lines' total of its own read (a line that
    // another window launches after the first query is in both).
    const bool achou = AbreSQL(q, kSqlVenda, {emp, dados_.id_venda, dados_.id_venda, emp});
    // The second read can see fewer lines than the first, which is why its own nro_itens is tested
    // below as well.
    if (achou) dados_.lida = LeVendaEncerramento(emp, dados_.id_venda);
    if (!achou || !dados_.lida.lida || dados_.lida.nro_itens <= 0) {
        MessageBox("Não é possível encerrar esta venda!", "Atenção", DialogIcon::Information);
        Abort();
    }
    dados_.nro_venda = q.FieldByName("nro_venda").AsInteger();
    dados_.tipo_venda = q.FieldByName("tipo_venda").AsString();
    dados_.cli_001 = q.FieldByName("cli_001").AsInteger();
    dados_.nome_cliente = q.FieldByName("nome_cliente").AsString();
    dados_.cpf_cliente = q.FieldByName("cpf_cliente").AsString();
    dados_.desconto = q.FieldByName("desconto").AsFloat();
    dados_.acrescimo = q.FieldByName("acrescimo").AsFloat();
    dados_.numero_cupom = q.FieldByName("numero_cupom").AsInteger();
    dados_.total_itens = dados_.lida.total_itens;
    // The lines' total plus surcharge minus discount: 50.00 of lines with a stored discount of
    // 5.00 gives 45.00.
    dados_.valor_total_venda = RoundHalfEven(dados_.total_itens + dados_.acrescimo - dados_.desconto, 2);
    dados_.valor_restante = dados_.valor_total_venda;
    // Slot 1 starts with the whole amount, so a sale paid in one form needs no typing.
    dados_.pagamentos[0].valor = dados_.valor_restante;

    // This single row is the source of the receipts. The fields filled here do not change on this
    // screen; the others are rewritten from dados_ by AtualizaCdsVenda.
    cdsVenda.Append();
    for (const char* campo : {"nome_vendedor", "valor_desconto_itens", "data_abertura", "obs_mesa", "id_mesa",
                              "nro_pessoas", "b_taxa_entrega"})
        cdsVenda.SetValue(campo, q.FieldValue(campo));
    cdsVenda.SetValue("nro_itens", dados_.lida.nro_itens);
    cdsVenda.SetValue("nro_mesa", q.FieldValue("id_mesa"));
    // A sale without a nro_comanda keeps a null here instead of an empty text; otherwise the
    // number is passed on as text.
    cdsVenda.SetValue("nro_nome_mesa", q.FieldByName("nro_comanda").IsNull()
                                           ? Variant(Null)
                                           : Variant(q.FieldByName("nro_comanda").AsString()));
    cdsVenda.SetValue("descricao_mesa", std::string());
    // The cover and the service charge are not charged on this screen.
    for (const char* campo : {"total_couvert", "couvert_m", "couvert_f", "valor_tx", "valor_pessoa"})
        cdsVenda.SetValue(campo, 0.0);
    for (const char* campo : {"nro_couvert_m", "nro_couvert_f"}) cdsVenda.SetValue(campo, 0);
    edCPF->setText(Q(dados_.cpf_cliente));
}

// The three slots get their own copy of the same list. The combo boxes have one entry more than
// the list, the blank one at index 0, so list element 0 appears at index 1; FormaSelecionada
// undoes this shift.
void TfrmPDVFechamento::AbreFormas() {
    TQuery q;
    AbreSQL(q, kSqlFormas, {ProjetoAtual().iEmp});
    std::vector<FormaPagamentoFechamento> lista;
    for (q.First(); !q.Eof(); q.Next()) {
        FormaPagamentoFechamento f;
        f.id = q.FieldByName("for_001").AsInteger();
        f.nome = q.FieldByName("for_002").AsString();
        f.sfi_codigo = q.FieldByName("sfi_codigo").AsInteger();
        f.tipo_integracao = q.FieldByName("tipo_integracao").AsInteger();
        lista.push_back(std::move(f));
    }
    // Clearing the box and adding its first entry both change the current index, so the handlers
    // are muted while the lists are filled.
    mostrando_ = true;
    for (size_t i = 0; i < 3; ++i) {
        formas_[i] = lista;
        cbFormaPag[i]->clear();
        cbFormaPag[i]->addItem(QString());
        for (const FormaPagamentoFechamento& f : lista) cbFormaPag[i]->addItem(Q(f.nome));
        cbFormaPag[i]->setCurrentIndex(0);
    }
    mostrando_ = false;
    cdsParcelasPagamentos.EmptyDataSet();
    // Index 1 is the form with the lowest for_001, since the query orders by it. Without any form
    // the blank entry is selected and the slot's id becomes 0.
    SelecionaForma(1, lista.empty() ? 0 : 1);
    // Slots 2 and 3 open when something remains to be paid.
    HabilitaControles({cbFormaPag[1], edValorPag[1], edAutorizacao[1], cbFormaPag[2], edValorPag[2], edAutorizacao[2]},
                      false);
}

// Balcão ("B") and checkout ("P") sales read different configuration keys, so tipo_venda must have
// been loaded by AbreVenda. The keys further down apply to both types. A missing logical key
// counts as false.
void TfrmPDVFechamento::LeOpcoes() {
    const std::string cfg = ArquivoConfiguracao();
    auto logico = [&cfg](const char* chave) { return LerLogicoXML(chave, cfg, false); };
    DadosFechamento& d = dados_;
    if (d.tipo_venda == "B") {
        d.permite_desconto = logico("CKPERMITEDESCONTOFECHAMENTOBALCAO");
        mensagem_txservico = LerTextoXML("EDMENSAGEMTXSERVICOBALCAO", cfg, "");
        d.utiliza_painel_senha = logico("CKUTILIZAPAINELSENHABALCAO");
        d.emite_fiscal = logico("CKEMITEFISCALBALCAO");
        d.imprime_varias_vias_cupom = logico("CKIMPRIMIRVARIASVIASCUPOMBALCAO");
        d.imprime_duas_vias_cupom = logico("CKIMPRIMIRDUASVIASCUPOMBALCAO");
    } else if (d.tipo_venda == "P") {
        d.permite_desconto = logico("CKPERMITEDESCONTOFECHAMENTOPDV");
        mensagem_txservico = LerTextoXML("EDMENSAGEMTXSERVICOPDV", cfg, "");
        // The checkout fixes these two in code, with no configuration key: no password panel, and
        // a fiscal document is issued.
        d.utiliza_painel_senha = false;
        d.emite_fiscal = true;
        d.imprime_varias_vias_cupom = logico("CKIMPRIMIRVARIASVIASCUPOMPDV");
        d.imprime_duas_vias_cupom = false;
    }
    impressora_caixa = LerTextoXML("CAMIMPCAIXA", cfg, "");
    d.imprimir_cupom = logico("PRE_FECHAMENTOPDVCKIMPCUPOM");
    ckImprimirCupom->setChecked(d.imprimir_cupom);
    d.utiliza_gaveta = logico("CKUTILIZAGAVETA");
    d.nfce_contingencia = logico("CKNFCEEMITIREMCONTINGENCIA");
    sugerir_nfce_contingencia = logico("CKNFCESUGERIRCONTINGENCIA");
    // These two settings come from the company's row in the database, not from the configuration
    // file, so they are shared by whoever works in that company.
    BuscaValorBoolean(d.b_utiliza_controle_cliente, "select b_utiliza_controle_cliente from empresas where emp_001=:emp",
                      {ProjetoAtual().iEmp}, "", false);
    BuscaValorBoolean(d.b_permite_troco_todas_formas,
                      "select b_permite_troco_todas_formas from empresas where emp_001=:emp", {ProjetoAtual().iEmp},
                      "", false);
    bTaxaAdicional = false;
    TransacaoComTef = false;
    IndiceTransacaoTef = 0;
}

// ---- Computation ----

TipoDescontoAcrescimo TfrmPDVFechamento::TipoDesconto() const {
    // A combo box without a selection reports -1; it is read as the first entry, so that the enum
    // gets a listed value.
    return TipoDescontoAcrescimo(std::max(0, cbDescontoAcrescimo->currentIndex()));
}

// Derives the discount or surcharge and the sale's total from the lines' total and the value in
// the box. It does not touch the payments; CalculaValorPago calls it and then deals with those.
void TfrmPDVFechamento::Computa() {
    if (!calculo_permitido_) return;
    // The flag also guards against re-entry: the handlers that test it do not start a second
    // computation while this one runs.
    calculo_permitido_ = false;
    DadosFechamento& d = dados_;
    const TipoDescontoAcrescimo tipo = TipoDesconto();
    const bool percentual =
        tipo == TipoDescontoAcrescimo::DescontoPercentual || tipo == TipoDescontoAcrescimo::AcrescimoPercentual;
    const bool desconto =
        tipo == TipoDescontoAcrescimo::DescontoPercentual || tipo == TipoDescontoAcrescimo::DescontoReais;
    // A percentage applies to the lines' total and is rounded to cents before it is used: 12.5% of
    // 33.30 is 4.1625, taken as 4.16. An amount in R$ is used as entered.
    const double valor = percentual ? RoundHalfEven(d.total_itens * desconto_acrescimo_ / 100, 2) : desconto_acrescimo_;
    // A discount never takes the sale below zero.
    d.desconto = desconto ? std::min(valor, d.total_itens) : 0;
    // Discount and surcharge exclude one another, so switching the type zeroes the other. With
    // lines of 50.00, a discount of R$ 80 is cut to 50.00 and the total is 0.00, while a surcharge
    // of R$ 80 gives 130.00.
    d.acrescimo = desconto ? 0 : valor;
    d.valor_total_venda = RoundHalfEven(d.total_itens + d.acrescimo - d.desconto, 2);
    calculo_permitido_ = true;
}

void TfrmPDVFechamento::CalculaValorPago() {
    Computa();
    DadosFechamento& d = dados_;
    d.total_pago = d.pagamentos[0].valor + d.pagamentos[1].valor + d.pagamentos[2].valor;
    // Rounded before the sign is tested: in floating point 0.30 minus the sum of 0.10 and 0.20
    // comes out slightly below zero and would be taken for change.
    const double diferenca = RoundHalfEven(d.valor_total_venda - d.total_pago, 2);
    if (diferenca >= 0) {
        d.valor_restante = diferenca;
        d.valor_troco = 0;
    } else {
        d.valor_restante = 0;
        d.valor_troco = -diferenca;
    }
    MostraValores();
}

// Copies dados_ into the single row of cdsVenda. It runs after each display and again right before
// printing, so a receipt carries the present values. A sale without a customer gets a null cli_001
// rather than 0.
void TfrmPDVFechamento::AtualizaCdsVenda() {
    const DadosFechamento& d = dados_;
    if (cdsVenda.IsEmpty()) cdsVenda.Append();
    cdsVenda.First();
    const std::initializer_list<std::pair<const char*, Variant>> valores = {
        {"id_venda", d.id_venda},
        {"nro_venda", d.nro_venda},
        {"tipo_venda", d.tipo_venda},
        {"cli_001", d.cli_001 > 0 ? Variant(d.cli_001) : Variant(Null)},
        {"nome_cliente", d.nome_cliente},
        {"cpf_cliente", d.cpf_cliente},
        {"id_caixa", d.id_caixa},
        {"total_itens", d.total_itens},
        {"desconto", d.desconto},
        {"acrescimo", d.acrescimo},
        {"desconto_acrescimo", desconto_acrescimo_},
        {"valor_total_venda", d.valor_total_venda},
        {"valor_pag1", d.pagamentos[0].valor},
        {"valor_pag2", d.pagamentos[1].valor},
        {"valor_pag3", d.pagamentos[2].valor},
        {"cod_pag1", d.pagamentos[0].id_formapgto},
        {"cod_pag2", d.pagamentos[1].id_formapgto},
        {"cod_pag3", d.pagamentos[2].id_formapgto},
        {"total_pago", d.total_pago},
        {"valor_restante", d.valor_restante},
        {"valor_troco", d.valor_troco},
        {"total_couvert", d.total_couvert},
        {"numero_cupom", d.numero_cupom},
    };
    for (const auto& [campo, valor] : valores) cdsVenda.SetValue(campo, valor);
    // The time is taken again at each refresh, so a printout carries the moment just before
    // printing, not the one when the screen opened.
    cdsVenda.SetValue("data_atual", Clock::Now());
}

void TfrmPDVFechamento::MostraValores() {
    // A plain flag and not a counter: this function clears it at the end, so calling it inside
    // another section that has set mostrando_ would unmute the handlers too early.
    mostrando_ = true;
    const DadosFechamento& d = dados_;
    lblTotalItens->setText(Q(Dinheiro(d.total_itens)));
    lblValorTotal->setText(Q(Dinheiro(d.valor_total_venda)));
    lblTotalPago->setText(Q(Dinheiro(d.total_pago)));
    lblValorRestante->setText(Q(Dinheiro(d.valor_restante)));
    lblTroco->setText(Q(Dinheiro(d.valor_troco)));
    lblNumeroCupom->setText(d.numero_cupom > 0 ? QString::number(d.numero_cupom) : QString());
    lblNomeCliente->setText(Q(d.nome_cliente));
    for (size_t i = 0; i < 3; ++i) {
        // A box is rewritten only when it is blank or differs from the slot by at least a cent.
        // "12,5" typed for 12.50 is therefore left as it is, and the cursor does not jump while
        // the cashier works in the field.
        if (RoundHalfEven(edValorPag[i]->Value() - d.pagamentos[i].valor, 2) != 0 || edValorPag[i]->text().isEmpty())
            edValorPag[i]->SetValue(d.pagamentos[i].valor);
        if (edAutorizacao[i]->text().toStdString() != d.pagamentos[i].autorizacao)
            edAutorizacao[i]->setText(Q(d.pagamentos[i].autorizacao));
    }
    if (RoundHalfEven(edDescontoAcrescimo->Value() - desconto_acrescimo_, 2) != 0 ||
        edDescontoAcrescimo->text().isEmpty())
        edDescontoAcrescimo->SetValue(desconto_acrescimo_);
    // Compares without the mask, so a CPF typed with dots and dash is not replaced by its bare
    // digits as long as both mean the same number.
    if (DocumentoConsumidor(edCPF->text().toStdString()) != d.cpf_cliente) edCPF->setText(Q(d.cpf_cliente));
    AtualizaCdsVenda();
    mostrando_ = false;
}

// ---- Payment slots ----

const FormaPagamentoFechamento* TfrmPDVFechamento::FormaSelecionada(int slot) const {
    // Slots count from 1 and index 0 is the blank entry: index 3 means list element 2, while 0 and
    // -1 give null. The pointer refers into formas_ and is valid until that list is filled again.
    const int indice = cbFormaPag[size_t(slot - 1)]->currentIndex();
    const auto& lista = formas_[size_t(slot - 1)];
    return indice >= 1 && size_t(indice) <= lista.size() ? &lista[size_t(indice - 1)] : nullptr;
}

// Serves both the code that preselects a form and the box's own handler. When the handler calls it
// the index already matches; when code calls it the box is changed with the handlers muted, so the
// work below runs once.
void TfrmPDVFechamento::SelecionaForma(int slot, int indice) {
    QComboBox* cb = cbFormaPag[size_t(slot - 1)];
    if (cb->currentIndex() != indice) {
        mostrando_ = true;
        cb->setCurrentIndex(indice);
        mostrando_ = false;
    }
    const FormaPagamentoFechamento* f = FormaSelecionada(slot);
    // The blank entry stores 0, the mark of a slot without a payment form.
    dados_.pagamentos[size_t(slot - 1)].id_formapgto = f ? f->id : 0;
    AtualizaAutorizacao(slot);
}

void TfrmPDVFechamento::AtualizaAutorizacao(int slot) {
    const FormaPagamentoFechamento* f = FormaSelecionada(slot);
    // An integrated credit or debit card asks for the operation's authorisation.
    const bool pede = f && f->tipo_integracao == 1 && f->Cartao();
    lblAutorizacao[size_t(slot - 1)]->setVisible(pede);
    edAutorizacao[size_t(slot - 1)]->setVisible(pede);
}

// Leaving a slot on the blank entry drops its amount, otherwise money without a payment form would
// go on counting as paid. A slot with a form is left alone.
void TfrmPDVFechamento::FormaPagamentoExit(int slot) {
    if (FormaSelecionada(slot)) return;
    dados_.pagamentos[size_t(slot - 1)].valor = 0;
    dados_.pagamentos[size_t(slot - 1)].id_formapgto = 0;
    AtualizaAutorizacao(slot);
    if (calculo_permitido_) CalculaValorPago();
}

// Offers what remains when the slot is still empty: with a total of 100.00 and 60.00 in slot 1,
// entering slot 2 proposes 40.00. dados_.valor_restante stays at 40.00 until the field is left and
// CalculaValorPago runs. An amount already entered is not replaced.
void TfrmPDVFechamento::ValorPagamentoEnter(int slot) {
    PagamentoFechamento& p = dados_.pagamentos[size_t(slot - 1)];
    if (dados_.valor_restante > 0 && p.valor <= 0) {
        p.valor = dados_.valor_restante;
        mostrando_ = true;
        edValorPag[size_t(slot - 1)]->SetValue(p.valor);
        mostrando_ = false;
    }
    // Selected so that typing replaces the proposed amount.
    edValorPag[size_t(slot - 1)]->selectAll();
}

// Recomputes first, then uses what remains to decide which slots are open and where the focus
// goes: to the authorisation box if it is in use, otherwise to the next slot while something
// remains, or to the confirm button.
void TfrmPDVFechamento::ValorPagamentoExit(int slot) {
    CalculaValorPago();
    const bool resta = dados_.valor_restante > 0;
    const double valor2 = dados_.pagamentos[1].valor, valor3 = dados_.pagamentos[2].valor;
    auto habilita = [this](int s, bool h) {
        const size_t i = size_t(s - 1);
        HabilitaControles({cbFormaPag[i], edValorPag[i], edAutorizacao[i]}, h);
    };
    QWidget* autorizacao = edAutorizacao[size_t(slot - 1)];
    // isHidden is used because isVisible would also be false while the window itself is not shown
    // yet.
    const bool comAutorizacao = !autorizacao->isHidden();
    switch (slot) {
        case 1:
            if (!resta) {
                // Slot 1 covers the sale. An empty slot 2 is closed, and slot 3 stays open only if
                // it holds an amount, so that it can still be corrected.
                if (valor2 <= 0) {
                    habilita(2, false);
                    habilita(3, valor3 > 0);
                } else {
                    // Slot 2 holds money, perhaps more than is now needed, so it stays reachable
                    // for correction.
                    habilita(2, true);
                }
                Foca(comAutorizacao ? autorizacao : btConfirma);
            } else {
                // Something remains: slot 2 opens, and slot 3 only once slot 2 has an amount, so
                // the slots are filled in order.
                habilita(2, true);
                habilita(3, valor2 > 0);
                Foca(comAutorizacao ? autorizacao : cbFormaPag[1]);
            }
            break;
        case 2:
            habilita(3, resta);
            // The cast gives both branches of the conditional the common type QWidget*; a combo
            // box and a button pointer would not combine on their own.
            Foca(comAutorizacao ? autorizacao : resta ? static_cast<QWidget*>(cbFormaPag[2]) : btConfirma);
            break;
        default:
            // Slot 3 is the last one, so if something still remains the cashier is sent back to
            // slot 1.
            Foca(comAutorizacao ? autorizacao : resta ? static_cast<QWidget*>(cbFormaPag[0]) : btConfirma);
            break;
    }
}

// Asks whether the control can be used, not whether it is on screen: isHidden stays false for a
// control whose window has yet to be shown, so this also works before opening.
bool TfrmPDVFechamento::Visivel(const QWidget* w) { return w->isEnabled() && !w->isHidden(); }

void TfrmPDVFechamento::Foca(QWidget* w) {
    if (!Visivel(w)) return;
    // Qt remembers a focus set before the window is active and applies it later, so without this
    // test the screen could open with the confirm button focused and an Enter would go to it.
    if (w == btConfirma && !isVisible()) return;
    w->setFocus();
}

void TfrmPDVFechamento::FocaFormaPagamento(int slot) { Foca(cbFormaPag[size_t(slot - 1)]); }
void TfrmPDVFechamento::FocaValorPagamento(int slot) { Foca(edValorPag[size_t(slot - 1)]); }
void TfrmPDVFechamento::FocaAutorizacao(int slot) { Foca(edAutorizacao[size_t(slot - 1)]); }

// Watches the form and amount boxes of the three slots for focus changes. It passes the event on
// in all cases, so the controls keep their normal behaviour.
bool TfrmPDVFechamento::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 3; ++i) {
            const int slot = i + 1;
            if (watched == cbFormaPag[size_t(i)]) {
                if (event->type() == QEvent::FocusIn) {
                    // A slot without a form opens its list as soon as it gets the focus; one with
                    // a form does not, so it can be passed over with the keyboard.
                    if (!FormaSelecionada(slot) && isVisible()) cbFormaPag[size_t(i)]->showPopup();
                } else if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                    // Opening the list takes the focus away with the popup reason. Treating that
                    // as leaving the slot would clear its amount while the cashier is still
                    // choosing, so it is excluded above.
                    RunGuarded([&] { FormaPagamentoExit(slot); });
                }
            } else if (watched == edValorPag[size_t(i)] && event->type() == QEvent::FocusIn) {
                RunGuarded([&] { ValorPagamentoEnter(slot); });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Customer and CPF ----

void TfrmPDVFechamento::btClienteClick() {
    // With a customer attached the button offers the change or remove menu, placed above the
    // button by subtracting the menu's height. Without one there is nothing to remove, and the
    // search opens directly.
    if (dados_.cli_001 != 0) {
        pmCliente->popup(btCliente->mapToGlobal(QPoint(0, -pmCliente->sizeHint().height())));
        return;
    }
    Alterar1Click();
}

// Searches the current company's customers with sit_001 = 4 and returns the chosen code, or 0 when
// the search is cancelled or returns nothing. Callers have to treat 0 as "keep what was there".
int EscolheClienteFechamento(QWidget* dono, bool modo_touch, const std::string& order_by) {
    TfrmBuscaRegistro busca(dono,
                            " select cli_001, cli_002, cli_012, saldo_atual, limite_credito, fn_situacoes(sit_001)"
                            " from clientes ",
                            ArrayInt({0, 1, 2, 3, 4, 5}),
                            ArrayStr({"Código", "Cliente", "Telefone 1", "Saldo Atual", "Limite Crédito", "Status"}), 0,
                            1, " sit_001=4 and emp_001=" + std::to_string(ProjetoAtual().iEmp), 800, 500, modo_touch,
                            order_by);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return 0;
    return busca.valor_retorno.AsInteger();
}

void TfrmPDVFechamento::Alterar1Click() {
    const int cliente = EscolheClienteFechamento(this, false);
    if (cliente <= 0) return;
    // The id is stored first because CarregaNomeCliente looks the name up by it. The CPF entered
    // for the sale is not changed by the choice.
    dados_.cli_001 = cliente;
    CarregaNomeCliente();
    MostraValores();
}

void TfrmPDVFechamento::Remover1Click() {
    // Detaches the registered customer only; the CPF/CNPJ in its box stays with the sale.
    dados_.cli_001 = 0;
    dados_.nome_cliente.clear();
    MostraValores();
}

void TfrmPDVFechamento::CarregaNomeCliente() {
    // Cleared first, so a customer that cannot be found does not leave the previous one's name on
    // the screen.
    dados_.nome_cliente.clear();
    if (dados_.cli_001 > 0)
        BuscaValorString(dados_.nome_cliente, "select cli_002 from clientes where cli_001=:cli and emp_001=:emp",
                         {dados_.cli_001, ProjetoAtual().iEmp}, "", false);
}

void TfrmPDVFechamento::edCPFExit() {
    const std::string texto = Trim(edCPF->text().toStdString());
    // The document is stored whether it checks or not; the message is only a warning. A blank box
    // is accepted without one.
    dados_.cpf_cliente = DocumentoConsumidor(texto);
    if (!texto.empty() && !ValidaCPF(dados_.cpf_cliente) && !ValidaCNPJ(dados_.cpf_cliente))
        MessageBox("CPF/CNPJ inválido", "Atenção", DialogIcon::Information);
}

// ---- Keys and buttons ----

void TfrmPDVFechamento::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The screen is registered for TEF only while it is shown; hideEvent is the counterpart that
    // withdraws it.
    RegistraTelaTef(TOrdemTelaTef::otCheckout, this);
    RunGuarded([this] {
        // Vouchers and TEF marks left from an earlier showing are dropped, because
        // GravaComprovantesTef takes whatever the collecting memo holds.
        for (QPlainTextEdit* m : MemoCupomTEF) m->clear();
        MemoCupomTEFTodos->clear();
        TransacaoComTef = false;
        IndiceTransacaoTef = 0;
        CalculaValorPago();
        for (QComboBox* cb : cbFormaPag)
            if (Visivel(cb)) {
                cb->setFocus();
                break;
            }
    });
}

void TfrmPDVFechamento::hideEvent(QHideEvent* event) {
    RemoveTelaTef(this);
    QDialog::hideEvent(event);
}

void TfrmPDVFechamento::keyPressEvent(QKeyEvent* event) {
    // Tested before the base class gets the key, since QDialog answers Esc with reject and would
    // close the screen in the middle of a TEF operation.
    if (event->key() == Qt::Key_Escape && pAguardeTef->isVisible()) {
        // Waiting for the manager: Esc never closes the screen, it may stop the wait.
        RunGuarded([this] { InterrompeEsperaTef(); });
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_G && (event->modifiers() & Qt::ControlModifier)) {
        RunGuarded([this] { AbreGaveta(); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPDVFechamento::AbreGaveta() {
    if (dados_.utiliza_gaveta) AbrirGaveta(false);
}

// QDialog routes both Esc and the window's close button through reject, so resetting Tag here
// covers them as well as the cancel button.
void TfrmPDVFechamento::reject() {
    Tag = 0;
    QDialog::reject();
}

void TfrmPDVFechamento::btCancelarClick() { reject(); }

void TfrmPDVFechamento::btConfirmaClick() { TEncerraVenda(*this).Executa(); }

// ---- What the closing asks of the screen ----

void TfrmPDVFechamento::PostaEdicao() {
    // Takes the boxes as they stand, so an entry whose field has not been left yet is not lost
    // when the closing starts.
    DadosFechamento& d = dados_;
    for (size_t i = 0; i < 3; ++i) {
        d.pagamentos[i].valor = ValorPositivo(edValorPag[i]);
        d.pagamentos[i].autorizacao = edAutorizacao[i]->text().toStdString();
    }
    desconto_acrescimo_ = ValorPositivo(edDescontoAcrescimo);
    d.cpf_cliente = DocumentoConsumidor(edCPF->text().toStdString());
    d.imprimir_cupom = ckImprimirCupom->isChecked();
    // Moves the focus on so that the leaving handlers run now: the recalculation of the totals and
    // the clearing of a slot without a form. When the confirm button has the focus, the last field
    // has already been left.
    if (QWidget* f = focusWidget(); f && f != btConfirma) TDAZaEnterTab::FocusNextControl(f);
}

void TfrmPDVFechamento::HabilitaConfirma(bool habilitado) {
    btConfirma->setEnabled(habilitado);
    // A closing that ends with the screen open shows what it changed (receipt number, customer).
    if (habilitado) MostraValores();
}

// While false, Computa leaves discount, surcharge and total as they are. CalculaValorPago still
// updates the paid, remaining and change values from the slots.
void TfrmPDVFechamento::PermiteCalculo(bool permite) { calculo_permitido_ = permite; }

void TfrmPDVFechamento::SelecionaAcrescimoReais() {
    // The cashier's choice is saved on the first call only. A second call before the restore would
    // otherwise save the surcharge entry itself, and the original, say 10 under "Desconto - %",
    // would be lost.
    if (!salvo_) {
        salvo_ = true;
        tipo_salvo_ = cbDescontoAcrescimo->currentIndex();
        valor_salvo_ = desconto_acrescimo_;
    }
    // The caller must have put the surcharge into dados_.acrescimo beforehand; the box just shows
    // it as an amount in R$.
    desconto_acrescimo_ = dados_.acrescimo;
    mostrando_ = true;
    cbDescontoAcrescimo->setCurrentIndex(int(TipoDescontoAcrescimo::AcrescimoReais));
    mostrando_ = false;
    MostraValores();
}

void TfrmPDVFechamento::RestauraDescontoAcrescimo() {
    // Does nothing when no choice was saved, so it may be called on any way out of a closing. It
    // puts back the box and desconto_acrescimo_; the discount, surcharge and total in dados_
    // follow at the next Computa.
    if (!salvo_) return;
    salvo_ = false;
    desconto_acrescimo_ = valor_salvo_;
    mostrando_ = true;
    cbDescontoAcrescimo->setCurrentIndex(tipo_salvo_);
    mostrando_ = false;
    MostraValores();
}

bool TfrmPDVFechamento::ChamaFiscal(std::string& forma_selecionada) { return PerguntaDocumentoFiscal(this, forma_selecionada); }

void TfrmPDVFechamento::AtualizaImprimirCupom() { ckImprimirCupom->setChecked(dados_.imprimir_cupom); }

void TfrmPDVFechamento::MostraAguarde(bool mostra) {
    // The closing goes on without returning to the event loop, so the pending events are processed
    // here for the label to be drawn.
    lblAguarde->setVisible(mostra);
    ProcessMessages();
}

void TfrmPDVFechamento::LimpaParcelas() { cdsParcelasPagamentos.EmptyDataSet(); }

void TfrmPDVFechamento::insereParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                                      const std::string& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                                      bool flag_fiado) {
    // An amount of zero or less is refused with a message and adds no line. The caller gets no
    // return value, so it has to check the amount itself if it must know.
    if (valor <= 0) {
        MessageBox("Valor inválido!", "Atenção", DialogIcon::Information);
        return;
    }
    TMemDataSet& p = cdsParcelasPagamentos;
    // Cash of the same form is added to the line already there: 20.00 and then 30.00 become one
    // line of 50.00. Lines marked antecipado are not merged into. Other forms get a line per
    // payment, which keeps each authorisation number.
    if (flag_dinheiro) {
        // Cash paid twice is one line.
        for (p.First(); !p.Eof(); p.Next())
            if (p.FieldByName("id_formapgto").AsInteger() == id_formapgto &&
                !p.FieldByName("antecipado").AsBoolean()) {
                p.SetValue("valor", p.FieldByName("valor").AsFloat() + valor);
                return;
            }
    }
    p.Append();
    p.SetValue("id_formapgto", id_formapgto);
    p.SetValue("desc_formapag", desc_formapgto);
    p.SetValue("valor", valor);
    p.SetValue("nro_autorizacao", nro_autorizacao);
    p.SetValue("dinheiro", flag_dinheiro);
    p.SetValue("antecipado", flag_antecipado);
    p.SetValue("fiado", flag_fiado);
}

OpcoesCupom TfrmPDVFechamento::Opcoes() const {
    OpcoesCupom o;
    o.impressora_modo_pos = impressora_modo_pos;
    o.impressora_caixa = impressora_caixa;
    o.mensagem_txservico = mensagem_txservico;
    o.utiliza_painel_senha = dados_.utiliza_painel_senha;
    o.bTaxaAdicional = bTaxaAdicional;
    return o;
}

void TfrmPDVFechamento::ImprimeCupom(bool relatorio2, int numero_vias) {
    // Refreshes the row first, because dados_ may have changed since the last display, for example
    // the receipt number or the change.
    AtualizaCdsVenda();
    ImprimeCupomVenda(cdsVenda, cdsParcelasPagamentos, Opcoes(), relatorio2, numero_vias);
}

void TfrmPDVFechamento::ImprimePainelSenha() {
    AtualizaCdsVenda();
    ImprimePainelSenhaVenda(cdsVenda, Opcoes());
}

void TfrmPDVFechamento::ImprimeProdutos() { ImprimeProdutosVenda(dados_.id_venda); }

void TfrmPDVFechamento::ImprimeComprovantesTef() {
    TFImpressaoCupom impressao(this);
    impressao.quemChamou = "transacaoCOmTef";
    ExibeModal(impressao, "TFImpressaoCupom");
}

// The closing's vouchers: Tef.txt in the program folder (replaced whole), then printed as the
// screen prints: tagged text on the cashier's role in receipt-printer mode, else report pages on
// the cashier's printer.
void TfrmPDVFechamento::GravaComprovantesTef() {
    GravaComprovantesTefFechamento(MemoCupomTEFTodos->toPlainText().toStdString(), impressora_modo_pos, impressora_caixa);
}

void TfrmPDVFechamento::AdicionaComprovante(int linha, const std::vector<std::string>& linhas) {
    // Slots 1 to 3 also keep their voucher in their own memo; another number goes to the
    // collecting memo alone. The collecting memo gets the lines in both cases, and it is the one
    // that is saved and printed.
    for (const std::string& l : linhas) {
        if (linha >= 1 && linha <= 3) MemoCupomTEF[size_t(linha - 1)]->appendPlainText(Q(l));
        MemoCupomTEFTodos->appendPlainText(Q(l));
    }
}

void TfrmPDVFechamento::MostraMensagem(bool operador, const std::string& mensagem) {
    pAguardeTef->MostraMensagem(operador, mensagem);
}

std::string TfrmPDVFechamento::MensagemOperador() const { return pAguardeTef->MensagemOperador(); }

void TfrmPDVFechamento::MostraAguardeTef(bool mostra) { pAguardeTef->Mostra(mostra); }

// The wait panel keeps the keyboard: its Esc must reach the screen.
void TfrmPDVFechamento::HabilitaTelaTef(bool habilitada) { pAguardeTef->HabilitaTela(habilitada); }

void TfrmPDVFechamento::InterrompeEsperaTef() { pAguardeTef->InterrompeEspera(); }

void TfrmPDVFechamento::Fecha() {
    // Tag 1 tells the caller that the sale was closed; it is set before accept, which ends the
    // modal dialog.
    Tag = 1;
    accept();
}

// Prints the receipt of a closed sale again from its recorded payments. The lines are passed with
// the cash flag off, so they are printed one by one as read and not merged.
void TfrmPDVFechamento::ReimpressaoCupom() {
    LimpaParcelas();
    double troco = 0;
    for (const ParcelaReimpressao& p : ParcelasReimpressao(dados_.id_venda)) {
        insereParcela(p.id_formapgto, p.desc_fpag, p.valor, "", false, false, false);
        troco += p.troco_dinheiro;
    }
    // Must come before the change is assigned: it recomputes valor_troco from the slots, and as
    // opened slot 1 holds exactly the sale's total, which gives no change. The recorded change is
    // put in afterwards, and ImprimeCupom carries it into cdsVenda.
    CalculaValorPago();
    PermiteCalculo(false);
    dados_.valor_troco = troco;
    ImprimeCupom(false, 1);
}

}  // namespace vantre
