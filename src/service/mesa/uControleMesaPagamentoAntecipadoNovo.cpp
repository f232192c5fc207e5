/*
 * Takes one advance payment for a sale, by cash, cheque, card or another form, and prints its
 * receipt. Cash and cheque go straight to SalvaPagamento; a menu item first passes through
 * PopupItemClick, which for an integrated form asks for the card brand or charges the card through
 * chamaTef. The card manager and the database cannot commit together, so the order is fixed:
 * charge, record the approval, write the payment, confirm the charge. When a step fails,
 * DesfazCartao undoes the charge and a payment already written is reversed. id_transacao_tef_
 * links these steps: above 0 it means a charge is still waiting to be confirmed or undone.
 */
#include "service/mesa/uControleMesaPagamentoAntecipadoNovo.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "report/PreparedReport.h"
#include "report/ReportScreens.h"
#include "sales/ParcelasPagamento.h"
#include "service/mesa/uControleMesaRelatorios.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/BandeiraCartao.h"
#include "shell/venda/TransacoesTef.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"
#include "ui/TouchKeyboard.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The caption of a menu item as its text: the first "&" out, trimmed.
std::string SemAtalho(std::string s) {
    const auto p = s.find('&');
    if (p != std::string::npos) s.erase(p, 1);
    return Trim(s);
}

// There is no minus key, in line with eventFilter, which swallows the minus of the physical
// keyboard.
TTouchKeyRows TecladoNumerico() {
    auto d = [](char c) { return TTouchKey::Digit(c); };
    return {{d('7'), d('8'), d('9')},
            {d('4'), d('5'), d('6')},
            {d('1'), d('2'), d('3')},
            {d('0'), TTouchKey::Char(",", Qt::Key_Comma, ","), TTouchKey::Named("<-", Qt::Key_Backspace)},
            {TTouchKey::Named("Enter", Qt::Key_Return, 3)}};
}

}  // namespace

// Builds the widgets first and reads the database and settings last, because that part fills in
// labels and buttons that must already exist. The screen registers itself for the card module at
// the very end, when the panel and memo the module writes to are in place.
TfrmControleMesaPagamentoAntecipadoNovo::TfrmControleMesaPagamentoAntecipadoNovo(QWidget* owner, int id_venda,
                                                                                 int id_usuario_, double valor_maximo_,
                                                                                 bool modo_touch_)
    : TfrmModelo(owner), venda(id_venda), id_usuario(id_usuario_), valor_maximo(valor_maximo_), modo_touch(modo_touch_) {
    setObjectName("frmControleMesaPagamentoAntecipadoNovo");
    setWindowTitle("Controle de mesa - Pagamento antecipado");
    auto* v = new QVBoxLayout(pnPrincipal);
    lbTitulo = new QLabel("PAGAMENTO ANTECIPADO", pnPrincipal);
    lbTitulo->setObjectName("lbTitulo");
    lbTitulo->setAlignment(Qt::AlignCenter);
    QFont f = lbTitulo->font();
    f.setBold(true);
    f.setPointSize(16);
    lbTitulo->setFont(f);
    v->addWidget(lbTitulo);
    lbMesaComanda = new QLabel(pnPrincipal);
    lbMesaComanda->setObjectName("lbMesaComanda");
    lbMesaComanda->setAlignment(Qt::AlignCenter);
    lbMesaComanda->setFont(f);
    v->addWidget(lbMesaComanda);

    auto* campos = new QFormLayout;
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    // Key presses of the amount go through eventFilter, which also looks at pAguardeTef; that
    // panel is created further down, before key events can arrive.
    edValor->installEventFilter(this);
    campos->addRow("Valor", edValor);
    edAutorizacao = new QLineEdit(pnPrincipal);
    edAutorizacao->setObjectName("edAutorizacao");
    edAutorizacao->setMaxLength(60);
    campos->addRow(QString::fromUtf8("Nro. autorização"), edAutorizacao);
    edObservacao = new QPlainTextEdit(pnPrincipal);
    edObservacao->setObjectName("edObservacao");
    edObservacao->setFixedHeight(70);
    edObservacao->setTabChangesFocus(true);
    campos->addRow(QString::fromUtf8("Observações"), edObservacao);
    v->addLayout(campos);
    // Keeps the note to 1000 characters. setPlainText fires textChanged again, but by then the
    // size is 1000 and the second pass changes nothing.
    connect(edObservacao, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edObservacao->toPlainText();
        if (t.size() > 1000) edObservacao->setPlainText(t.left(1000));
    });

    auto* linha = new QHBoxLayout;
    // Buttons start disabled; CarregaBotoes enables those that have a payment form behind them.
    auto botao = [&](QPushButton*& b, const char* nome, const char* texto) {
        b = new QPushButton(QString::fromUtf8(texto), pnPrincipal);
        b->setObjectName(nome);
        b->setMinimumHeight(50);
        b->setEnabled(false);
        linha->addWidget(b);
    };
    botao(btDinheiro, "btDinheiro", "Dinheiro");
    botao(btCheque, "btCheque", "Cheque");
    botao(btCredito, "btCredito", "Crédito");
    botao(btDebito, "btDebito", "Débito");
    botao(btOutra, "btOutra", "Outra");
    botao(btFiado, "btFiado", "Fiado");
    v->addLayout(linha);
    pmCredito = new QMenu(this);
    pmCredito->setObjectName("pmCredito");
    pmDebito = new QMenu(this);
    pmDebito->setObjectName("pmDebito");
    pmOutra = new QMenu(this);
    pmOutra->setObjectName("pmOutra");
    // These three buttons only open their menus and need no click handler; the work hangs on the
    // menu items that CarregaBotoes adds.
    btCredito->setMenu(pmCredito);
    btDebito->setMenu(pmDebito);
    btOutra->setMenu(pmOutra);
    // RunGuarded stands between the handler and Qt because the write rethrows exceptions, and Qt
    // does not support exceptions leaving a slot.
    connect(btDinheiro, &QPushButton::clicked, this, [this] { RunGuarded([this] { btDinheiroClick(); }); });
    connect(btCheque, &QPushButton::clicked, this, [this] { RunGuarded([this] { btChequeClick(); }); });

    pAguardeTef = new QFrame(pnPrincipal);
    pAguardeTef->setObjectName("pAguardeTef");
    pAguardeTef->setFrameShape(QFrame::Box);
    auto* pa = new QVBoxLayout(pAguardeTef);
    lAguardeTef = new QLabel("Por favor aguarde...", pAguardeTef);
    lAguardeTef->setObjectName("lAguardeTef");
    lAguardeTef->setAlignment(Qt::AlignCenter);
    lAguardeTef->setWordWrap(true);
    pa->addWidget(lAguardeTef);
    pAguardeTef->hide();
    v->addWidget(pAguardeTef);
    // Never shown: it only collects the voucher lines from AdicionaComprovante until
    // GravaComprovantes files and prints them.
    MemoCupomTEF = new QPlainTextEdit(this);
    MemoCupomTEF->setObjectName("MemoCupomTEF");
    MemoCupomTEF->hide();

    if (modo_touch) {
        teclado = new TTouchKeyboard(TecladoNumerico(), pnPrincipal);
        teclado->setObjectName("teclado");
        v->addWidget(teclado);
    }
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(modo_touch ? 570 : 640, modo_touch ? 620 : 400);

    // The caption line, the default form, the new row, the printer settings, the buttons.
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    // The caption depends on ven_024: "M" gives the table's name, "C" gives for example "COMANDA
    // 12" when ven_026 is 12, and other values give "VENDA". It is shown here and reused in the
    // cash movement, the reversal and the receipt.
    AbreSQL(q,
            "select case when v.ven_024 = 'M' then coalesce(m.mes_002, '') when v.ven_024 = 'C' then"
            " concat('COMANDA', ' ', v.ven_026) else 'VENDA' end from venda v left join mesa m on m.emp_001 = v.emp_001"
            " and m.mes_001 = v.ven_025 where v.ven_001 = :venda and v.emp_001 = :emp",
            {venda, emp});
    mesa_comanda = q.RecordCount() > 0 ? q.Field(0).AsString() : "VENDA";
    lbMesaComanda->setText(Q(mesa_comanda));
    pagamento.id_venda = venda;
    pagamento.id_usuario = id_usuario;
    pagamento.valor = 0;
    // A starting form only: the payment buttons replace it before saving. When no form qualifies
    // it stays 0, which SalvaPagamento refuses.
    AbreSQL(q,
            "select for_001 from formapgto where emp_001 = :emp and sit_001 = 4 and not b_fiado and not b_devolucao"
            " order by for_001 limit 1",
            {emp});
    pagamento.id_formapgto = q.RecordCount() > 0 ? q.Field(0).AsInteger() : 0;
    const std::string cfg = ArquivoConfiguracao();
    sCamImpCaixa = LerTextoXML("CAMIMPCAIXA", cfg, "");
    impressora_modo_pos = LerOpcaoXML("CXMODOIMPCAIXA", cfg, 0) == 1;
    CarregaBotoes();
    edValor->setFocus();
    // The card-payment module writes its vouchers and messages here while this screen lives.
    RegistraTelaTef(TOrdemTelaTef::otPagamentoAntecipado, this);
}

// The card module holds a pointer to this screen, so it must be withdrawn before the object goes
// away.
TfrmControleMesaPagamentoAntecipadoNovo::~TfrmControleMesaPagamentoAntecipadoNovo() { RemoveTelaTef(this); }

// Reads which forms the company has for each button and fills the three menus. It adds items
// without clearing the menus, so it is meant to run once, from the constructor.
void TfrmControleMesaPagamentoAntecipadoNovo::CarregaBotoes() {
    const BotoesPagamento b = LeBotoesPagamento(ProjetoAtual().iEmp);
    // The inner slot copies the form and prefix because it runs long after this method has
    // returned; the guarded call inside may use references, as it finishes within the click. An
    // item without a form (0) stays visible but disabled.
    auto item = [this](QMenu* menu, const QString& caption, int forma, const std::string& prefixo) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(caption);
        a->setData(forma);
        a->setEnabled(forma > 0);
        connect(a, &QAction::triggered, this, [this, forma, prefixo, a] {
            RunGuarded([&] { PopupItemClick(forma, prefixo, a->text().toStdString()); });
        });
    };
    forma_dinheiro = b.dinheiro;
    forma_cheque = b.cheque;
    credito_tef = b.credito.tef;
    credito_pos = b.credito.pos;
    debito_tef = b.debito.tef;
    debito_pos = b.debito.pos;
    for (const FormaBotao& f : b.outras) item(pmOutra, Q(f.nome), f.id, "");
    // The prefix tells credit from debit on the receipt, since both menus carry the same captions:
    // "Débito " with "POS" becomes "DÉBITO POS" for a form without integration. The items of
    // pmOutra use their own name alone.
    item(pmCredito, "TEF", credito_tef, "Crédito ");
    item(pmCredito, "POS", credito_pos, "Crédito ");
    item(pmDebito, "TEF", debito_tef, "Débito ");
    item(pmDebito, "POS", debito_pos, "Débito ");
    btDinheiro->setEnabled(forma_dinheiro > 0);
    btCheque->setEnabled(forma_cheque > 0);
    btCredito->setEnabled(b.credito.habilitado);
    btDebito->setEnabled(b.debito.habilitado);
    btOutra->setEnabled(!b.outras.empty());
    btFiado->setEnabled(false);  // a credit sale is no advance payment
}

void TfrmControleMesaPagamentoAntecipadoNovo::Atencao(const std::string& texto) {
    MessageBox(texto, "Atenção", DialogIcon::Information);
}

// The sign is dropped, so -25.00 counts as 25.00; both the checks and the payment take the amount
// from here.
double TfrmControleMesaPagamentoAntecipadoNovo::Valor() const { return std::fabs(edValor->Value()); }

// Compares in whole cents with the limit given when the screen was opened: with 80.00, an amount
// of 80.00 passes and 80.01 is refused. Payments taken elsewhere since then are not seen here; the
// database checks in PopupItemClick and in the write cover those.
bool TfrmControleMesaPagamentoAntecipadoNovo::ValidaValor() {
    const long long centavos = std::llround(Valor() * 100.0);
    const char* erro = nullptr;
    if (centavos <= 0) erro = kMsgValorInvalido;
    else if (centavos > std::llround(valor_maximo * 100.0)) erro = kMsgValorSuperiorVenda;
    if (!erro) return true;
    Atencao(erro);
    edValor->setFocus();
    return false;
}

// Cash needs no authorisation or brand, so the form and its receipt text are set and the payment
// is saved at once. Cheque works the same way.
void TfrmControleMesaPagamentoAntecipadoNovo::btDinheiroClick() {
    if (!forma_dinheiro) return;
    pagamento.id_formapgto = forma_dinheiro;
    sFormaPgto = "DINHEIRO";
    SalvaPagamento();
}

void TfrmControleMesaPagamentoAntecipadoNovo::btChequeClick() {
    if (!forma_cheque) return;
    pagamento.id_formapgto = forma_cheque;
    sFormaPgto = "CHEQUE";
    SalvaPagamento();
}

// Handles a menu item. The form is read again from the database, so one no longer active since the
// menu was filled does nothing. The integrated forms collect authorisation and brand first, and
// each early return leaves the payment unsaved.
void TfrmControleMesaPagamentoAntecipadoNovo::PopupItemClick(int id_formapgto, const std::string& prefixo,
                                                             const std::string& caption) {
    if (id_pagamento > 0) return;
    TQuery q;
    if (!AbreSQL(q,
                 "select for_001, for_002, emp_001, b_fiado, b_devolucao, sfi_codigo, bandeira_cartao, tipo_integracao,"
                 " cnpjCred, b_tef = 'T' as b_tef, b_pos from formapgto where emp_001=:emp and for_001 = :codigo"
                 " and sit_001=4",
                 {ProjetoAtual().iEmp, id_formapgto}))
        return;
    // Set before the card is charged, because chamaTef records this form with the approval.
    pagamento.id_formapgto = id_formapgto;
    std::string texto = prefixo;
    if (q.FieldByName("tipo_integracao").AsInteger() == 1) {
        const bool tef = q.FieldByName("b_tef").AsBoolean();
        sAutorizacao = Trim(edAutorizacao->text().toStdString());
        // A form that is not TEF must have its authorisation typed in by the operator; for a TEF
        // charge the number comes with the manager's answer and replaces what was typed.
        if (!tef && sAutorizacao.empty()) {
            Atencao("Informe a Autorização de Operação!");
            edAutorizacao->setFocus();
            return;
        }
        if (Trim(q.FieldByName("cnpjCred").AsString()).empty()) {
            Atencao("CNPJ Credenciadora Cartão não cadastrado.\rVerifique o cadastro da forma de pagamento!");
            return;
        }
        // The amount must be checked before the card is charged: SalvaPagamento skips this check
        // once a charge exists.
        if (!ValidaValor()) return;
        if (q.FieldByName("b_pos").AsBoolean()) {
            // No charge is made from here on this path, so id_transacao_tef_ stays 0 and the
            // payment is saved without a confirm or undo step. Leaving the brand question
            // unanswered abandons the payment.
            BandeiraCartaoPOS b;
            if (!PerguntaBandeiraCartao(false, b)) return;
            sCodBandeira = b.codbandeira;
            sDescBandeira = b.descbandeira;
        } else {
            // Nothing is charged for an amount the sale no longer owes (another workstation took a
            // payment meanwhile); the write checks it once more.
            if (std::llround(Valor() * 100.0) >
                std::llround(ValorAbertoAntecipado(ConexaoPadrao(), ProjetoAtual().iEmp, venda) * 100.0)) {
                Atencao(kMsgValorSuperiorVenda);
                edValor->setFocus();
                return;
            }
            if (!chamaTef(CodigoPagamentoCartao(q.FieldByName("sfi_codigo").AsInteger()), Valor())) return;
        }
        texto += " " + sDescBandeira;
    } else {
        texto += SemAtalho(caption);
    }
    sFormaPgto = AnsiUpperCase(Trim(texto));
    pagamento.autorizacao = sAutorizacao;
    pagamento.codbandeira = sCodBandeira;
    pagamento.descbandeira = sDescBandeira;
    SalvaPagamento();
}

// Charges the card and records the approval. It returns true only when both are done, with the
// answer, amount and transaction id kept in the members for saving, confirming or undoing. On
// failure it hides the waiting panel, and apart from a plain refusal it shows a message or
// rethrows.
bool TfrmControleMesaPagamentoAntecipadoNovo::chamaTef(const std::string& crt, double valor) {
    StatusTransacao = false;
    PagamentoCartao* tef = PagamentoCartaoAtual();
    if (!tef) {
        Atencao("Pagamento com cartão (TEF) não disponível nesta estação!");
        return false;
    }
    MostraAguardeTef(true);
    bool pronto = false;
    try {
        const int tipo = LerInteiroXML("TEF_TIPO", ArquivoConfiguracao(), 1);
        // A configured type of 0 or less is treated as 1, which is also the default when the
        // setting is absent.
        pronto = tef->Inicializa(tipo > 0 ? tipo : 1);
    } catch (const ECartaoDeCupomPendente& e) {
        // This case is caught by its own handler so that its own text is shown; other failures
        // leave pronto false and end in the general message below.
        MostraAguardeTef(false);
        MessageBox(e.Message(), "Atenção", DialogIcon::Warning);
        return false;
    } catch (const std::exception&) {
    }
    if (!pronto) {
        MostraAguardeTef(false);
        MessageBox("GP para tipo de pagamento solicitado não instalado.", "Informação do Sistema",
                   DialogIcon::Information);
        return false;
    }
    RespostaCartao r;
    bool aprovada = false;
    try {
        aprovada = tef->AdicionarPagamento(crt, valor, OperacaoPagamentoCartao(crt), r);
    } catch (const std::exception& e) {
        MostraAguardeTef(false);
        // The program's own exceptions can give their class name; others are shown under the plain
        // name "Exception".
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MessageBox((ex ? ex->ClassName() : std::string("Exception")) + "ERRO: " + e.what(), "Atenção",
                   DialogIcon::Error);
        return false;
    }
    MostraAguardeTef(false);
    if (!aprovada) return false;

    // On record before anything else: a cut now finds it approved and not kept, and the manager's
    // next start undoes it. The payment's write keeps it ("C") in its own transaction, and only
    // then is it confirmed (SalvaPagamento): a cut after the write finds it kept and confirms it.
    if (r.documento.empty()) r.documento = IntToStr(venda);
    // If the approval cannot be recorded, nothing in the database would lead back to the charge,
    // so it is undone at once. A failure of that undo is swallowed so that the caller receives the
    // original error.
    try {
        id_transacao_tef_ = RegistraAprovacaoTef(ProjetoAtual().iEmp, venda, 0, pagamento.id_formapgto, valor, r);
    } catch (...) {
        try {
            tef->DesfazTransacao(valor, r.documento, r);
        } catch (...) {
        }
        throw;
    }
    // The charged amount is kept apart from the edit field: from now on the payment is saved, and
    // if need be undone, with exactly what the card was charged.
    resposta_ = r;
    valor_cartao_ = valor;
    TransacaoComTef = true;
    StatusTransacao = true;
    sAutorizacao = r.autorizacao;
    sCodBandeira = r.codbandeira;
    sDescBandeira = r.descbandeira;
    return true;
}

// Confirms the charge once its payment is written. Without a card module, or on an exception, it
// counts as not confirmed; the transaction id is then left in place so that DesfazCartao can act
// on it.
bool TfrmControleMesaPagamentoAntecipadoNovo::ConfirmaCartao() {
    PagamentoCartao* tef = PagamentoCartaoAtual();
    bool confirmada = false;
    std::string erro;
    try {
        confirmada = tef && tef->ConfirmaTransacao(resposta_);
    } catch (const std::exception& e) {
        erro = e.what();
    }
    if (confirmada) {
        // The confirmation is marked as sent only when the answer does not already say so.
        // Clearing the id afterwards makes a later DesfazCartao do nothing.
        if (!resposta_.cnf_enviado) MarcaCnfEnviadoTef(id_transacao_tef_);
        id_transacao_tef_ = 0;
        return true;
    }
    const auto l = TransacaoTef(id_transacao_tef_);
    Atencao("Não foi possível confirmar a transação de cartão de " +
            (l ? DescricaoTransacaoTef(*l) : FormatFloat("R$ #,##0.00", valor_cartao_)) + "." +
            (erro.empty() ? "" : "\n" + erro));
    return false;
}

// Undoes the pending charge and returns true when no charge stands: there was none, it was already
// undone, or the manager undid it now. False means the charge remains and the operator has been
// told.
bool TfrmControleMesaPagamentoAntecipadoNovo::DesfazCartao() {
    if (id_transacao_tef_ <= 0) return true;
    const int id = id_transacao_tef_;
    // Cleared before the attempt, so a second call does not try to undo the same charge again.
    id_transacao_tef_ = 0;
    const auto antes = TransacaoTef(id);
    if (antes && antes->situacao == 'D') return true;  // the manager itself undid it
    // The status to go back to if the undo fails. A charge whose payment was written is "C" and
    // must return to "C", because that payment stays.
    const char volta = antes && antes->situacao == 'C' ? 'C' : 'A';
    // "U" marks an undo in progress, entered from "A" or "C". A successful undo goes A, U, D; a
    // failed one on a kept charge goes C, U, C.
    MudaSituacaoTef(id, "AC", 'U');
    bool desfeita = false;
    try {
        PagamentoCartao* tef = PagamentoCartaoAtual();
        desfeita = tef && tef->DesfazTransacao(valor_cartao_, resposta_.documento, resposta_);
    } catch (const std::exception&) {
    }
    MudaSituacaoTef(id, "U", desfeita ? 'D' : volta);
    if (!desfeita) {
        const auto l = TransacaoTef(id);
        Atencao("A transação de cartão de " + (l ? DescricaoTransacaoTef(*l) : FormatFloat("R$ #,##0.00", valor_cartao_)) +
                " não pôde ser desfeita. Verifique no Gerenciador TEF.");
    }
    return desfeita;
}

// Writes the collected voucher lines to Tef.txt in code page 1252 with CR LF line ends, then
// prints them. With no voucher the file is still written, empty, so it does not keep the text of
// an earlier payment; printing is skipped.
void TfrmControleMesaPagamentoAntecipadoNovo::GravaComprovantes() {
    std::string arquivo;
    const QStringList linhas = MemoCupomTEF->toPlainText().split('\n');
    const std::string texto = MemoCupomTEF->toPlainText().toStdString();
    if (!Trim(texto).empty())
        for (const QString& l : linhas) arquivo += l.toStdString() + "\r\n";
    WriteFileAtomically(ProgramFolder::File("Tef.txt"), ToCodePage(arquivo, "CP1252"));
    // In POS mode the voucher goes to "CAIXA", otherwise to the printer set in CAMIMPCAIXA.
    if (!Trim(texto).empty())
        ImprimeComprovanteTef(impressora_modo_pos, texto, impressora_modo_pos ? "CAIXA" : sCamImpCaixa);
}

// Writes the payment and settles the card charge, if there is one. It returns true only when the
// payment stands, and then the screen has closed; after false the screen stays open for another
// try.
bool TfrmControleMesaPagamentoAntecipadoNovo::SalvaPagamento() {
    if (id_pagamento > 0) return false;  // one payment per screen
    // Taken once at the start, because ConfirmaCartao and DesfazCartao clear the id while the
    // later steps still need to know this was a card payment.
    const bool cartao = id_transacao_tef_ > 0;
    if (!cartao && !ValidaValor()) return false;
    if (pagamento.id_formapgto <= 0) {
        Atencao("Selecione uma forma de pagamento!");
        return false;
    }
    // For a card, the charged amount is used and not the field, which may have been edited since.
    pagamento.valor = cartao ? valor_cartao_ : Valor();
    pagamento.observacao = edObservacao->toPlainText().toStdString();
    pagamento.observacao_caixa = "Pagamento antecipado " + mesa_comanda + pagamento.observacao;
    pagamento.id_transacao_tef = id_transacao_tef_;
    int id = 0;
    try {
        id = GravaPagamentoAntecipado(ConexaoPadrao(), ProjetoAtual().iEmp, ProjetoAtual().iIDCaixa, pagamento);
    } catch (...) {
        // An exception means the payment was not saved, so the charge is undone before the error
        // goes on to the guarded click handler.
        if (cartao) DesfazCartao();
        throw;
    }
    if (id <= 0) {
        // Not written: the charge must not stand.
        if (cartao) DesfazCartao();
        return false;
    }
    // The confirmation comes after the write on purpose: a charge confirmed first could be left
    // with no payment if the write were then refused.
    if (cartao && !ConfirmaCartao()) {
        // Written but the charge not confirmed: undone at the manager, the payment reversed with it.
        // Not undone, the charge stands (kept) and so does its payment.
        if (DesfazCartao()) {
            // The last argument says the charge is already undone; without it the reversal would
            // be refused, as this form is paid through the integration.
            EstornaPagamentoAntecipado(ConexaoPadrao(), ProjetoAtual().iEmp, ProjetoAtual().iIDCaixa, id, id_usuario,
                                       mesa_comanda, true);
            return false;
        }
    }
    // From here the payment is final, and a set id_pagamento blocks a second one from this screen.
    // This point is also reached when the charge could be neither confirmed nor undone, since its
    // payment then stays.
    id_pagamento = id;
    id_transacao_tef_ = 0;
    if (cartao) GravaComprovantes();
    if (MessageBox("Deseja imprimir o recibo do pagamento?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) ==
        DialogResult::Yes)
        ImprimeRecibo();
    // Tag 1 marks a payment taken, while btCancelarClick leaves 0.
    Tag = 1;
    accept();
    return true;
}

// Builds the receipt as one narrow page of text lines. It uses the form text and amount set by the
// payment just saved, so it belongs after SalvaPagamento has written.
TPreparedReport TfrmControleMesaPagamentoAntecipadoNovo::ReciboPagamento() const {
    const int emp = ProjetoAtual().iEmp;
    // The sale as the pre-bill reads it, without the cover.
    TQuery v;
    ParametrosPreConta pc;
    pc.id_empresa = emp;
    pc.id_venda = venda;
    AbreVendaMesaRep(v, pc);
    TQuery q;
    // nullif turns empty parts into nulls, which concat_ws skips, so no stray comma appears: "Rua
    // A", "10" and "Centro" give "Rua A, 10 - Centro", and without the last part "Rua A, 10". The
    // customer name typed on the sale comes before the registered one.
    AbreSQL(q,
            "select e.emp_003, concat_ws(', ', nullif(e.cep_004, ''), nullif(e.emp_007, '')) ||"
            " coalesce(' - ' || nullif(e.cep_003, ''), '') as endereco, coalesce(e.emp_013, '') as fone,"
            " coalesce(nullif(v.nome_cliente, ''), c.cli_002, '') as cliente from venda v join empresas e on"
            " e.emp_001 = v.emp_001 left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
            " where v.ven_001 = :venda and v.emp_001 = :emp",
            {venda, emp});
    const bool tem = q.RecordCount() > 0, tem_venda = v.RecordCount() > 0;
    // A missing row gives empty text instead of reading a field that is not there, so the receipt
    // still prints with its labels.
    auto campo = [&](const char* nome) { return tem ? q.FieldByName(nome).AsString() : std::string(); };
    auto data = [&](const char* nome) {
        return tem_venda && !v.FieldByName(nome).IsNull()
                   ? FormatDateTime("dd/mm/yyyy hh:nn:ss", v.FieldByName(nome).AsDateTime())
                   : std::string();
    };
    struct Linha {
        std::string texto;
        bool centro, negrito;
    };
    const std::vector<Linha> linhas = {
        {"*** CUPOM PARA SIMPLES CONFERENCIA *** ", true, true},
        {"*** NAO É DOCUMENTO FISCAL ***", true, true},
        {campo("emp_003"), true, true},
        {campo("endereco"), true, false},
        {"Fone.: " + campo("fone"), true, false},
        {"", false, false},
        {tem_venda ? v.FieldByName("descricao_mesa").AsString() : mesa_comanda, true, true},
        {"Cliente: " + campo("cliente"), false, false},
        {"Abertura: " + data("data_abertura"), false, false},
        {"Fechamento: " + data("data_atual"), false, false},
        {"", false, false},
        {"*** RECIBO DE PAGAMENTO ***", true, true},
        {sFormaPgto, false, false},
        {"R$: " + FormatFloat("#,##0.00", pagamento.valor), false, true},
        {"", false, false},
        {"Vantre - sistema de gestão para restaurantes e bares", true, false},
    };
    TPreparedReport r;
    r.Title = "Recibo de pagamento";
    TPreparedPage p;
    p.Width = MMToUnits(80);
    // The page grows with its lines: 16 lines of 4.5 mm and a margin of 3 mm above and below give
    // 78 mm. A line added to the list lengthens the page by itself.
    const double margem = MMToUnits(3), altura = MMToUnits(4.5);
    double y = margem;
    for (const Linha& l : linhas) {
        TDrawItem t;
        t.X = margem;
        t.Y = y;
        t.W = p.Width - 2 * margem;
        t.H = altura;
        t.Text = l.texto;
        t.Font.Name = "Arial";
        t.Font.Size = 8;
        t.Font.Bold = l.negrito;
        t.HAlign = l.centro ? THAlign::Center : THAlign::Left;
        t.Literal = true;
        p.Items.push_back(std::move(t));
        y += altura;
    }
    p.Height = y + margem;
    r.Pages.push_back(std::move(p));
    return r;
}

void TfrmControleMesaPagamentoAntecipadoNovo::ImprimeRecibo() {
    GetReportScreens().Preview(ReciboPagamento(), {sCamImpCaixa, 1, false, "Recibo de pagamento"});
}

// Calls the reject of QDialog directly, bypassing any override between it and this class.
void TfrmControleMesaPagamentoAntecipadoNovo::btCancelarClick() {
    Tag = 0;
    QDialog::reject();
}

// Called by the card module, possibly several times for one charge; the lines pile up in the
// hidden memo in the order they come. The first argument is not used.
void TfrmControleMesaPagamentoAntecipadoNovo::AdicionaComprovante(int, const std::vector<std::string>& linhas) {
    for (const std::string& l : linhas) MemoCupomTEF->appendPlainText(Q(l));
}

// An empty message brings back the standard waiting text, so the panel is never left blank.
void TfrmControleMesaPagamentoAntecipadoNovo::MostraMensagem(bool, const std::string& mensagem) {
    lAguardeTef->setText(Q(mensagem.empty() ? std::string("Por favor aguarde...") : mensagem));
}

std::string TfrmControleMesaPagamentoAntecipadoNovo::MensagemOperador() const {
    return lAguardeTef->text().toStdString();
}

// The text is reset both on showing and on hiding, so a message from an earlier charge does not
// reappear with the next one.
void TfrmControleMesaPagamentoAntecipadoNovo::MostraAguardeTef(bool mostra) {
    lAguardeTef->setText("Por favor aguarde...");
    pAguardeTef->setVisible(mostra);
}

void TfrmControleMesaPagamentoAntecipadoNovo::HabilitaTelaTef(bool habilitada) { pnPrincipal->setEnabled(habilitada); }

// Handles keys typed in the amount field; returning true consumes the key, and the rest goes to
// the base class.
bool TfrmControleMesaPagamentoAntecipadoNovo::eventFilter(QObject* o, QEvent* e) {
    if (o == edValor && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Minus) return true;  // the minus key is ignored
        // While the card is being processed, Escape asks the module to interrupt. It must be
        // consumed here, because a QDialog closes on Escape and would end the screen in the middle
        // of the charge.
        if (pAguardeTef->isVisible() && k == Qt::Key_Escape) {
            SolicitaInterrupcaoTef();
            return true;
        }
    }
    return TfrmModelo::eventFilter(o, e);
}

}  // namespace vantre
