// The component: its managers, settings, required events, messages and the log masking.

#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDClassTXT.h"

#include "TEFPonteSimulada.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vantre;
using vantre::test::ErroDe;
using vantre::test::TempFolder;

namespace {

// Assigns the five handlers that Inicializar asks of TEF_DIAL, so that a test gets past the "não
// programado" errors to the file exchange. A test that needs another printer answer replaces
// OnInfoECF after this call, as the status test does with "V".
void EventosObrigatorios(TDAZaTEFD& t) {
    t.OnExibeMsg = [](TDAZaTEFDOperacaoMensagem, const std::string&, int&) {};
    t.OnComandaECF = [](TDAZaTEFDOperacaoECF, TDAZaTEFDResp&, int& r) { r = 1; };
    t.OnComandaECFAbreVinculado = [](const std::string&, const std::string&, double, int& r) { r = 1; };
    t.OnComandaECFImprimeVia = [](TDAZaTEFDTipoRelatorio, int, const std::vector<std::string>&, int& r) { r = 1; };
    t.OnInfoECF = [](TDAZaTEFDInfoECF, std::string& r) { r = "L"; };
}


}  // namespace

TEST(TEFComponente, ManagersExistInTheComponentsOrder) {
    // The folder comes before the component in these tests: the component's default paths resolve
    // under it, and the reverse order of destruction keeps it on disk until the component is gone.
    TempFolder pasta;
    TDAZaTEFD t;
    // A place in the list is not the stored value of the kind: TEF_Direcao is at index 19 with the
    // value 20, TEF_Elgin at index 21 with the value 22. Inserting or moving a manager breaks the
    // index check, renumbering a kind breaks the value check.
    const char* nomes[] = {"PagGo",     "PayGoWeb",   "TEF_DIAL", "TEFAuttar",       "TEF_Disc",    "HiperTEF",
                           "CliSiTef",  "VeSPague",   "TEF_GPU",  "Banese",          "GoodCard",    "FwTEF",
                           "CliDTEF",   "PetroCard",  "CrediShop", "TicketCar",      "ConvCard",    "Cappta",
                           "CliSiTefModular", "TEF_Direcao", "Dial_ScopeGetcard", "TEF_Elgin"};
    // An assertion, because the loop below would read past the end of a shorter list.
    ASSERT_EQ(t.TEFList().size(), 22u);
    for (size_t i = 0; i < 22; ++i) EXPECT_EQ(t.TEFList()[i]->Name(), nomes[i]) << i;
    EXPECT_EQ(t.GPAtual(), TDAZaTEFDTipo::gpPayGo);
    EXPECT_EQ(&t.TEF(), &t.TEFPayGo());
    t.SetGPAtual(TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(t.TEF().Name(), "TEF_DIAL");
    t.SetGPAtual(TDAZaTEFDTipo::gpNenhum);  // only the kind is recorded
    EXPECT_EQ(t.TEF().Name(), "TEF_DIAL");
    EXPECT_EQ(t.GPAtual(), TDAZaTEFDTipo::gpNenhum);
    // The stored values of the kinds (the workstation's setting keeps the number).
    EXPECT_EQ(int(TDAZaTEFDTipo::gpTefDirecao), 20);
    EXPECT_EQ(int(TDAZaTEFDTipo::gpTefElgin), 22);
    // The lookup by kind has to translate the value 20 to the list's index 19.
    EXPECT_EQ(t.Gerenciador(TDAZaTEFDTipo::gpTefDirecao)->Name(), "TEF_Direcao");
}

TEST(TEFComponente, InitialisingAsksForTheRequiredEventsInOrder) {
    TempFolder pasta;
    TDAZaTEFD t;
    struct Caso {
        std::function<void(TDAZaTEFD&)> atribuir;
        const char* mensagem;
    } casos[] = {
        {[](TDAZaTEFD&) {}, "Evento \"OnExibeMsg\" não programado"},
        {[](TDAZaTEFD& x) { x.OnExibeMsg = [](TDAZaTEFDOperacaoMensagem, const std::string&, int&) {}; },
         "Evento \"OnComandaECF\" não programado"},
        {[](TDAZaTEFD& x) { x.OnComandaECF = [](TDAZaTEFDOperacaoECF, TDAZaTEFDResp&, int&) {}; },
         "Evento \"OnComandaECFAbreVinculado\" não programado"},
        {[](TDAZaTEFD& x) {
             x.OnComandaECFAbreVinculado = [](const std::string&, const std::string&, double, int&) {};
         },
         "Evento \"OnComandaECFImprimeVia\" não programado"},
        {[](TDAZaTEFD& x) {
             x.OnComandaECFImprimeVia = [](TDAZaTEFDTipoRelatorio, int, const std::vector<std::string>&, int&) {};
         },
         "Evento \"OnInfoECF\" não programado"},
    };
    // The handlers pile up on the same component: the first case assigns none and each later one
    // adds a single handler, so the message moves on to the next missing event. It also shows that
    // a failed Inicializar can be repeated on the same object.
    for (const Caso& c : casos) {
        c.atribuir(t);
        EXPECT_EQ(ErroDe([&] { t.Inicializar(TDAZaTEFDTipo::gpTefDial); }), c.mensagem);
    }
    // CliSiTef needs the wait event before the bridge's.
    TDAZaTEFD s;
    // OnComandaECFAbreVinculado stays unassigned here too. TEF_DIAL would complain about that one,
    // so the different message proves that the check depends on the manager.
    s.OnExibeMsg = t.OnExibeMsg;
    s.OnComandaECF = t.OnComandaECF;
    EXPECT_EQ(ErroDe([&] { s.Inicializar(TDAZaTEFDTipo::gpCliSiTef); }), "Evento \"OnAguardaResp\" não programado");
}

TEST(TEFComponente, SettingsKeepTheirRules) {
    TempFolder pasta;
    TDAZaTEFD t;
    // 9 and 501 lie just outside the range 10 to 500. A refused value must leave the default of
    // 250 in place, and the lower bound itself is accepted.
    EXPECT_EQ(ErroDe([&] { t.SetEsperaSleep(9); }), "Valor mínimo de EsperaSleep deve ser: 10");
    EXPECT_EQ(ErroDe([&] { t.SetEsperaSleep(501); }), "Valor máximo de EsperaSleep deve ser: 500");
    EXPECT_EQ(t.EsperaSleep(), 250);
    t.SetEsperaSleep(10);
    EXPECT_EQ(t.EsperaSleep(), 10);

    // EsperaSTS reaches the file managers that still had the old value.
    t.TEFDisc().EsperaSTS = 20;
    // The 20 has to be in TEFDisc before this call: it then differs from the component's previous
    // value and counts as the manager's own. Dial and Elgin were never touched, so they move to
    // 10.
    t.SetEsperaSTS(10);
    EXPECT_EQ(t.TEFDial().EsperaSTS, 10);
    EXPECT_EQ(t.TEFElgin().EsperaSTS, 10);
    EXPECT_EQ(t.TEFDisc().EsperaSTS, 20);
    EXPECT_EQ(t.TEFCliSiTef().EsperaSTS, 7);  // not a file manager

    // The copies follow the same pattern as the wait: Hiper's own 1, set first, survives the
    // component's change to 3.
    t.TEFHiper().SetNumVias(1);
    t.SetNumVias(3);
    EXPECT_EQ(t.TEFDial().NumVias(), 3);
    EXPECT_EQ(t.TEFHiper().NumVias(), 1);

    // A negative limit becomes zero without an error, unlike EsperaSleep, which raises one.
    t.SetNumeroMaximoCartoes(-4);
    EXPECT_EQ(t.NumeroMaximoCartoes(), 0);

    EXPECT_EQ(t.PathBackup(), pasta.File("TEF"));
    t.SetPathBackup(" C:\\Vantre\\TEF\\ ");
    EXPECT_EQ(t.PathBackup(), pasta.File("Vantre/TEF"));
    t.SetPathBackup(pasta.File("bk/"));
    EXPECT_EQ(t.PathBackup(), pasta.File("bk"));

    // Changes refused while responses are pending.
    t.RespostasPendentes().Add(std::make_unique<TDAZaTEFDRespTXT>());
    // One pending response is enough for a refusal, but only a real change is refused. That is why
    // the third setter is tried with false: AutoFinalizarCupom already holds true.
    EXPECT_EQ(ErroDe([&] { t.SetMultiplosCartoes(true); }),
              "Existem Respostas Pendentes. Não é possível alterar \"MultiplosCartoes\"");
    EXPECT_EQ(ErroDe([&] { t.SetAutoEfetuarPagamento(true); }),
              "Existem Respostas Pendentes. Não é possível alterar \"AutoEfetuarPagamento\"");
    EXPECT_EQ(ErroDe([&] { t.SetAutoFinalizarCupom(false); }),
              "Existem Respostas Pendentes. Não é possível alterar \"AutoFinalizarCupom\"");
    t.SetAutoFinalizarCupom(true);  // the same value does nothing
    EXPECT_FALSE(t.MultiplosCartoes());
}

TEST(TEFComponente, DefaultFilesLieUnderTheProgramFolder) {
    TempFolder pasta;
    TDAZaTEFD t;
    t.SetGPAtual(TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(t.ArqReq(), pasta.File("TEF_DIAL/req/intpos.001"));
    EXPECT_EQ(t.ArqSTS(), pasta.File("TEF_DIAL/resp/intpos.sts"));
    EXPECT_EQ(t.GPExeName(), pasta.File("TEF_DIAL/tef_dial.exe"));
    // TEF() is the current manager, so this changes TEF_DIAL's own path. An absolute path outside
    // the program folder is kept as given.
    t.TEF().SetArqReq("/srv/tef/req/intpos.001");
    EXPECT_EQ(t.ArqReq(), "/srv/tef/req/intpos.001");
    t.SetGPAtual(TDAZaTEFDTipo::gpCliSiTef);
    EXPECT_EQ(t.ArqReq(), "");  // not a file manager
}

TEST(TEFComponente, FinalMessageOfAChannelWaitsTheMinimumTimeBeforeTheNext) {
    TempFolder pasta;
    TDAZaTEFD t;
    // The clock moves only when the component sleeps, so the test takes no real time and each
    // message can be stored with the exact instant of its display.
    int64_t agora = 1000;
    t.RelogioMs = [&] { return agora; };
    t.Dormir = [&](int ms) { agora += ms; };
    std::vector<std::pair<std::string, int64_t>> vistas;
    t.OnExibeMsg = [&](TDAZaTEFDOperacaoMensagem, const std::string& m, int&) { vistas.push_back({m, agora}); };
    // The last argument marks the message as final for its channel. Shown at 1000, it holds back
    // the next customer message until at least 6000; the comparison allows for a sleep that ends
    // later than that.
    t.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente, "APROVADA", true);
    t.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgOperador, "outro canal");
    t.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente, "RETIRE O CARTAO");
    ASSERT_EQ(vistas.size(), 3u);
    EXPECT_EQ(vistas[1].second, vistas[0].second);  // the operator's channel does not wait
    EXPECT_GE(vistas[2].second - vistas[0].second, 5000);
}

TEST(TEFComponente, QuestionsReleaseBlockedInputAndBlockItAgain) {
    TempFolder pasta;
    TDAZaTEFD t;
    std::vector<bool> bloqueios;
    t.OnBloqueiaMouseTeclado = [&](bool b, bool& tratado) {
        bloqueios.push_back(b);
        tratado = true;
    };
    int limpezas = 0;
    t.OnLimpaTeclado = [&](bool&) { ++limpezas; };
    t.OnExibeMsg = [&](TDAZaTEFDOperacaoMensagem, const std::string&, int& r) {
        // Checked from inside the handler, since the release exists only while the question is
        // open; after DoExibeMsg returns the input is blocked again.
        EXPECT_FALSE(t.TecladoBloqueado());
        r = mrYes;
    };
    t.BloquearMouseTeclado(true);
    EXPECT_EQ(t.DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo, "Continuar?"), mrYes);
    EXPECT_TRUE(t.TecladoBloqueado());
    // The first true is the test's own block, the false is the release for the question and the
    // last true is the block restored afterwards.
    EXPECT_EQ(bloqueios, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(limpezas, 1);
}

TEST(TEFComponente, QRCodeWithoutAHandlerGoesToTheCustomer) {
    TempFolder pasta;
    TDAZaTEFD t;
    std::string visto;
    TDAZaTEFDOperacaoMensagem op{};
    t.OnExibeMsg = [&](TDAZaTEFDOperacaoMensagem o, const std::string& m, int&) {
        op = o;
        visto = m;
    };
    t.DoExibeQRCode("00020101");
    EXPECT_EQ(visto, "QRCODE=00020101");
    EXPECT_EQ(op, TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente);
}

TEST(TEFLog, CardHolderDataNeverReachesTheLog) {
    TempFolder pasta;
    TDAZaTEFD t;
    t.SetGPAtual(TDAZaTEFDTipo::gpTefDial);
    t.TEF().SetArqLOG(pasta.File("tef.log"));
    std::vector<std::string> linhas;
    // The handler leaves its flag as it came, so the same text also goes to tef.log and both
    // destinations can be checked.
    t.OnGravarLog = [&](TDAZaTEFDTipo, const std::string& l, bool&) { linhas.push_back(l); };
    // Two kinds of masking are at work. The values of 300-001, 300-002 and 715-017 must vanish
    // whole, while a card number keeps its first six and last four digits, even inside a quoted
    // receipt line: 5555555555554444 becomes 555555******4444.
    const std::string resposta =
        "000-000 = CRT\r\n300-001 = 12/29\r\n300-002 = MARIA DA SILVA\r\n715-017 = MARIA S\r\n"
        "740-000 = 4111111111111111\r\n029-001 = \"CARTAO 5555555555554444 VISA\"\r\n012-000 = 123456789012\r\n";
    t.TEF().GravaLog(resposta);
    // Here no field code announces the card number, so it has to be recognised by its digits
    // within free text.
    t.TEF().GravaLog("PAN 4111111111111111 no meio", true);
    const std::string arquivo = [&] {
        std::ifstream f(pasta.File("tef.log"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }();
    for (const std::string& texto : {linhas[0] + linhas[1], arquivo}) {
        for (const char* segredo : {"12/29", "MARIA", "4111111111111111", "5555555555554444"})
            EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
        EXPECT_NE(texto.find("411111******1111"), std::string::npos);
        EXPECT_NE(texto.find("555555******4444"), std::string::npos);
        EXPECT_NE(texto.find("123456789012"), std::string::npos);  // an NSU is no card number
    }
    EXPECT_NE(arquivo.find("-- "), std::string::npos);
}

TEST(TEFLog, ControlCharactersAreNamed) {
    TempFolder pasta;
    TDAZaTEFD t;
    std::string visto;
    t.OnGravarLog = [&](TDAZaTEFDTipo, const std::string& l, bool& tratado) {
        visto = l;
        tratado = true;
    };
    // The literal is split because A, B and C are hexadecimal digits and would otherwise be read
    // as part of the \x02 escape.
    t.TEF().GravaLog(std::string("\x02" "ABC\x03", 5), true);
    EXPECT_EQ(visto, "[STX]ABC[ETX]");
}

// A manager of the test's own, answering from inside the component's sleeps with a status file
// that is not a field file.
TEST(TEFComponente, StatusThatIsNotAFieldFileIsACommunicationFailure) {
    struct Caso {
        const char* nome;
        std::string conteudo;
    } casos[] = {
        {"garbage", std::string("\x01\x02\xff\xfe lixo \x00 binario", 20)},
        {"no field lines", "ATV\r\nOK\r\n"},
        {"too big", "000-000 = ATV\r\n001-000 = 1\r\n" + std::string(1100 * 1024, 'x') + "\r\n999-999 = 0\r\n"},
    };
    // The garbage has an explicit length because it contains a zero byte that would end a C
    // string. The large case wraps 1100 * 1024 = 1126400 filler bytes in well-formed first and
    // last fields.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TempFolder pasta;
        TDAZaTEFD t;
        EventosObrigatorios(t);
        t.OnInfoECF = [](TDAZaTEFDInfoECF, std::string& r) { r = "V"; };
        t.SetGPAtual(TDAZaTEFDTipo::gpTefDial);
        pasta.Write("TEF_DIAL/req/.keep", "");
        pasta.Write("TEF_DIAL/resp/.keep", "");
        int64_t agora = 1;
        t.RelogioMs = [&] { return agora; };
        // The sleep plays the manager: as soon as the request stands under its final name, the bad
        // status is written. No thread is needed, and the component finds the file when the sleep
        // returns.
        t.Dormir = [&](int ms) {
            agora += ms;
            if (pasta.Exists("TEF_DIAL/req/intpos.001")) pasta.Write("TEF_DIAL/resp/intpos.sts", c.conteudo);
        };
        // The exception's type matters here as well as its text. Any other type escapes the catch
        // and fails the test.
        try {
            t.Inicializar(TDAZaTEFDTipo::gpTefDial);
            ADD_FAILURE();
        } catch (const EDAZaTEFDSTSInvalido& e) {
            EXPECT_EQ(e.Message(), "Falha na comunicação com o Gereciador Padrão: TEF_DIAL");
        }
        // The failure must also clean up: a status left behind could be taken for the answer to
        // the next request.
        EXPECT_FALSE(pasta.Exists("TEF_DIAL/resp/intpos.sts"));
        EXPECT_FALSE(t.AguardandoResposta());
    }
}

TEST(TEFComponente, StatusWaitEndsAfterEsperaSTS) {
    TempFolder pasta;
    TDAZaTEFD t;
    EventosObrigatorios(t);
    t.SetGPAtual(TDAZaTEFDTipo::gpTefDial);
    pasta.Write("TEF_DIAL/req/.keep", "");
    int64_t agora = 1;
    t.RelogioMs = [&] { return agora; };
    t.Dormir = [&](int ms) { agora += ms; };
    t.SetEsperaSTS(3);
    t.SetAutoAtivarGP(false);
    std::vector<int> restam;
    // The handler gets the seconds left, rounded down after each sleep: 2750 ms give 2 at first,
    // and 250 ms past the deadline give -1 at the end.
    t.OnAguardaResp = [&](const std::string&, int s, bool&) { restam.push_back(s); };
    std::vector<TDAZaTEFDReqEstado> estados;
    t.OnMudaEstadoReq = [&](TDAZaTEFDReqEstado e) { estados.push_back(e); };
    EXPECT_EQ(ErroDe([&] { t.Inicializar(TDAZaTEFDTipo::gpTefDial); }), "O gerenciador padrão TEF_DIAL não está ativo !");
    // Twelve sleeps of the default 250 ms reach exactly 3000, which does not yet end the wait; the
    // thirteenth gives 3250.
    EXPECT_EQ(agora - 1, 3000 + 250);  // the last pass goes beyond the deadline
    EXPECT_EQ(restam.front(), 2);
    EXPECT_EQ(restam.back(), -1);
    EXPECT_EQ(estados, (std::vector<TDAZaTEFDReqEstado>{TDAZaTEFDReqEstado::reqIniciando,
                                                        TDAZaTEFDReqEstado::reqCriandoArquivo,
                                                        TDAZaTEFDReqEstado::reqAguardandoResposta}));
}
