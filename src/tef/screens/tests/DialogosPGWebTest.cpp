// The dialogs of a PayGo Web capture against the stand-in library: the menu and its choice, the
// typed field that refuses a bad answer in place and masks a password, the PIN-pad wait with its
// cancel, the timed message and the PIX QR code; screenshots of the menu, the field and the wait.

#include "TEFDialogosTeste.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QThread>

#include <QElapsedTimer>
#include <algorithm>

#include "tef/DAZaTEFDPayGoWeb.h"
#include "tef/tests/TEFPGWebTeste.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Holds a PayGo Web component wired to the real dialogs, with scripted answers and a simulated
// library. Member order matters: `api` and `sim` are initialized from `c`, so they must come after
// it.
struct PGWebComDialogos {
    AmbientePGWebLimpo ambiente;
    ScriptedDialogs dialogs;
    ComponenteTEFTeste c;
    TDAZaTEFPGWebAPI& api = c.t.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb).PGWebAPI();
    PGWebSimulada sim{c.pasta.File("TEF/PGWeb")};

    PGWebComDialogos() {
        AppTEF();
        SetProcessMessagesHook(&ProcessaEventos);
        VinculaDialogosTEF(c.t);
        api.SetPathLib(PastaPGWebLibSimulada());
        // Sleeps 3 ms whatever is asked, so polling loops pass quickly but still give up the
        // processor.
        api.Dormir = [](int) { QThread::msleep(3); };
        TfrmMensagemTEF::EscalaTempo = 0.01;
    }
    // The hook and the time scale are global and outlive this object. When a test creates a second
    // one, the end of that one resets both for the first as well.
    ~PGWebComDialogos() {
        TfrmMensagemTEF::EscalaTempo = 1.0;
        SetProcessMessagesHook(nullptr);
    }
    // Plays one sale whose steps are `secao`. The script is in place before Inicializar, and the
    // log is cleared after it, so Chamou sees calls from the transaction and not from the
    // start-up.
    bool Transacao(const std::string& secao) {
        sim.Roteiro("transacao 33\n" + secao + "\nfim_transacao\n");
        api.Inicializar();
        sim.LimparChamadas();
        api.IniciarTransacao(PWOPER_SALE);
        return api.ExecutarTransacao();
    }
    // Counts how often a window was run as a dialog; the log holds its class name as the text.
    int Modais(const char* nome) const {
        const auto& s = dialogs.Shown();
        return int(std::count_if(s.begin(), s.end(), [&](const ShownDialog& d) { return d.Text == nome; }));
    }
    bool Chamou(const std::string& chamada) const {
        const auto ch = sim.Chamadas();
        return std::find(ch.begin(), ch.end(), chamada) != ch.end();
    }
};

// The spaces around the prompt and " LOJA " are deliberate: the test expects both trimmed. The
// values 1, 4 and 2 differ from the row numbers, so sending a row by mistake would be noticed.
const std::string kMenuParcelas =
    "captura\nid 59\ntipo 1\nprompt  PARCELAMENTO \natalho 1\nitem 1\n"
    "menu A VISTA|1\nmenu  LOJA |4\nmenu ADM|2\nfim\n";

// Each entry ends in a comma so that the final event can follow directly: Nada(2) + "OK" gives
// "NOTHING,NOTHING,OK".
std::string Nada(int vezes) {
    std::string s;
    for (int i = 0; i < vezes; ++i) s += "NOTHING,";
    return s;
}

}  // namespace

TEST(DialogosPGWeb, MenuShowsTheOptionsPreselectedAndSendsTheChosenValue) {
    PGWebComDialogos p;
    std::string titulo;
    std::vector<std::string> opcoes;
    int preselecionada = -1;
    // Capturing by reference is fine here, because the handler runs inside Transacao, while these
    // locals are alive.
    p.dialogs.OnModal("TfrmMenuTEF", [&](ModalScreen& s) {
        auto& f = Tela<TfrmMenuTEF>(s);
        titulo = f.lTitulo->text().toStdString();
        for (int i = 0; i < f.lbOpcoes->count(); ++i) opcoes.push_back(f.lbOpcoes->item(i)->text().toStdString());
        preselecionada = f.lbOpcoes->currentRow();
        EXPECT_FALSE(f.btVoltar->isVisibleTo(&f));
        f.lbOpcoes->setCurrentRow(2);
        f.show();
        SalvaTela(f, "pgweb_menu.png");
        f.Confirma();
        return f.result();
    });
    ASSERT_TRUE(p.Transacao(kMenuParcelas));
    EXPECT_EQ(titulo, "PARCELAMENTO");
    EXPECT_EQ(opcoes, (std::vector<std::string>{"1 - A VISTA", "2 - LOJA", "3 - ADM"}));
    EXPECT_EQ(preselecionada, 1);
    // Row 2 is "ADM|2", so the library gets its value "2" and not the label or the number 3 shown
    // before it.
    EXPECT_EQ(p.sim.Recebidos(59), std::vector<std::string>{"2"});

    // No handler is queued for this second set, so its menu closes unanswered.
    PGWebComDialogos cancela;  // the menu unanswered (closed): the capture is cancelled, nothing sent
    EXPECT_FALSE(cancela.Transacao(kMenuParcelas));
    EXPECT_EQ(cancela.Modais("TfrmMenuTEF"), 1);
    EXPECT_TRUE(cancela.sim.Recebidos(59).empty());
}

TEST(DialogosPGWeb, TypedFieldRefusesABadAnswerInPlaceAndMasksAPassword) {
    PGWebComDialogos p;
    std::string aviso;
    bool ficouAberto = false;
    QLineEdit::EchoMode eco = QLineEdit::Normal;
    p.dialogs.OnModal("TfrmCampoTEF", [&](ModalScreen& s) {
        auto& f = Tela<TfrmCampoTEF>(s);
        EXPECT_EQ(f.lTitulo->text().toStdString(), "CPF DO CLIENTE");
        f.show();
        f.edResposta->setText("111.222.333-44");
        // Both parts are needed: Confirma reports the refusal, and a result still at 0 shows that
        // done() was not called.
        ficouAberto = !f.Confirma() && f.result() == 0;
        aviso = f.lAviso->text().toStdString();
        SalvaTela(f, "pgweb_campo.png");
        f.edResposta->setText("529.982.247-25");
        EXPECT_TRUE(f.Confirma());
        return f.result();
    });
    // Queued second, so it answers the second capture of the script, the password.
    p.dialogs.OnModal("TfrmCampoTEF", [&](ModalScreen& s) {
        auto& f = Tela<TfrmCampoTEF>(s);
        eco = f.edResposta->echoMode();
        f.edResposta->setText("1234");
        f.Confirma();
        return f.result();
    });
    ASSERT_TRUE(p.Transacao("captura\nid 58\ntipo 2\nprompt CPF DO CLIENTE\nentrada 1\nvalidacao 3\n"
                            "msgvalidacao DOCUMENTO INVALIDO\nfim\ncaptura\nid 245\ntipo 17\nfim\n"));
    EXPECT_TRUE(ficouAberto) << "a refused answer keeps the dialog open";
    EXPECT_EQ(aviso, "DOCUMENTO INVALIDO");
    // The refused document was corrected within the same window; opening it again would make this
    // 3.
    EXPECT_EQ(p.Modais("TfrmCampoTEF"), 2) << "the document asked once, the password once";
    // The library receives the digits alone, although the operator typed dots and a dash.
    EXPECT_EQ(p.sim.Recebidos(58), std::vector<std::string>{"52998224725"});
    EXPECT_EQ(eco, QLineEdit::Password);
    EXPECT_EQ(p.sim.Recebidos(245), std::vector<std::string>{"1234"});

    // A value typed twice: both typings asked, compared by the manager.
    PGWebComDialogos dupla;
    // One handler for each typing. `digitado` is captured by value, since the handlers run after
    // the loop has ended.
    for (const char* digitado : {"99887766", "99887766"})
        dupla.dialogs.OnModal("TfrmCampoTEF", [digitado](ModalScreen& s) {
            auto& f = Tela<TfrmCampoTEF>(s);
            f.edResposta->setText(digitado);
            f.Confirma();
            return f.result();
        });
    ASSERT_TRUE(dupla.Transacao("captura\nid 58\ntipo 2\nprompt TELEFONE\nvalidacao 6\n"
                                "msgconfirmacao CONFIRME O TELEFONE\nfim\n"));
    EXPECT_EQ(dupla.Modais("TfrmCampoTEF"), 2);
    // Two windows were answered but a single value goes out.
    EXPECT_EQ(dupla.sim.Recebidos(58), std::vector<std::string>{"99887766"});
}

TEST(DialogosPGWeb, PinPadWaitShowsTheStepAndItsCancelAbortsTheTransaction) {
    PGWebComDialogos p;
    std::string operacao, mensagem;
    // Watches from within the event loop while Transacao blocks below. It holds back until the
    // PIN-pad's message has arrived, so that both texts are there before the click ends the wait.
    Observador o([&] {
        auto* w = JanelaAberta<TfrmAguardaPinPadTEF>("TfrmAguardaPinPadTEF");
        if (!w || w->lMensagem->text().isEmpty()) return;
        operacao = w->lOperacao->text().toStdString();
        mensagem = w->lMensagem->text().toStdString();
        SalvaTela(*w, "pgweb_pinpad.png");
        w->btCancela->click();
    });
    // The 200 idle events keep the PIN-pad busy long enough for the observer to click; the OK at
    // the end would otherwise let the transaction succeed.
    EXPECT_FALSE(p.Transacao("captura\nid 3\ntipo 6\nfim\npinpad DISPLAY:DIGITE A SENHA," + Nada(200) + "OK\n"));
    o.Para();
    EXPECT_EQ(operacao, "Aguardando a senha no PIN-pad");
    EXPECT_EQ(mensagem, "DIGITE A SENHA");
    EXPECT_TRUE(p.Chamou("PPAbort"));
    // The round of Aguarda that reports the cancel also hides its window.
    EXPECT_EQ(JanelaAberta<TfrmAguardaPinPadTEF>("TfrmAguardaPinPadTEF"), nullptr);

    // Left alone, the wait ends with the PIN-pad and its window goes.
    PGWebComDialogos sozinho;
    bool viu = false;
    // Looked at on every pass of the event loop: the wait may last less than any timer's interval.
    Observador o2([&] { viu = viu || JanelaAberta<TfrmAguardaPinPadTEF>("TfrmAguardaPinPadTEF"); }, 0);
    EXPECT_TRUE(sozinho.Transacao("captura\nid 3\ntipo 6\nfim\npinpad " + Nada(10) + "OK\n"));
    o2.Para();
    EXPECT_TRUE(viu);
    EXPECT_FALSE(sozinho.Chamou("PPAbort"));
    EXPECT_EQ(JanelaAberta<TfrmAguardaPinPadTEF>("TfrmAguardaPinPadTEF"), nullptr);
}

TEST(DialogosPGWeb, TimedMessageStaysItsTimeThenTheEarlierMessageComesBack) {
    PGWebComDialogos p;
    // The set-up shortened timed messages to a hundredth; this test measures real time, and the
    // destructor puts the scale back.
    TfrmMensagemTEF::EscalaTempo = 1.0;
    using TM = TDAZaTEFPGWebAPITerminalMensagem;
    // A time of -1 makes this a standing message: the call returns and the window stays.
    p.api.OnExibeMensagem("AGUARDE", TM::tmCliente, -1);
    auto* w = JanelaAberta<TfrmMensagemTEF>("TfrmMensagemTEF");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lMensagemCliente->text().toStdString(), "AGUARDE");

    std::string durante;
    Observador o([&] {
        // Keeps the first operator text seen, so later passes can't overwrite it.
        if (auto* m = JanelaAberta<TfrmMensagemTEF>("TfrmMensagemTEF"))
            if (durante.empty()) durante = m->lMensagemOperador->text().toStdString();
    });
    QElapsedTimer relogio;
    relogio.start();
    // Addressed to the operator alone, so the customer's "AGUARDE" is not replaced while this one
    // shows.
    p.api.OnExibeMensagem("SENHA INVALIDA", TM::tmOperador, 300);
    const qint64 passou = relogio.elapsed();
    o.Para();
    EXPECT_EQ(durante, "SENHA INVALIDA");
    // Leaves some room under 300, because Qt's default coarse timers may fire up to 5% early, here
    // at 285 ms. The upper bound is wide to allow for a slow machine.
    EXPECT_GE(passou, 280);
    EXPECT_LT(passou, 3000);
    EXPECT_TRUE(w->lMensagemOperador->text().isEmpty());
    EXPECT_EQ(w->lMensagemCliente->text().toStdString(), "AGUARDE") << "the standing message is back";

    // OK ends it at once.
    Observador ok([&] {
        // The button is visible just during a timed message, so the check keeps the observer from
        // clicking at other moments.
        if (auto* m = JanelaAberta<TfrmMensagemTEF>("TfrmMensagemTEF"); m && m->btOK->isVisible()) m->btOK->click();
    });
    relogio.restart();
    // With a minute asked for, returning in under five seconds can only come from the click.
    p.api.OnExibeMensagem("CARTAO REMOVIDO", TM::tmOperador, 60000);
    EXPECT_LT(relogio.elapsed(), 5000);
    ok.Para();

    // Empties both labels, and with no text left the window hides itself.
    p.api.OnExibeMensagem("", TM::tmTodas, -1);  // the end of a transaction clears everything
    EXPECT_EQ(JanelaAberta<TfrmMensagemTEF>("TfrmMensagemTEF"), nullptr);
}

TEST(DialogosPGWeb, PixQrCodeShowsWhileTheCustomerPaysAndGoesAtTheEnd) {
    PGWebComDialogos p;
    std::string dados, espera;
    bool imagem = false;
    Observador o([&] {
        auto* qr = JanelaAberta<TfrmQRCodeTEF>("TfrmQRCodeTEF");
        auto* w = JanelaAberta<TfrmAguardaPinPadTEF>("TfrmAguardaPinPadTEF");
        // Waits until the code and the PIN-pad wait are open together, and records them once:
        // after that `dados` is no longer empty.
        if (!qr || !w || !dados.empty()) return;
        dados = qr->lDados->text().toStdString();
        // A null pixmap would mean that encoding failed and the text stood alone.
        imagem = !qr->imgQRCode->pixmap().isNull();
        espera = w->lOperacao->text().toStdString();
        SalvaTela(*qr, "pgweb_qrcode.png");
    }, 0);  // on every pass of the event loop: the customer's wait may last less than any timer's interval
    const std::string qr = "captura\nid 0\ntipo 20\nprompt PAGUE COM PIX\nqrcode 00020101021226PIXVANTRE\nfim\n";
    // The five idle events stand for the customer paying while the code is on screen; the same
    // capture then comes once more, before the closing one.
    ASSERT_TRUE(p.Transacao(qr + "pinpad " + Nada(5) + "OK\n" + qr + "captura\nid 0\ntipo 18\nprompt OBRIGADO\nfim\n"));
    o.Para();
    EXPECT_EQ(dados, "00020101021226PIXVANTRE");
    EXPECT_TRUE(imagem);
    EXPECT_EQ(espera, "Aguardando o pagamento pelo QR Code");
    // The window must be gone when the transaction returns, without the test closing it.
    EXPECT_EQ(JanelaAberta<TfrmQRCodeTEF>("TfrmQRCodeTEF"), nullptr);
}
