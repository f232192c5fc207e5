// The PayGo Web wrapper against the stand-in library: finding and binding it, its version and
// environment, the transaction loop (the waits, cancellations and their undo, the stored
// results), the host's pending transaction and the idle processing with its own timer thread.

#include "tef/DAZaTEFPGWebAPI.h"

#include "TEFPGWebTeste.h"
#include "TEFPonteSimulada.h"
#include "base/Clock.h"
#include "base/Format.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

using namespace vantre;
using namespace vantre::test;

namespace {

struct WrapperPGWeb {
    AmbientePGWebLimpo ambiente;
    TempFolder pasta;
    DialogosPGWeb d;
    TDAZaTEFPGWebAPI api;
    PGWebSimulada sim{pasta.File("TEF/PGWeb")};
    std::vector<int> pausas;

    // The dialogs and the library folder are set before any initialisation: the first call to
    // Inicializar refuses to go on without the dialogs, and the path can no longer be changed
    // after it.
    explicit WrapperPGWeb(VariantePGWeb v = VariantePGWeb::Completa) {
        d.Ligar(api);
        api.SetPathLib(PastaPGWebLibSimulada(v));
        // Replaces the real sleep, so polling costs no time and the requested pauses can be
        // compared.
        api.Dormir = [this](int ms) { pausas.push_back(ms); };
    }
    // One transaction of `operacao` with the script's section for it.
    bool Transacao(const std::string& secao, uint8_t operacao = PWOPER_SALE,
                   const std::vector<std::string>* parametros = nullptr) {
        // The number is the operation the section answers to. to_string promotes the uint8_t to
        // int, so PWOPER_SALE is written as 33 and not as a character.
        sim.Roteiro("transacao " + std::to_string(operacao) + "\n" + secao + "\nfim_transacao\n");
        api.Inicializar();
        // Drops the calls made during initialisation, so a test counts only those of the
        // transaction itself.
        sim.LimparChamadas();
        api.IniciarTransacao(operacao, parametros);
        return api.ExecutarTransacao();
    }
    std::string Dado(uint16_t id) const { return api.DadosDaTransacao().ValueInfo(id); }
};

// Compares whole entries, so the expected call must match to its last character.
bool Contem(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

}  // namespace

TEST(TEFPGWebAPI, LoadsWithoutOptionalFunctionsAndRefusesWithoutRequiredOnes) {
    {
        WrapperPGWeb w(VariantePGWeb::SoObrigatorias);
        ASSERT_NO_THROW(w.api.Inicializar());
        EXPECT_TRUE(w.api.Carregada());
        EXPECT_TRUE(w.api.Inicializada());
        // A missing optional function is only reported in the log; loading goes on.
        EXPECT_NE(w.d.Log().find("     Função não requerida: PW_iPPCommTest não encontrada em: " +
                                 PastaPGWebLibSimulada(VariantePGWeb::SoObrigatorias) + "PGWebLib.so"),
                  std::string::npos);
        // Without the optional PW_End the release still works.
        w.api.DesInicializar();
        EXPECT_FALSE(w.api.Carregada());
    }
    {
        WrapperPGWeb w(VariantePGWeb::SemExecTransac);
        const std::string arquivo = PastaPGWebLibSimulada(VariantePGWeb::SemExecTransac) + "PGWebLib.so";
        EXPECT_EQ(ErroDe([&] { w.api.Inicializar(); }),
                  "Erro ao carregar a função: PW_iExecTransac de: " + arquivo);
        // A missing required function leaves the wrapper unloaded, even though the library file
        // itself was found.
        EXPECT_FALSE(w.api.Carregada());
        EXPECT_FALSE(w.api.Inicializada());
        EXPECT_NE(w.d.Log().find("EDAZaTEFPayGoWeb: Erro ao carregar a função: PW_iExecTransac"), std::string::npos);
    }
}

TEST(TEFPGWebAPI, VersionIsComparedPartByPart) {
    // The parts are weighed from left to right. 0004.0000.0090.0000 passes because 90 is above 82,
    // although its last part is below 3, while 0003.0009.0099.0099 fails on its first part despite
    // larger ones after it.
    struct {
        const char* versao;
        bool aceita;
    } casos[] = {{"0004.0000.0082.0002", false}, {"0004.0000.0082.0003", true}, {"0004.0000.0090.0000", true},
                 {"0003.0009.0099.0099", false}};
    for (const auto& k : casos) {
        WrapperPGWeb w;
        // The version is checked inside Inicializar, so the script has to be in place before that
        // call.
        w.sim.Roteiro(std::string("versao ") + k.versao + "\n");
        const std::string erro = ErroDe([&] { w.api.Inicializar(); });
        if (k.aceita) {
            EXPECT_EQ(erro, "") << k.versao;
        } else {
            // The message names the file, the version found and the lowest one accepted.
            EXPECT_EQ(erro, Format("Biblioteca %s tem versão %s, inferior a %s",
                                   {PastaPGWebLibSimulada() + "PGWebLib.so", k.versao, "0004.0000.0082.0003"}));
            EXPECT_TRUE(w.api.Inicializada()) << "the library stays initialised";
        }
    }
    // A library that was initialised already answers PWRET_INVCALL: still a success.
    WrapperPGWeb w;
    w.sim.Roteiro("init -2494\n");
    EXPECT_NO_THROW(w.api.Inicializar());
}

TEST(TEFPGWebAPI, RefusesWithoutTheApplicationsDialogs) {
    WrapperPGWeb w;
    w.api.OnExibeMensagem = nullptr;
    EXPECT_EQ(ErroDe([&] { w.api.Inicializar(); }), "Evento OnExibeMensagem não atribuido");
    w.api.OnObtemCampo = nullptr;
    // Both handlers are missing now, and the error names OnObtemCampo, so that one is checked
    // first.
    EXPECT_EQ(ErroDe([&] { w.api.Inicializar(); }), "Evento OnObtemCampo não atribuido");
}

TEST(TEFPGWebAPI, EnvironmentOfTheProcess) {
    WrapperPGWeb w;
    // The digits are 1234567890123, thirteen of them, and the last two are cut off.
    w.api.SetPontoCaptura("12.345-678/901-23");  // digits only, 11 at most
    w.api.SetCNPJEstabelecimento("11.222.333/0001-81");
    EXPECT_EQ(w.api.PontoCaptura(), "12345678901");
    EXPECT_EQ(w.api.CNPJEstabelecimento(), "11222333000181");
    // Searching backwards from position 0 tests for a prefix. The number ends in 82 where the
    // check digits call for 81.
    EXPECT_EQ(ErroDe([&] { w.api.SetCNPJEstabelecimento("11.222.333/0001-82"); }).rfind("SetCNPJEstabelecimento: ", 0),
              0u);
    EXPECT_EQ(w.api.CNPJEstabelecimento(), "11222333000181") << "an invalid CNPJ is not stored";
    // Setting the property only stores the value; the process environment receives it in
    // Inicializar.
    EXPECT_EQ(Ambiente("PontoDeCaptura"), "<ausente>");

    ::setenv("PGWebLibAtualiza", " TRUE ", 1);
    w.api.Inicializar();
    EXPECT_EQ(Ambiente("PontoDeCaptura"), "12345678901");
    EXPECT_EQ(Ambiente("CPFCNPJ"), "11222333000181");
    EXPECT_EQ(Ambiente("PGWebLibPermiteAtualiza"), "False");
    // The variable was set to TRUE with blanks around it and in capitals, and it still counts as
    // true.
    EXPECT_NE(w.d.Log().find("Atualização disponível para PGWebLib"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(w.pasta.File("TEF/PGWeb"))) << "the working folder is created";
    EXPECT_EQ(w.api.DiretorioTrabalho(), w.pasta.File("TEF/PGWeb"));
    // The folder can't be changed once the library is in use, since its functions are already
    // bound.
    EXPECT_EQ(ErroDe([&] { w.api.SetPathLib("/outra/"); }), "Biblioteca PGWebLib já foi inicializada");
    w.api.DesInicializar();
    // Releasing the library sets the permission to update back to True.
    EXPECT_EQ(Ambiente("PGWebLibPermiteAtualiza"), "True");
}

TEST(TEFPGWebAPI, LibraryFileFromTheEnvironmentAndTheDebugBuild) {
    // The parts are built by hand here, because the fixture sets the application's folder, and
    // that would win over the environment variable under test.
    AmbientePGWebLimpo ambiente;
    TempFolder pasta;
    TDAZaTEFPGWebAPI api;
    // A bare file name, without a folder, leaves the search to the system's loader.
    EXPECT_EQ(api.LibFullName(), "PGWebLib.so") << "the loader's search";
    ::setenv("PathPGWebLib", pasta.File("nada/PGWebLib.so").c_str(), 1);
    EXPECT_EQ(api.LibFullName(), "PGWebLib.so") << "a path that names no file is not used";

    // Without the DEBUG build nothing changes, the flag included.
    pasta.Write("PGWebLib/PGWebLib.so", "x");
    const std::string normal = pasta.File("PGWebLib/PGWebLib.so"), debug = pasta.File("PGWebLib/DEBUG/PGWebLib.so");
    ::setenv("PathPGWebLib", normal.c_str(), 1);
    EXPECT_EQ(api.LibFullName(), normal);
    // The debug library is looked for in a DEBUG folder beside the normal one. When it is absent
    // the call fails before the flag or the variable is touched, as the next two checks show.
    EXPECT_EQ(ErroDe([&] { api.SetIsDebug(true); }), "Biblioteca não encontrada: " + debug);
    EXPECT_FALSE(api.IsDebug());
    EXPECT_EQ(Ambiente("PathPGWebLib"), normal);

    pasta.Write("PGWebLib/DEBUG/PGWebLib.so", "x");
    // Now that the file exists, the variable itself is redirected to it, and switching back takes
    // the DEBUG folder out of the path again.
    api.SetIsDebug(true);
    EXPECT_TRUE(api.IsDebug());
    EXPECT_EQ(Ambiente("PathPGWebLib"), debug);
    api.SetIsDebug(false);
    EXPECT_EQ(Ambiente("PathPGWebLib"), normal);

    // The application's folder wins over the environment.
    api.SetPathLib(pasta.File("app") + "/");
    // No file was written in this folder, so unlike the path from the environment this one is used
    // without checking that it exists.
    EXPECT_EQ(api.LibFullName(), pasta.File("app") + "/PGWebLib.so");
}

TEST(TEFPGWebAPI, MandatoryDataCapabilityAndExtraParameters) {
    WrapperPGWeb w;
    w.api.SetNomeAplicacao("  Vantre  ");
    w.api.SetVersaoAplicacao("2.0");
    w.api.SetSoftwareHouse("Casa");
    w.api.Inicializar();
    w.api.ParametrosAdicionais().SetValueInfo(59, "01");
    // The first two entries have no numeric identifier and are dropped. The third has an
    // identifier and an empty value, and is passed on as empty.
    const std::vector<std::string> extras = {"abc=1", "=1", "8=", "41=02"};
    ASSERT_TRUE(w.Transacao("", PWOPER_SALE, &extras));
    const auto chamadas = w.sim.Chamadas();
    EXPECT_TRUE(Contem(chamadas, "AddParam 21=Vantre"));
    EXPECT_TRUE(Contem(chamadas, "AddParam 22=2.0"));
    EXPECT_TRUE(Contem(chamadas, "AddParam 23=Casa"));
    EXPECT_TRUE(Contem(chamadas, "AddParam 36=396")) << "the initial capabilities";
    EXPECT_TRUE(Contem(chamadas, "AddParam 243=DAZaTEFPGWebAPI 1.0.1"));
    EXPECT_TRUE(Contem(chamadas, "AddParam 59=01"));
    EXPECT_TRUE(Contem(chamadas, "AddParam 8="));
    EXPECT_TRUE(Contem(chamadas, "AddParam 41=02"));
    EXPECT_TRUE(w.sim.Recebidos(32592).empty()) << "no QR code preference with qreAuto";
    // The eight are 21, 22, 23, 36, 243, 59, 8 and 41, which also proves that the two malformed
    // entries sent nothing.
    EXPECT_EQ(std::count_if(chamadas.begin(), chamadas.end(), [](const std::string& c) { return c.rfind("AddParam", 0) == 0; }),
              8);
    EXPECT_TRUE(w.api.ParametrosAdicionais().Itens().empty()) << "the extra parameters go to one transaction";

    w.api.ExibicaoQRCode = TDAZaTEFPGWebAPIExibicaoQRCode::qreExibirNoCheckOut;
    w.api.SuportaSaque = true;
    ASSERT_TRUE(w.Transacao(""));
    EXPECT_EQ(w.sim.Recebidos(32592), std::vector<std::string>{"2"});
    // Support for saque adds 1 to the initial 396.
    EXPECT_EQ(w.sim.Recebidos(36), std::vector<std::string>{"397"});
    // The previous transaction has run to its end, so a new one may start. This one is never
    // executed, so the next start is refused.
    EXPECT_EQ(ErroDe([&] { w.api.IniciarTransacao(PWOPER_SALE); }), "");
    EXPECT_EQ(ErroDe([&] { w.api.IniciarTransacao(PWOPER_SALE); }), "Já foi iniciada uma Transação");
}

TEST(TEFPGWebAPI, NothingYetIsAskedAgainAfterPauses) {
    WrapperPGWeb w;
    EXPECT_TRUE(w.Transacao("nada 3"));
    // Three empty answers and then the final one make four calls, with a pause of 300 ms after
    // each empty answer and none after the last.
    EXPECT_EQ(w.sim.ChamadasDe("ExecTransac").size(), 4u);
    EXPECT_EQ(w.pausas, (std::vector<int>{300, 300, 300}));
    EXPECT_EQ(w.Dado(0), "0");
    EXPECT_FALSE(w.api.EmTransacao());
    EXPECT_EQ(w.d.mensagens.back(), "tmTodas -1: ") << "the displays are cleared at the end";
}

TEST(TEFPGWebAPI, ACancelledTransactionIsShownAndUndoneOnlyWhenItAwaitsConfirmation) {
    // Makes the library ask for a menu choice, which the operator then abandons: the -1 queued in
    // escolhas stands for that.
    const std::string menu = "captura\nid 59\ntipo 1\nprompt FORMA\nmenu A VISTA|1\nfim\n";
    {
        WrapperPGWeb w;
        w.d.escolhas = {-1};
        EXPECT_FALSE(w.Transacao(menu + "resultado 116 OPERACAO CANCELADA\nresultado 117 CANCELADA|PINPAD\n"
                                        "resultado 67 1\nresultado 50 77\nresultado 69 000077\n"));
        // Identifier 0 holds the return code of the transaction, here the cancellation.
        EXPECT_EQ(w.Dado(0), "-2491");
        EXPECT_TRUE(w.d.Mostrou("tmOperador 5000: OPERACAO CANCELADA"));
        EXPECT_TRUE(Contem(w.sim.Chamadas(), "PPDisplay CANCELADA|PINPAD"));
        const auto undo = w.sim.ChamadasDe("Confirmation");
        ASSERT_EQ(undo.size(), 1u);
        // Only the start is compared: the code of the undo and then 77, the request number taken
        // from result 50.
        EXPECT_EQ(undo[0].rfind("Confirmation 274737 77 ", 0), 0u) << undo[0];
    }
    {
        WrapperPGWeb w;
        w.d.escolhas = {-1};
        // Result 67 alone, without the message and the transaction's identifiers, leads to neither
        // a display nor an undo.
        EXPECT_FALSE(w.Transacao(menu + "resultado 67 1\n"));
        EXPECT_EQ(w.Dado(0), "-2491");
        EXPECT_FALSE(w.d.Mostrou("tmOperador 5000"));
        EXPECT_TRUE(w.sim.ChamadasDe("Confirmation").empty());
    }
    {
        WrapperPGWeb w;
        w.d.escolhas = {-1};
        EXPECT_FALSE(w.Transacao(menu + "resultado 116 CANCELADA\nresultado 67 0\n"));
        EXPECT_TRUE(w.d.Mostrou("tmOperador 5000: CANCELADA"));
        EXPECT_TRUE(w.sim.ChamadasDe("Confirmation").empty()) << "nothing to undo without a confirmation due";
    }
}

TEST(TEFPGWebAPI, ResultsAreStoredWithControlBytesEscaped) {
    WrapperPGWeb w;
    // The literal is split after C9 because a hexadecimal escape takes in every hex digit that
    // follows, and the D of DITO is one.
    ASSERT_TRUE(w.Transacao("resultado 82 LINHA 1\\r\\nLINHA 2\\r\\n\nresultado 42 CR\xC9" "DITO\n"));
    // The line breaks arrive as real bytes and are kept as readable escapes. The next check shows
    // that bytes outside ASCII are treated the same way.
    EXPECT_EQ(w.Dado(82), "LINHA 1\\x0D\\x0ALINHA 2\\x0D\\x0A");
    EXPECT_EQ(w.Dado(42), "CR\\xC9DITO");
    EXPECT_EQ(w.Dado(50), "501");
    EXPECT_EQ(w.Dado(32533), "") << "never read";
}

TEST(TEFPGWebAPI, PendingTransactionAtTheHost) {
    // Without a handler the property decides between confirming and reversing. With one, the
    // status that the handler writes replaces that choice, as 471345 does here.
    struct {
        bool confirmarNoHost, comHandler;
        uint32_t esperado;
    } casos[] = {{true, false, PWCNF_CNF_MANU_AUT}, {false, false, PWCNF_REV_MANU_AUT}, {false, true, 471345}};
    for (const auto& k : casos) {
        WrapperPGWeb w;
        w.api.ConfirmarTransacoesPendentesNoHost = k.confirmarNoHost;
        std::string recebido;
        if (k.comHandler)
            w.api.OnAvaliarTransacaoPendente = [&](uint32_t& s, const std::string& req, const std::string&,
                                                   const std::string& ext, const std::string&, const std::string&) {
                recebido = req + "/" + ext;
                s = 471345;
            };
        // The pending transaction gets resolved, but the sale that ran into it still fails, with
        // its code in identifier 0.
        EXPECT_FALSE(w.Transacao("pendente 901 004242"));
        EXPECT_EQ(w.Dado(0), "-2599");
        const auto c = w.sim.ChamadasDe("Confirmation");
        ASSERT_EQ(c.size(), 1u);
        // The confirmation carries the identifiers of the pending transaction, 901 and 004242, and
        // not those of the new sale.
        EXPECT_EQ(c[0], "Confirmation " + std::to_string(k.esperado) + " 901 LR901 004242 000123456 CIELO");
        if (k.comHandler) {
            EXPECT_EQ(recebido, "901/004242");
        }
        EXPECT_EQ(w.sim.ContarNaRazao(k.esperado == PWCNF_CNF_MANU_AUT ? "CONFIRMADA 901" : "DESFEITA 901"), 1);
    }
}

TEST(TEFPGWebAPI, IdleProcessingRunsAtOnceOrWaitsOnItsTimer) {
    WrapperPGWeb w;
    w.api.Inicializar();
    const TDateTime agora = EncodeDateTime(2026, 12, 16, 10, 0, 0);
    // The clock is frozen at 10:00:00 so the intervals below come out exact; it has to be released
    // at the end, because it is shared with the other tests.
    Clock::SetFixed(agora);
    w.sim.LimparChamadas();
    w.api.AgendarProcessamentoOcioso("261216095959");
    EXPECT_EQ(w.sim.ChamadasDe("IdleProc").size(), 1u) << "a time already past runs at once";
    EXPECT_FALSE(w.api.TemporizadorOcioso().Enabled());

    w.api.AgendarProcessamentoOcioso("261216120000");
    EXPECT_TRUE(w.api.TemporizadorOcioso().Enabled());
    // Noon is two hours away, but the timer is set to five minutes, so a long wait is not given to
    // it in one piece.
    EXPECT_EQ(w.api.TemporizadorOcioso().Interval(), 300000);
    EXPECT_EQ(w.sim.ChamadasDe("IdleProc").size(), 1u);
    w.api.AgendarProcessamentoOcioso("nao e data");
    EXPECT_EQ(w.api.ProximoProcessamentoOcioso(), EncodeDateTime(2026, 12, 16, 12, 0, 0)) << "garbage changes nothing";

    // A result of the transaction schedules it too.
    w.api.ProcessarOcioso();
    // Running the idle processing by hand stops the timer, so the next check sees one started by
    // the transaction.
    EXPECT_FALSE(w.api.TemporizadorOcioso().Enabled());
    w.sim.Roteiro("transacao 33\nresultado 32516 261216100030\nfim_transacao\n");
    w.api.IniciarTransacao(PWOPER_SALE);
    ASSERT_TRUE(w.api.ExecutarTransacao());
    EXPECT_TRUE(w.api.TemporizadorOcioso().Enabled());
    // Result 32516 asks for 10:00:30, which is 30 seconds after the frozen time and below the five
    // minutes, so it is used as it is.
    EXPECT_EQ(w.api.TemporizadorOcioso().Interval(), 30000);
    Clock::Reset();
}

TEST(TEFPGWebAPI, TheTimerTickReachesTheMainThreadThroughTheHook) {
    WrapperPGWeb w;
    w.api.Inicializar();
    std::promise<std::function<void()>> entregue;
    // A promise accepts one value and throws on a second, so later ticks are ignored.
    bool uma = false;
    // The hook is static and refers to this test's local variables. The guard removes it even when
    // an ASSERT leaves early, and being declared after them it is destroyed first.
    struct Desligar {
        ~Desligar() { TDAZaTEFPGWebAPI::SetExecutarNaThreadPrincipal(nullptr); }
    } desligar;
    TDAZaTEFPGWebAPI::SetExecutarNaThreadPrincipal([&](std::function<void()> tarefa) {
        if (!uma) {
            uma = true;
            entregue.set_value(std::move(tarefa));
        }
    });
    // This test uses the running clock and real time: the tick is due in about two seconds and is
    // awaited for up to five.
    const TDateTime logo = IncSecond(Clock::Now(), 2);
    w.api.AgendarProcessamentoOcioso(FormatDateTime("yymmddhhnnss", logo));
    auto futuro = entregue.get_future();
    ASSERT_EQ(futuro.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The task was handed over but not yet run, so the library must not have been called so far.
    EXPECT_TRUE(w.sim.ChamadasDe("IdleProc").empty()) << "nothing runs on the timer's own thread";
    // The first call takes the task out of the future and the second runs it on this thread.
    futuro.get()();  // the main thread runs the tick
    EXPECT_EQ(w.sim.ChamadasDe("IdleProc").size(), 1u);
    EXPECT_FALSE(w.api.TemporizadorOcioso().Enabled());
}

TEST(TEFPGWebAPI, PinPadServices) {
    WrapperPGWeb w;
    w.sim.Roteiro("dadopinpad 12345678909\npinpadpresente 1\n");
    w.api.Inicializar();
    EXPECT_EQ(w.api.ObterDadoPinPad(7, 11, 11, 30), "12345678909");
    EXPECT_TRUE(Contem(w.sim.Chamadas(), "GetUserData 7 11 11 30"));
    EXPECT_EQ(w.api.VerificarPresencaPinPad(), 1);
    w.api.ExibirMensagemPinPad("LINHA 1|LINHA 2");
    EXPECT_TRUE(Contem(w.sim.Chamadas(), "PPDisplay LINHA 1|LINHA 2"));
    // Zeroed first, so the names are terminated text even in entries that the library does not
    // fill.
    pgweb::TArrPW_OperationsEx ops{};
    w.api.ObterOperacoes(PWOPER_SALE, ops);
    EXPECT_STREQ(ops[0].szOperName, "VENDA");

    WrapperPGWeb c;
    c.sim.Roteiro("codigopinpad -2491\n");
    c.api.Inicializar();
    EXPECT_EQ(c.api.ObterDadoPinPad(7, 11, 11, 30), "") << "a cancel is an empty answer";
    c.sim.Roteiro("codigopinpad -2494\n");
    // Other failure codes raise an exception, unlike the cancel. The new script takes effect
    // without initialising again.
    EXPECT_EQ(ErroDe([&] { c.api.ObterDadoPinPad(7, 11, 11, 30); }), "Não é possível capturar dados em um PIN-pad não ABECS");
}
