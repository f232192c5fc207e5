// The PayGo Web capture step: the answers to the captures the stand-in library asks for (menus,
// typed fields and their checks, the card with its fall-back to typing, PIN-pad steps, checkout
// messages and the PIX QR code), the automatic answers, the refusals, and the log that never
// shows a card number, an expiry, a holder or a password.

#include "tef/DAZaTEFPGWebAPI.h"

#include "TEFPGWebTeste.h"
#include "TEFPonteSimulada.h"
#include "base/Clock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantre;
using namespace vantre::test;

namespace {

// Plays scripted captures through the real api against a simulated library and checks what the
// user was shown and what the library got back. A test queues its answers in d, calls Transacao
// with the script of its captures, then reads the recorded dialogs and Recebidos. The order of the
// members matters: the environment is cleared before the api is built, the folder exists before
// sim takes its path, and d is built before the api and outlives it, since the api's handlers
// point into d.
struct CapturaPGWeb {
    AmbientePGWebLimpo ambiente;
    TempFolder pasta;
    DialogosPGWeb d;
    TDAZaTEFPGWebAPI api;
    PGWebSimulada sim{pasta.File("TEF/PGWeb")};

    CapturaPGWeb() {
        d.Ligar(api);
        d.LigarQRCode(api);
        api.SetPathLib(PastaPGWebLibSimulada());
        // An empty function stands in for Dormir, so whatever the api waits through it costs the
        // tests no time.
        api.Dormir = [](int) {};
    }
    // Wraps the section in a transaction script and runs it as a sale, returning the result of
    // ExecutarTransacao. The handlers were tied in the constructor, so they are already in place
    // when Inicializar runs.
    bool Transacao(const std::string& secao) {
        sim.Roteiro("transacao 33\n" + secao + "\nfim_transacao\n");
        api.Inicializar();
        // Drops the calls recorded during Inicializar, so what the tests find in Chamadas belongs
        // to the transaction alone.
        sim.LimparChamadas();
        api.IniciarTransacao(PWOPER_SALE);
        return api.ExecutarTransacao();
    }
    std::vector<std::string> Recebidos(int id) const { return sim.Recebidos(id); }
};

// The values 1, 4 and 2 differ from the positions on purpose, so sending a position in place of a
// value would show. The blanks around PARCELAMENTO and LOJA must be gone when the menu is
// displayed.
const std::string kMenuParcelas =
    "captura\nid 59\ntipo 1\nprompt  PARCELAMENTO \natalho 1\nitem 1\n"
    "menu A VISTA|1\nmenu  LOJA |4\nmenu ADM|2\nfim\n";

}  // namespace

TEST(TEFPGWebCaptura, MenuNumbersItsOptionsAndSendsTheChosenValue) {
    CapturaPGWeb c;
    // Answers are indexes from 0: index 2 is the option labelled "3 - ADM", and its value 2 is
    // sent. Index 1 would have sent 4.
    c.d.escolhas = {2};
    ASSERT_TRUE(c.Transacao(kMenuParcelas));
    ASSERT_EQ(c.d.menus.size(), 1u);
    EXPECT_EQ(c.d.menus[0].titulo, "PARCELAMENTO");
    EXPECT_EQ(c.d.menus[0].opcoes, (std::vector<std::string>{"1 - A VISTA", "2 - LOJA", "3 - ADM"}));
    EXPECT_EQ(c.d.menus[0].preselecionado, 1);
    EXPECT_EQ(c.Recebidos(59), std::vector<std::string>{"2"});

    // The valid indexes are 0 to 2, so 3 is handled as a cancelled menu: the transaction fails
    // with -2491 and nothing is sent for 59.
    CapturaPGWeb fora;
    fora.d.escolhas = {3};  // index 3 of 3 options
    EXPECT_FALSE(fora.Transacao(kMenuParcelas));
    EXPECT_EQ(fora.api.DadosDaTransacao().ValueInfo(0), "-2491");
    EXPECT_TRUE(fora.Recebidos(59).empty());
}

TEST(TEFPGWebCaptura, AutomaticAnswersFromSettingsAndExtraParameters) {
    CapturaPGWeb c;
    // One answer serves three captures: 27 and 32513 are filled from the settings and must open no
    // dialog, which leaves 99 for 17.
    c.d.respostas = {"99"};
    // The blanks are trimmed and, as no port is given, 17502 is appended and also becomes
    // PortaTCP.
    c.api.SetEnderecoIP(" 10.0.0.5 ");
    c.api.PortaPinPad = -1;
    ASSERT_TRUE(c.Transacao("captura\nid 27\ntipo 2\nfim\ncaptura\nid 32513\ntipo 2\nfim\n"
                            "captura\nid 17\ntipo 2\nfim\n"));
    EXPECT_EQ(c.Recebidos(27), std::vector<std::string>{"10.0.0.5:17502"});
    EXPECT_EQ(c.api.PortaTCP(), "17502");
    EXPECT_EQ(c.Recebidos(32513), std::vector<std::string>{"0"});
    EXPECT_TRUE(c.d.campos.size() == 1 && c.Recebidos(17).size() == 1) << "an empty capture point goes to the dialog";

    // An extra parameter given while the transaction runs (those of before went with its opening)
    // answers its menu, only with one of the menu's values.
    auto comParametro = [](CapturaPGWeb& k, const char* valor) {
        // The recorder is kept in exibe and still called, so messages go on reaching d. AGUARDE,
        // the first step of the scripts below, is the hook that sets the parameter once the
        // transaction is open.
        auto exibe = k.api.OnExibeMensagem;
        k.api.OnExibeMensagem = [&k, exibe, valor](const std::string& m, TDAZaTEFPGWebAPITerminalMensagem t, int ms) {
            if (m == "AGUARDE") k.api.ParametrosAdicionais().SetValueInfo(59, valor);
            exibe(m, t, ms);
        };
    };
    CapturaPGWeb p;
    comParametro(p, "4");
    // 4 is the value of LOJA, so it is sent without the menu being opened.
    ASSERT_TRUE(p.Transacao("resultado 111 AGUARDE\n" + kMenuParcelas));
    EXPECT_TRUE(p.d.menus.empty());
    EXPECT_EQ(p.Recebidos(59), std::vector<std::string>{"4"});

    CapturaPGWeb r;
    // 8 is none of the values 1, 4 and 2, so the transaction fails with a message instead of
    // falling back to the menu.
    comParametro(r, "8");
    EXPECT_FALSE(r.Transacao("resultado 111 AGUARDE\n" + kMenuParcelas));
    EXPECT_TRUE(r.d.Mostrou("tmOperador 5000: ParametrosAdicionais: Valor 8 é inválido para PWINFO_FINTYPE"));
}

TEST(TEFPGWebCaptura, TypedFieldsAreCheckedAndAskedAgain) {
    // Double typing: a different second answer shows the validation message and starts over.
    CapturaPGWeb c;
    // One answer is enough although the script asks for validation 6, double typing: field 245
    // replaces it with 100. A second dialog would find the queue empty, cancel and fail the
    // transaction.
    c.d.respostas = {"1234"};
    ASSERT_TRUE(c.Transacao("captura\nid 245\ntipo 17\nvalidacao 6\nmsgvalidacao SENHAS DIFERENTES\n"
                            "msgconfirmacao REDIGITE A SENHA\nfim\n"));
    ASSERT_EQ(c.d.campos.size(), 1u);
    EXPECT_EQ(c.d.campos[0].Titulo, "INFORME A SENHA DO GERENTE");
    EXPECT_EQ(c.d.campos[0].ValidacaoDado, 100) << "the manager's password overrides the validation";
    EXPECT_TRUE(c.d.campos[0].OcultarDadosDigitados);
    EXPECT_EQ(c.Recebidos(245), std::vector<std::string>{"1234"});

    CapturaPGWeb dupla;
    // 77 is typed, 78 fails as its confirmation, and the third dialog carries the confirmation
    // title again. Its 77 matches the first answer, which was kept, so three dialogs are enough.
    dupla.d.respostas = {"77", "78", "77"};
    ASSERT_TRUE(dupla.Transacao("captura\nid 58\ntipo 2\nprompt TELEFONE\nvalidacao 6\n"
                                "msgvalidacao NAO CONFERE\nmsgconfirmacao CONFIRME O TELEFONE\nfim\n"));
    ASSERT_EQ(dupla.d.campos.size(), 3u);
    EXPECT_EQ(dupla.d.campos[1].Titulo, "CONFIRME O TELEFONE");
    EXPECT_TRUE(dupla.d.Mostrou("tmOperador 5000: NAO CONFERE"));
    EXPECT_EQ(dupla.d.campos[2].Titulo, "CONFIRME O TELEFONE");
    EXPECT_EQ(dupla.Recebidos(58), std::vector<std::string>{"77"});

    // Bounds of a numeric field, then a valid answer.
    CapturaPGWeb b;
    // 501 is above the maximum of 500 and is asked again; 500 itself passes, so the limit is
    // inclusive.
    b.d.respostas = {"501", "500"};
    ASSERT_TRUE(b.Transacao("captura\nid 78\ntipo 2\nentrada 1\nvmax 500\nmsgmaior VALOR ALTO\nfim\n"));
    EXPECT_TRUE(b.d.Mostrou("tmOperador 5000: VALOR ALTO"));
    EXPECT_EQ(b.Recebidos(78), std::vector<std::string>{"500"});

    // The capture done three times; the merchant's document goes as its digits.
    CapturaPGWeb t;
    // Each of the three rounds opens its own dialog and sends its own value. "a" and "b" hold no
    // digits, so they go as empty strings rather than being skipped.
    t.d.respostas = {"11.222.333/0001-81", "a", "b"};
    ASSERT_TRUE(t.Transacao("captura\nid 28\ntipo 2\nvezes 3\nfim\n"));
    EXPECT_EQ(t.d.campos.size(), 3u);
    EXPECT_EQ(t.Recebidos(28), (std::vector<std::string>{"11222333000181", "", ""}));

    CapturaPGWeb cancela;
    cancela.d.respostas = {"x", "<cancela>"};
    EXPECT_FALSE(cancela.Transacao("captura\nid 42\ntipo 2\nvezes 3\nfim\n"));
    EXPECT_EQ(cancela.d.campos.size(), 2u) << "a cancelled dialog ends the captures";
}

TEST(TEFPGWebCaptura, ValidationOfATypedAnswer) {
    // Under this clock the 12/25 below is already past and still passes: the check does not refuse
    // an expired card.
    Clock::SetFixed(EncodeDateTime(2026, 12, 16, 10, 0, 0));
    TDAZaTEFPGWebAPI api;
    // An empty mensagem means the answer is accepted, and depois is the text left in the answer,
    // which the check rewrites. Punctuation goes even when the answer is refused: 13/25 becomes
    // 1325 and fails for its month. 29/02 passes in 24, a leap year, and fails in 25. Validation 2
    // checks the last digit against the others: after 1234567890 a 0 passes and a 1 fails. A
    // maximum of 0 sets no limit, so 999999 passes.
    struct {
        uint8_t validacao, entrada;
        uint32_t minimo, maximo;
        const char* resposta;
        const char* mensagem;
        const char* depois;
    } casos[] = {
        {4, 1, 0, 0, "12/25", "", "1225"},
        {4, 1, 0, 0, "13/25", "INVALIDO", "1325"},
        {4, 1, 0, 0, "125", "INVALIDO", "125"},
        {5, 1, 0, 0, "29/02/24", "", "290224"},
        {5, 1, 0, 0, "29/02/25", "INVALIDO", "290225"},
        {2, 1, 0, 0, "1234567890-0", "", "12345678900"},
        {2, 1, 0, 0, "12345678901", "INVALIDO", "12345678901"},
        {3, 1, 0, 0, "529.982.247-25", "", "52998224725"},
        {3, 1, 0, 0, "11.222.333/0001-82", "INVALIDO", "11222333000182"},
        {1, 3, 0, 0, "", "INVALIDO", ""},
        {0, 1, 0, 500, "501", "MAIOR", "501"},
        {0, 1, 0, 0, "999999", "", "999999"},
        {0, 1, 10, 0, "9", "MENOR", "9"},
        {0, 1, 10, 0, "x", "MENOR", "x"},  // not a number reads as -1
        {0, 3, 0, 500, "501", "", "501"},   // limits only for numeric fields
    };
    for (const auto& k : casos) {
        TDAZaTEFPGWebAPIDefinicaoCampo d;
        d.ValidacaoDado = k.validacao;
        d.TiposEntradaPermitidos = k.entrada;
        d.ValorMinimo = k.minimo;
        d.ValorMaximo = k.maximo;
        // The blanks are there to show that the message comes back trimmed.
        d.MsgValidacao = " INVALIDO ";
        d.MsgDadoMaior = "MAIOR";
        d.MsgDadoMenor = "MENOR";
        std::string r = k.resposta;
        EXPECT_EQ(api.ValidarRespostaCampo(r, d), k.mensagem) << int(k.validacao) << " " << k.resposta;
        EXPECT_EQ(r, k.depois);
    }
    // The fixed clock is shared by the whole process and would leak into later tests. The loop
    // uses EXPECT, which carries on after a failure, so this line is still reached.
    Clock::Reset();
}

TEST(TEFPGWebCaptura, CardReadFallsBackToTypingTheNumberAndExpiry) {
    CapturaPGWeb c;
    // The number is typed after the FALLBACK event, 13/25 is refused for its month and asked
    // again, and 12/25 goes to field 194 as 1225. That makes three dialogs.
    c.d.respostas = {"4111111111111111", "13/25", "12/25"};
    ASSERT_TRUE(c.Transacao("captura\nid 193\ntipo 3\ncartao 2\nprompt PASSE O CARTAO\nfim\n"
                            "pinpad DISPLAY:INSIRA OU PASSE,NOTHING,FALLBACK\n"));
    const auto chamadas = c.sim.Chamadas();
    EXPECT_EQ(std::count(chamadas.begin(), chamadas.end(), "PP GetCard 0"), 1);
    EXPECT_TRUE(c.d.Mostrou("tmTodas -1: INSIRA OU PASSE"));
    // Three events but two waits: DISPLAY and NOTHING keep the loop going, while FALLBACK ends the
    // read.
    EXPECT_EQ(c.d.esperas, (std::vector<std::string>{"ppGetCard", "ppGetCard"}));
    EXPECT_EQ(c.Recebidos(193), std::vector<std::string>{"4111111111111111"});
    ASSERT_EQ(c.d.campos.size(), 3u);
    EXPECT_EQ(c.d.campos[1].Titulo, "VENCIMENTO CARTAO");
    EXPECT_EQ(c.d.campos[1].MascaraDeCaptura, "@@/@@");
    EXPECT_EQ(c.Recebidos(194), std::vector<std::string>{"1225"});

    // Read with the typed number as an alternative: a cancelled read offers typing only when set.
    const std::string cartao = "captura\nid 193\ntipo 3\ncartao 3\nvencimento 1\nfim\npinpad CANCEL\n";
    CapturaPGWeb semOferta;
    EXPECT_FALSE(semOferta.Transacao(cartao));
    EXPECT_TRUE(semOferta.d.campos.empty());
    CapturaPGWeb comOferta;
    // With this set, the same CANCEL event opens the typing dialog. Only the number is queued: an
    // expiry dialog would find no answer and cancel the transaction.
    comOferta.api.PerguntarCartaoDigitadoAposCancelarLeitura = true;
    comOferta.d.respostas = {"5555555555554444"};
    EXPECT_TRUE(comOferta.Transacao(cartao));
    EXPECT_EQ(comOferta.Recebidos(193), std::vector<std::string>{"5555555555554444"});
    EXPECT_TRUE(comOferta.Recebidos(194).empty()) << "no expiry asked when the capture says so";
}

TEST(TEFPGWebCaptura, PinPadStepsFollowTheEventLoopAndCanBeCancelled) {
    CapturaPGWeb c;
    ASSERT_TRUE(c.Transacao("captura\nid 3\ntipo 6\nfim\npinpad DISPLAY:DIGITE A SENHA,OK\n"
                            "captura\nid 0\ntipo 13\nfim\n"));
    EXPECT_TRUE(c.d.Mostrou("tmTodas -1: DIGITE A SENHA"));
    EXPECT_TRUE(c.d.Mostrou("tmTodas -1: REMOVER O CARTAO")) << "after the PIN-pad was used";
    const auto chamadas = c.sim.Chamadas();
    EXPECT_NE(std::find(chamadas.begin(), chamadas.end(), "PP GetPIN 0"), chamadas.end());
    EXPECT_NE(std::find(chamadas.begin(), chamadas.end(), "PP RemoveCard"), chamadas.end());

    CapturaPGWeb cancela;
    // Waits count from 0, so the first one passes and the second cancels. The OK at the end of the
    // events is never reached, and PPAbort has to be sent to the library for the step left
    // running.
    cancela.d.cancelarEspera = 1;
    EXPECT_FALSE(cancela.Transacao("captura\nid 3\ntipo 6\nfim\npinpad NOTHING,NOTHING,NOTHING,OK\n"));
    EXPECT_EQ(cancela.d.esperas.size(), 2u);
    const auto ch = cancela.sim.Chamadas();
    EXPECT_NE(std::find(ch.begin(), ch.end(), "PPAbort"), ch.end());
    EXPECT_EQ(cancela.api.DadosDaTransacao().ValueInfo(0), "-2491");
}

TEST(TEFPGWebCaptura, PixQrCodeIsHandedOnceAndRemovedAtTheEnd) {
    CapturaPGWeb c;
    // The same code is captured twice but handed over once; the empty string that follows is the
    // signal to remove it. All three captures still wait, the closing message included.
    const std::string qr = "captura\nid 0\ntipo 20\nprompt PAGUE COM PIX\nqrcode 00020101021226PIX\nfim\n";
    ASSERT_TRUE(c.Transacao(qr + qr + "captura\nid 0\ntipo 18\nprompt OBRIGADO\nfim\n"));
    EXPECT_EQ(c.d.qrcodes, (std::vector<std::string>{"00020101021226PIX", ""}));
    EXPECT_TRUE(c.d.Mostrou("tmCliente -1: PAGUE COM PIX"));
    EXPECT_TRUE(c.d.Mostrou("tmCliente -1: OBRIGADO"));
    EXPECT_EQ(c.d.esperas, (std::vector<std::string>{"ppLerQRCode", "ppLerQRCode", "ppLerQRCode"}));

    CapturaPGWeb cancela;
    // Cancels at the very first wait, while the code is on display.
    cancela.d.cancelarEspera = 0;
    EXPECT_FALSE(cancela.Transacao(qr));
    EXPECT_EQ(cancela.d.qrcodes, (std::vector<std::string>{"00020101021226PIX", ""})) << "removed also when cancelled";
}

TEST(TEFPGWebCaptura, CaptureKindsOutsideTheTableAreRefused) {
    CapturaPGWeb c;
    // The 88 given as result 50 comes back in the Confirmation call, which ties the undoing to
    // this transaction.
    EXPECT_FALSE(c.Transacao("captura\nid 0\ntipo 4\nfim\nresultado 67 1\nresultado 50 88\n"));
    EXPECT_TRUE(c.d.Mostrou("tmOperador 5000: Não sei tratar Tipo de Dado: 4"));
    EXPECT_EQ(c.sim.ChamadasDe("Confirmation 274737 88").size(), 1u) << "the open transaction is undone";
    EXPECT_EQ(c.api.DadosDaTransacao().ValueInfo(0), "-2497") << "the code the library gave last";
}

TEST(TEFPGWebCaptura, TheLogNeverShowsCardDataOrPasswords) {
    CapturaPGWeb c;
    // The answers are taken in the order of the captures: number, expiry, then the fields 245 and
    // 246. The script then returns a second set of secrets as results, so both directions of the
    // traffic are covered.
    c.d.respostas = {"4111111111111111", "1229", "s3nh4G3r", "t3cn1c0"};
    ASSERT_TRUE(c.Transacao("captura\nid 193\ntipo 3\ncartao 1\nfim\n"
                            "captura\nid 245\ntipo 17\nfim\ncaptura\nid 246\ntipo 17\nfim\n"
                            "resultado 193 5555555555554444\nresultado 194 0830\n"
                            "resultado 7992 MARIA DA SILVA\nresultado 3 998877\n"));
    const std::string log = c.d.Log();
    for (const char* segredo : {"4111111111111111", "5555555555554444", "1229", "0830", "MARIA DA SILVA",
                                "s3nh4G3r", "t3cn1c0", "998877"})
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
    // The first six and last four digits stay, and four asterisks stand for the six digits between
    // them. Finding the masked numbers also proves that the log was written, as an empty one would
    // pass the loop above.
    EXPECT_NE(log.find("411111****1111"), std::string::npos);
    EXPECT_NE(log.find("PWINFO_CARDFULLPAN=555555****4444"), std::string::npos);
    // The library still got every answer whole.
    EXPECT_EQ(c.Recebidos(193), std::vector<std::string>{"4111111111111111"});
    EXPECT_EQ(c.Recebidos(246), std::vector<std::string>{"t3cn1c0"});
}
