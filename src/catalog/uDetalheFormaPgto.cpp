/*
 * Edits one payment form of the current company, a row of table formapgto, on top of the base
 * record form. The constructor builds the controls, binds them to fields and attaches rules to
 * some fields; handlers write values with DefineCampo, and the rules bring labels, visibility and
 * enabling back in line. The bank-account code is the exception: it is unbound, so
 * edContabancariaExit carries its text to id_contacorrente and AtualizaContaBancaria carries it
 * back. btSalvarClick posts pending edits, runs the cross-field checks and then hands over to the
 * base save.
 */
#include "catalog/uDetalheFormaPgto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {
// Title of the refusals raised in btSalvarClick; the other messages here are titled "Atenção".
const char* const kAlerta = "alerta";
}

// The order matters: controls first, then the bindings and rules that refer to them, then the
// workstation setting, then Abre. The fiscal controls are adjusted after Abre because that step
// depends on whether the record is already being edited.
TfrmDetalheFormaPgto::TfrmDetalheFormaPgto(QWidget* owner, int id_formapgto)
    : TfrmModeloCadastroSimples(owner, "for_001", "sit_001", id_formapgto, true, true, true) {
    setObjectName("frmDetalheFormaPgto");
    setWindowTitle("Cadastro de Forma de Pagamento");
    auto* g = new QGridLayout(pnPrincipal);
    int linha = 0;
    auto rotulo = [&](const char* texto) { return new QLabel(QString::fromUtf8(texto), pnPrincipal); };
    // Puts a caption and its control side by side in the current row: coluna 0 uses grid columns 0
    // and 1, coluna 2 uses 2 and 3. The row is captured by reference, so each ++linha below moves
    // the next call down.
    auto poe = [&](const char* texto, QWidget* w, int coluna = 0) {
        if (texto) g->addWidget(rotulo(texto), linha, coluna);
        g->addWidget(w, linha, coluna + 1);
    };
    auto texto = [&](const char* nome, int tamanho = 0) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        if (tamanho) e->setMaxLength(tamanho);
        return e;
    };
    auto caixa = [&](const char* nome, const char* caption) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), pnPrincipal);
        c->setObjectName(nome);
        return c;
    };
    // Wraps a code box, its "..." button and a description label in one widget that fits a single
    // grid cell. The button comes back through the reference b, so the member passed in is set
    // before the connects below use it.
    auto comBusca = [&](QLineEdit* e, QPushButton*& b, const char* nome, QLabel* descricao) {
        auto* w = new QWidget(pnPrincipal);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        e->setParent(w);
        e->setFixedWidth(70);
        b = new QPushButton("...", w);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        descricao->setParent(w);
        h->addWidget(e);
        h->addWidget(b);
        h->addWidget(descricao, 1);
        return w;
    };

    edCodigo = texto("edCodigo");
    edDataCadastro = texto("edDataCadastro");
    poe("Código", edCodigo);
    poe("Data Cadastro", edDataCadastro, 2);
    ++linha;
    edDescricao = texto("edDescricao", 40);
    poe("Descrição", edDescricao);
    ckSituacao = caixa("ckSituacao", "Ativo");
    g->addWidget(ckSituacao, linha, 3);
    ++linha;
    cbForma = new QComboBox(pnPrincipal);
    cbForma->setObjectName("cbForma");
    // The numbers are what sfi_codigo stores. Cartao() relies on 3 and 4 being the two card kinds,
    // so renumbering the list would change which forms ask for the acquirer's CNPJ.
    PreencheLista(cbForma, {{"Dinheiro", 1}, {"Cheque", 2}, {"Cartao de Crédito", 3}, {"Cartao de Débito", 4},
                            {"Crédito Loja", 5}, {"Vale Alimentação", 6}, {"Vale Refeição", 7}, {"Vale Presente", 8},
                            {"Vale Combustivel", 9}, {"Outros", 10}, {"Pix Dinâmico", 11}, {"Pix Estático", 12},
                            {"Crédito / Devolução", 13}});
    poe("Tipo de forma de pagamento", cbForma);
    edCodigoECF = texto("edCodigoECF", 4);
    poe("Código ECF", edCodigoECF, 2);
    ++linha;
    cxFiado = caixa("cxFiado", "Tipo Fiado");
    g->addWidget(cxFiado, linha, 1);
    cxDevolucao = caixa("cxDevolucao", "Tipo Devolução");
    g->addWidget(cxDevolucao, linha, 3);
    ++linha;
    edCodConta = texto("edCodConta");
    lblConta = new QLabel(pnPrincipal);
    lblConta->setObjectName("lblConta");
    poe("Conta", comBusca(edCodConta, btBuscaConta, "btBuscaConta", lblConta));
    // poe gave the group one column; adding the same widget again moves it to a span over columns
    // 1 to 3, leaving room for the account description.
    g->addWidget(g->itemAtPosition(linha, 1)->widget(), linha, 1, 1, 3);
    ++linha;
    cxTEF = caixa("cxTEF", "Utiliza TEF");
    g->addWidget(cxTEF, linha, 1);
    cxPOS = caixa("cxPOS", "Utiliza POS");
    g->addWidget(cxPOS, linha, 3);
    ++linha;
    // Each brand is stored as one letter and the letters must stay distinct: A is American
    // Express, so Aura is R. NovoRegistro starts new forms on O, "Outro".
    rgBandeira = new TRadioGroup("Bandeira do cartão",
                                 {{"Visa", "V"}, {"MasterCard", "M"}, {"American Express", "A"}, {"Sorocred", "S"},
                                  {"DinersClub", "D"}, {"Elo", "E"}, {"Hipercard", "H"}, {"Aura", "R"}, {"Cabal", "C"},
                                  {"Outro", "O"}},
                                 5, pnPrincipal);
    rgBandeira->setObjectName("rgBandeira");
    g->addWidget(rgBandeira, linha, 0, 1, 4);
    ++linha;
    cbTipoIntegracao = new QComboBox(pnPrincipal);
    cbTipoIntegracao->setObjectName("cbTipoIntegracao");
    PreencheLista(cbTipoIntegracao, {{"1-Pagamento integrado", 1}, {"2-Pagamento não integrado", 2}});
    poe("Tipo de Integração", cbTipoIntegracao);
    lblCNPJ = rotulo("CNPJ Credenciadora");
    lblCNPJ->setObjectName("lblCNPJ");
    g->addWidget(lblCNPJ, linha, 2);
    edCNPJ = texto("edCNPJ", 14);
    // The pattern also accepts an empty text, so the number can be cleared; together with the
    // length limit it allows at most 14 digits.
    edCNPJ->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edCNPJ));
    g->addWidget(edCNPJ, linha, 3);
    ++linha;
    cxControlecartao = caixa("cxControlecartao",
                             "Marque essa opção para habilitar o recebimento do cartão em sua conta corrente");
    g->addWidget(cxControlecartao, linha, 0, 1, 4);
    ++linha;
    edContabancaria = texto("edContabancaria");
    edContabancaria->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edContabancaria));
    lblContabancaria = new QLabel("Conta", pnPrincipal);
    lblContabancaria->setObjectName("lblContabancaria");
    poe("Conta corrente", comBusca(edContabancaria, btBuscaContabancaria, "btBuscaContabancaria", lblContabancaria));
    g->addWidget(g->itemAtPosition(linha, 1)->widget(), linha, 1, 1, 3);
    ++linha;
    edTaxaCartao = new TMoneyEdit(pnPrincipal, 2);
    edTaxaCartao->setObjectName("edTaxaCartao");
    SemNegativo(edTaxaCartao);
    poe("Taxa do cartão", edTaxaCartao);
    edPrazoCartao = texto("edPrazoCartao", 3);
    poe("Prazo", edPrazoCartao, 2);
    ++linha;
    cxFiscal = caixa("cxFiscal", "Emite cupom fiscal");
    g->addWidget(cxFiscal, linha, 1);
    cbtipo_fiscal = new QComboBox(pnPrincipal);
    cbtipo_fiscal->setObjectName("cbtipo_fiscal");
    PreencheLista(cbtipo_fiscal, {{"SAT", 1}, {"ECF", 2}, {"NFCE", 3}});
    g->addWidget(cbtipo_fiscal, linha, 3);
    cbtipo_fiscal->setVisible(false);  // shown only when "Emite cupom fiscal" is switched on
    ++linha;
    edJuros = new TMoneyEdit(pnPrincipal, 2);
    edJuros->setObjectName("edJuros");
    SemNegativo(edJuros);
    poe("Juros Fechamento", edJuros);
    g->setRowStretch(linha + 1, 1);

    connect(btBuscaConta, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaConta(); }); });
    connect(btBuscaContabancaria, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { acBuscaContabancaria(); }); });
    // This box has no Vincula, so leaving it is what copies the typed code to id_contacorrente.
    // Outside editing nothing is checked or written.
    connect(edContabancaria, &QLineEdit::editingFinished, this, [this] {
        if (EmEdicao()) RunGuarded([this] { edContabancariaExit(); });
    });

    Tabela = "formapgto";
    // Every field bound below or read with Campo has to be in this list, id_contacorrente included
    // although no control is bound to it. The row is found by code and company together, since
    // NovoRegistro numbers the forms per company.
    SqlSelect = "select for_001, emp_001, for_002, dat_001_1, usu_001_1, dat_001_2, usu_001_2, sit_001,"
                " cast(fn_situacoes(sit_001) as varchar(40)) as situacao, sfi_codigo, b_fiado, id_conta, b_devolucao,"
                " codigo_ecf, b_tef, b_pos, bandeira_cartao, tipo_integracao, cnpjcred, utiliza_controle_cartao,"
                " id_contacorrente, taxa_cartao, prazo_cartao, emite_fiscal, tipo_fiscal, juros from formapgto"
                " where for_001 = :for_001 and emp_001 = :id_empresa";
    Vincula(edCodigo, "for_001", "Código").Exibe();
    Vincula(edDataCadastro, "dat_001_1", "Data Cadastro").Exibe();
    Vincula(edDescricao, "for_002", "Descrição", true);
    // Ticked stores 4 and unticked 3, the same codes AtualizaControlesForma reads to caption the
    // box.
    Vincula(ckSituacao, "sit_001", "Status").Valores(4, 3);
    Vincula(cbForma, "sfi_codigo", "Tipo de forma de pagamento (SAT)", true);
    Vincula(cxFiado, "b_fiado", "Tipo Fiado");
    // The account belongs to a credit sale, so it opens for typing only while editing with "Tipo
    // Fiado" ticked. The verification below then insists on it.
    Vincula(edCodConta, "id_conta", "Conta").Habilita([this] { return EmEdicao() && Campo("b_fiado").AsBoolean(); });
    Vincula(cxDevolucao, "b_devolucao", "Tipo Devolução");
    Vincula(edCodigoECF, "codigo_ecf", "Código ECF", true);
    Vincula(cxTEF, "b_tef", "Utiliza TEF", true).Valores("T", "F");
    Vincula(cxPOS, "b_pos", "Utiliza POS", true);
    Vincula(rgBandeira, "bandeira_cartao", "Bandeira do cartão");
    Vincula(cbTipoIntegracao, "tipo_integracao", "Tipo de Integração", true);
    Vincula(edCNPJ, "cnpjcred", "CNPJ Credenciadora");
    Vincula(cxControlecartao, "utiliza_controle_cartao", "Controle de cartão", true);
    Vincula(edTaxaCartao, "taxa_cartao", "Taxa do cartão")
        .Habilita([this] { return Campo("utiliza_controle_cartao").AsBoolean(); });
    Vincula(edPrazoCartao, "prazo_cartao", "Prazo")
        .Habilita([this] { return Campo("utiliza_controle_cartao").AsBoolean(); });
    Vincula(cxFiscal, "emite_fiscal", "Emite cupom fiscal", true);
    Vincula(cbtipo_fiscal, "tipo_fiscal", "Tipo fiscal");
    Vincula(edJuros, "juros", "Juros Fechamento", true);
    // A form that paid a sale, a shift movement or an advance payment stays: it can be inactivated.
    Referencia("encerravendaitem", "id_formapgto", "emp_001");
    // These three tables name their company column id_empresa, while encerravendaitem calls it
    // emp_001, hence the separate call above.
    for (const char* tabela : {"caixaitem", "venda_pag_antecipado", "venda_transacao_tef"})
        Referencia(tabela, "id_formapgto", "id_empresa");

    // The card fee from 0.01 %, so that fees under 1 % can be kept; the term in days.
    Faixa("taxa_cartao", "Taxa do cartão", 0.01, 99);
    Faixa("prazo_cartao", "Prazo", 1, 100);
    RegraCampo("sit_001", [this] { AtualizaControlesForma(); });
    RegraCampo("sfi_codigo", [this] { AtualizaControlesForma(); });
    RegraCampo("b_fiado", [this] { AtualizaControles(); });
    RegraCampo("id_conta", [this] { AtualizaConta(); });
    RegraCampo("id_contacorrente", [this] { AtualizaContaBancaria(); });
    // Switching card control off empties the account, the term and the fee, so no leftover values
    // are saved behind disabled controls. btSalvarClick demands the same three fields when the
    // control is on.
    RegraCampo("utiliza_controle_cartao", [this] {
        if (!Campo("utiliza_controle_cartao").AsBoolean()) {
            DefineCampo("id_contacorrente", Null);
            DefineCampo("prazo_cartao", Null);
            DefineCampo("taxa_cartao", Null);
        }
        AtualizaControlesForma();
    });
    // Shows the document list as the box is ticked. Unticking sets tipo_fiscal to 0, which matches
    // no entry (SAT 1, ECF 2, NFCE 3) and so means that none is chosen. The guard keeps a record
    // that is merely being viewed from being changed.
    RegraCampo("emite_fiscal", [this] {
        if (!EmEdicao()) return;
        const bool emite = Campo("emite_fiscal").AsBoolean();
        cbtipo_fiscal->setVisible(emite);
        if (!emite) DefineCampo("tipo_fiscal", 0);
    });
    // Returning true lets the record pass. A form marked as credit sale with no account is refused
    // and the account box gets the focus.
    Verificacao([this] {
        if (Campo("b_fiado").AsBoolean() && Campo("id_conta").IsEmpty())
            return Recusa("Informe o tipo de conta para Fiado!", edCodConta, "Atenção", DialogIcon::Information);
        return true;
    });

    // False when the setting is absent. Despite its name, true is the value that makes the fiscal
    // controls available on this screen.
    ckOcultar_menu_fiscal = LerLogicoXML("ckOcultar_menu_fiscal", ArquivoConfiguracao(), false);
    resize(720, 560);
    Abre();
    // The fiscal document is chosen at each closing unless the payment forms choose it.
    cxFiscal->setVisible(ckOcultar_menu_fiscal);
    // With the setting off, a record that Abre left in editing has its fiscal choice reset, so
    // nothing hidden from the operator is saved. A record opened only for viewing keeps its stored
    // values.
    if (!ckOcultar_menu_fiscal) {
        cbtipo_fiscal->setVisible(false);
        if (EmEdicao()) {
            DefineCampo("emite_fiscal", false);
            DefineCampo("tipo_fiscal", 0);
        }
    }
}

// Credit card (3) or debit card (4) in the list of cbForma. Other kinds, such as 11 for "Pix
// Dinâmico", do not count even though money may arrive electronically.
bool TfrmDetalheFormaPgto::Cartao() const {
    const int tipo = Campo("sfi_codigo").AsInteger();
    return tipo == 3 || tipo == 4;
}

// Starting values of a new form, numbered within the current company. Integration starts at 2, not
// integrated, and the switches start off, so the card checks of btSalvarClick stay quiet until the
// operator turns something on. Description and kind of payment get no default and are left to the
// operator.
void TfrmDetalheFormaPgto::NovoRegistro() {
    DefineCampo("for_001", ProximoCodigo("formapgto", "for_001", ProjetoAtual().iEmp, "emp_001", ""));
    DefineCampo("emp_001", ProjetoAtual().iEmp);
    DefineCampo("dat_001_1", Clock::Now());
    DefineCampo("usu_001_1", ProjetoAtual().iUsuario);
    DefineCampo("sit_001", 4);
    DefineCampo("b_fiado", false);
    DefineCampo("b_devolucao", false);
    DefineCampo("codigo_ecf", "1");
    DefineCampo("b_tef", "F");
    DefineCampo("bandeira_cartao", "O");
    DefineCampo("tipo_integracao", 2);
    DefineCampo("utiliza_controle_cartao", false);
    DefineCampo("emite_fiscal", false);
    DefineCampo("tipo_fiscal", 0);
}

// Brings the unbound parts of the screen in line with the record just read. AtualizaConta returns
// early when there is no account, without refreshing the controls, so the last call is needed on
// its own.
void TfrmDetalheFormaPgto::AposLeitura() {
    AtualizaConta();
    AtualizaContaBancaria();
    AtualizaControlesForma();
}

// Derives captions, visibility and enabling from the record. It can run with no record at all, so
// each field read is preceded by TemRegistro; the status box then falls back to "Ativo" and the
// card controls are hidden or disabled.
void TfrmDetalheFormaPgto::AtualizaControlesForma() {
    const int situacao = TemRegistro() ? Campo("sit_001").AsInteger() : 0;
    ckSituacao->setText(situacao == 3 ? "Inativo" : "Ativo");
    const bool cartao = TemRegistro() && Cartao();
    lblCNPJ->setVisible(cartao);
    edCNPJ->setVisible(cartao);
    const bool controle = TemRegistro() && Campo("utiliza_controle_cartao").AsBoolean();
    // The account box is unbound and has no Habilita condition, so it and its button are enabled
    // here by hand: only while editing and with card control on.
    edContabancaria->setEnabled(EmEdicao() && controle);
    btBuscaContabancaria->setEnabled(EmEdicao() && controle);
    AtualizaControles();
}

// The base sets its own buttons first, so the states set here have the last word. The account
// search stays enabled for any form being edited; acBuscaConta itself checks for "Tipo Fiado".
void TfrmDetalheFormaPgto::ValidaBotoes() {
    TfrmModeloCadastroSimples::ValidaBotoes();
    btBuscaConta->setEnabled(EmEdicao());
    AtualizaControlesForma();
}

// Shows the name of the credit-sale account, accepting only an active one (situation 4) of the
// current company.
void TfrmDetalheFormaPgto::AtualizaConta() {
    lblConta->clear();
    if (!TemRegistro() || Campo("id_conta").IsEmpty()) return;
    std::string descricao;
    if (BuscaValorString(descricao, "select descricao from conta where id_situacao=4 and id_conta=:conta and id_empresa=:emp",
                         {Campo("id_conta"), ProjetoAtual().iEmp}, "Conta", true)) {
        lblConta->setText(QString::fromStdString(descricao));
    } else if (EmEdicao()) {
        // While editing, a code that finds no such account is emptied. When merely viewing, the
        // stored code stays and the label is blank. Running again on the emptied field ends at the
        // first check above.
        DefineCampo("id_conta", Null);
    }
    AtualizaControlesForma();
}

// Writes the stored code and its bank details to the unbound controls. For bank 10, branch 20 and
// account 30 the label reads "10  - 20  - 30". If no active account of the company matches, the
// code stays in the box and the label keeps the plain "Conta".
void TfrmDetalheFormaPgto::AtualizaContaBancaria() {
    const Variant conta = TemRegistro() ? Campo("id_contacorrente") : Variant(Null);
    edContabancaria->setText(conta.IsEmpty() ? QString() : QString::fromStdString(conta.AsString()));
    lblContabancaria->setText("Conta");
    if (conta.IsEmpty()) return;
    TQuery q;
    if (AbreSQL(q, "select banco, agencia, conta from contacorrente where id_situacao = 4 and id_empresa = :emp"
                   " and id_contacorrente = :conta",
                {ProjetoAtual().iEmp, conta}))
        lblContabancaria->setText(QString::fromStdString(q.Field(0).AsString() + "  - " + q.Field(1).AsString() +
                                                         "  - " + q.Field(2).AsString()));
}

void TfrmDetalheFormaPgto::edContabancariaExit() {
    const std::string texto = Trim(edContabancaria->text().toStdString());
    if (texto.empty()) return;
    int codigo = 0;
    // The validator admits digits of any length, so a text such as 99999999999, too large for an
    // int, can get this far.
    if (!TryStrToInt(texto, codigo)) {
        MessageBox("Codigo da conta bancaria inválido!", "Atenção", DialogIcon::Warning);
        lblContabancaria->clear();
        return;
    }
    int existe = 0;
    // Only whether a row is found matters; existe is not used afterwards. The filter is the one
    // AtualizaContaBancaria applies, so a code accepted here can also be described there.
    if (!BuscaValorInteiro(existe, "select id_contacorrente from contacorrente where id_situacao = 4 and id_empresa = :emp"
                                   " and id_contacorrente = :conta",
                           {ProjetoAtual().iEmp, codigo}, "", false)) {
        MessageBox("Conta corrente não encontrado!", "Atenção", DialogIcon::Warning);
        lblContabancaria->clear();
        edContabancaria->clear();
        // An unknown code must not leave an earlier account in the record, so the field is emptied
        // along with the box, and the focus returns for another try.
        DefineCampo("id_contacorrente", Null);
        edContabancaria->setFocus();
        return;
    }
    // The number is stored, not the text: "007" goes in as 7.
    DefineCampo("id_contacorrente", codigo);
}

// Lets the operator pick the account from a list, for a credit-sale form being edited. The filter
// matches the lookup in AtualizaConta, so a picked account is not rejected there. The field
// changes only when the search reports a choice.
void TfrmDetalheFormaPgto::acBuscaConta() {
    edCodConta->setFocus();
    if (!EmEdicao() || !Campo("b_fiado").AsBoolean()) return;
    Variant conta;
    if (PesquisaRegistro(this, " select id_conta, descricao,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from conta ",
                         {0, 1, 2}, {"Código", "Conta", "Status"}, 0, 1,
                         " id_situacao=4 and id_empresa=" + std::to_string(ProjetoAtual().iEmp), conta))
        DefineCampo("id_conta", conta);
}

// Same course as acBuscaConta, but tied to card control. The chosen code goes to the field, and
// the rule on id_contacorrente updates the box and its label.
void TfrmDetalheFormaPgto::acBuscaContabancaria() {
    edContabancaria->setFocus();
    if (!EmEdicao() || !Campo("utiliza_controle_cartao").AsBoolean()) return;
    Variant conta;
    if (PesquisaRegistro(this, "select id_contacorrente, banco, conta,titular from contacorrente ", {0, 1, 2, 3},
                         {"Código", "Banco", "Conta", "Titular"}, 0, 1,
                         " id_situacao=4 and id_empresa=" + std::to_string(ProjetoAtual().iEmp), conta))
        DefineCampo("id_contacorrente", conta);
}

// When the base refuses, the screen is left as it is. A new form starts without a fiscal coupon,
// so the document list is hidden.
bool TfrmDetalheFormaPgto::btNovoClick() {
    if (!TfrmModeloCadastroSimples::btNovoClick()) return false;
    cbtipo_fiscal->setVisible(false);
    edDescricao->setFocus();
    return true;
}

// Prepares the fiscal controls once the base has allowed editing. A form that issues no coupon
// gets tipo_fiscal 0, whatever was stored.
bool TfrmDetalheFormaPgto::btEditarClick() {
    if (!TfrmModeloCadastroSimples::btEditarClick()) return false;
    if (!Campo("emite_fiscal").AsBoolean()) {
        DefineCampo("tipo_fiscal", 0);
        cbtipo_fiscal->setVisible(false);
    } else {
        // The list appears only if the workstation lets payment forms choose the document;
        // otherwise the stored choice stays out of sight.
        cbtipo_fiscal->setVisible(ckOcultar_menu_fiscal);
    }
    edDescricao->setFocus();
    return true;
}

bool TfrmDetalheFormaPgto::btSalvarClick() {
    if (!EmEdicao()) return false;
    // The edit being typed in posts its value first.
    if (!PostaEditores()) return false;
    // Saving can be asked for while the cursor is still in the unbound account box, so its text is
    // taken over here. This has to come before the test for an empty id_contacorrente.
    edContabancariaExit();
    auto alerta = [](const std::string& mensagem, QWidget* foco) {
        return Recusa(mensagem, foco, kAlerta, DialogIcon::Warning);
    };
    // With card control on, the fee, the term and the receiving account are all required. The
    // first one missing is reported and gets the focus, and the record is not saved.
    if (Campo("utiliza_controle_cartao").AsBoolean()) {
        if (Campo("taxa_cartao").IsEmpty()) return alerta("O valor da taxa de cartão não pode ser vazio", edTaxaCartao);
        if (Campo("taxa_cartao").AsFloat() <= 0)
            return alerta("O valor da taxa de cartão não pode ser menor ou iqual a 0", edTaxaCartao);
        if (Campo("prazo_cartao").AsInteger() <= 0)
            return alerta("O prazo de cartão não pode ser menor ou iqual a 0", edPrazoCartao);
        if (Campo("id_contacorrente").IsEmpty()) return alerta("Conta corrente não pode ser vazio", edContabancaria);
    }
    // The fiscal document is the forms' choice only where the workstation lets them choose it.
    if (ckOcultar_menu_fiscal && Campo("emite_fiscal").AsBoolean() && Campo("tipo_fiscal").AsInteger() == 0)
        return alerta("Por favor selecione uma opção válida: SAT, ECF ou NFC-e", cbForma);
    if (Campo("tipo_integracao").AsInteger() == 0) return alerta("Por favor selecione o Tipo de Integração", cbTipoIntegracao);
    // The CNPJ box is hidden for kinds other than cards, so its value is dropped: a form changed
    // from credit card (3) to cash (1) does not keep an acquirer the operator can no longer see.
    if (!Cartao() && !Campo("cnpjcred").IsEmpty()) DefineCampo("cnpjcred", Null);
    // The acquirer is required only for a card with integrated payment (1). With 2, not
    // integrated, a card form may be saved without it.
    if (Campo("tipo_integracao").AsInteger() == 1 && Cartao() && Trim(Campo("cnpjcred").AsString()).empty())
        return alerta("Por favor informe o CNPJ Credenciadora", edCNPJ);
    // The two flags are stored differently: b_tef holds the letters T and F, b_pos a boolean.
    if (Campo("b_tef").AsString() == "T" && Campo("b_pos").AsBoolean())
        return alerta("Por favor não utilizar TEF e POS na mesma forma de pagamento", cxTEF);
    return TfrmModeloCadastroSimples::btSalvarClick();
}

}  // namespace vantre
