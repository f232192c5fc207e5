// The MF-e integrator's folder exchange against our integrator peer (tests/support/sat): a sale
// through the SAT component's MF-e driver, the command file's life (".tmp" then ".xml", re-sent
// while untaken), answers matched by session, the wait of at least 25 s without an answer, an
// "EE" answer, masked backups, a second command refused while one waits, the handlers given back.
// The clock is the test's: each wait moves it on, so 25 s pass in a fraction of a second.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/sat/DAZaIntegrador.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/sat/DAZaSATMFe.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "sat/IntegradorPeer.h"
#include "sat/NucleoSAT.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace vantre {
namespace {

using test::IntegradorPeer;

// Plays a command through real files in a temporary folder, with an IntegradorPeer as the other
// side of the exchange. The fixture holds the client, its log and a false clock; a test builds its
// peer on Input() and Output(), fills the command with Preparar and calls Enviar. While Enviar
// waits it calls back the fixture's Esperar handler, which advances agora, so time limits and file
// stamps are predictable. Two tests put the client behind a TDAZaSAT, which takes over its log
// handler until the model changes. The handlers must be set before the first Enviar, and the clock
// is reset after each test.
class IntegradorTeste : public ::testing::Test {
protected:
    test::TempFolder pasta;
    // Declared after pasta, so it is destroyed first, while the folder object is still alive.
    TDAZaIntegrador integrador;
    std::vector<std::string> log;
    // The lambda given to Clock::Set reads this member, so changing it changes the time the code
    // sees. Its start gives the stamp 20240909123000 expected in the file names.
    TDateTime agora = EncodeDateTime(2024, 9, 9, 12, 30, 0);
    // Sum of the milliseconds asked of Esperar, not real time. A timed check sets it to zero
    // before sending.
    double esperadoMs = 0;

    void SetUp() override {
        // The last argument replaces a value left by an earlier test of the same process, so the
        // path follows this test's own folder.
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        test::NucleoSAT().Cenario("relogio=20240909123000");
        Clock::Set([this] { return agora; });
        // Each wait moves the test's clock and lets the peer's thread run a little.
        integrador.Esperar = [this](int ms) {
            // A TDateTime counts days, and a day has 86400000 ms: a wait of 500 ms adds about
            // 0.0000058.
            agora = agora + ms / 86400000.0;
            esperadoMs += ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        integrador.OnGravarLog = [this](const std::string& l, bool& t) {
            log.push_back(l);
            // Marks the line as handled. The sale test looks at this flag to know that this very
            // handler was given back.
            t = true;
        };
    }
    void TearDown() override { Clock::Reset(); }

    std::string Input() { return pasta.File("Integrador/Input"); }
    std::string Output() { return pasta.File("Integrador/Output"); }

    // Clear must come first: it also drops the method name, and a test that sends twice with one
    // client would otherwise start from the earlier command.
    void Preparar(const char* metodo) {
        integrador.Clear();
        integrador.NomeComponente = "MF-e";
        integrador.SetNomeMetodo(metodo);
        integrador.SetParametro("codigoDeAtivacao", test::kCodigoAtivacaoTeste);
    }
    // True when some line begins with the text; an empty log gives false. Comparing the start
    // alone leaves out file paths and other endings that vary.
    bool NoLog(const std::string& inicio) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(inicio); });
    }
};

// Turns an expected failure into a text to compare. An empty result means that f ended normally;
// an exception that is not an Exception passes through and fails the test.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST_F(IntegradorTeste, PastasPadraoSobAPastaDoPrograma) {
    EXPECT_EQ(integrador.PastaInput(), pasta.Path() + "/Integrador/Input/");
    EXPECT_EQ(integrador.PastaOutput(), pasta.Path() + "/Integrador/Output/");
    // Outer blanks are trimmed and the closing slash is added, so callers can append a file name
    // directly.
    integrador.SetPastaInput(" /tmp/entrada ");
    EXPECT_EQ(integrador.PastaInput(), "/tmp/entrada/");
    // With true the method name gets an "H" in front; with false it is kept as given.
    integrador.SetNomeMetodo("NfeAutorizacao", true);
    EXPECT_EQ(integrador.NomeMetodo(), "HNfeAutorizacao");
    integrador.SetNomeMetodo("NfeAutorizacao", false);
    EXPECT_EQ(integrador.NomeMetodo(), "NfeAutorizacao");
}

TEST_F(IntegradorTeste, VendaPeloDriverDoMFe) {
    IntegradorPeer peer(Input(), Output());
    TDAZaSAT sat;
    std::vector<std::string> logSat;
    sat.OnGravarLog = [&](const std::string& l, bool&) { logSat.push_back(l); };
    sat.OnGetcodigoDeAtivacao = [](std::string& c) { c = test::kCodigoAtivacaoTeste; };
    EXPECT_EQ(Erro([&] { sat.SetModelo(mfe_Integrador_XML); }), "Componente DAZaIntegrador não atribuido a DAZaSAT");
    // Has to come before SetModelo: the line above shows the model refused while no integrator is
    // linked.
    sat.SetIntegrador(&integrador);
    sat.SetModelo(mfe_Integrador_XML);
    EXPECT_EQ(sat.ModeloStr(), "MFe_Integrador_XML");
    sat.Inicializar();
    test::MontarCFeAplicacao(sat.CFe);
    // Indentation is asked for on purpose: the command must still reach the peer on a single line,
    // as the search for a line break below checks.
    sat.CFe.IdentarXML = true;
    sat.EnviarDadosVenda();
    ASSERT_EQ(sat.Resposta.codigoDeRetorno(), 6000) << sat.RespostaComando();
    EXPECT_EQ(sat.CFe.infCFe.ID.size(), 44u);
    EXPECT_EQ(sat.Resposta.numeroSessao(), sat.numeroSessao());

    const auto recebidos = peer.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    const std::string sessao = IntToStr(sat.numeroSessao());
    // A command taken at the first attempt is named by the method in lower case, the clock's stamp
    // and the session, with nothing after the session.
    EXPECT_TRUE(std::regex_match(recebidos[0].Arquivo, std::regex("enviardadosvenda-20240909123000-" + sessao + "\\.xml")))
        << recebidos[0].Arquivo;
    const std::string& cmd = recebidos[0].Texto;
    // The session number fills two parameters, numeroSessao and nrDocumento, so both are looked
    // for.
    EXPECT_NE(cmd.find("<Nome>numeroSessao</Nome><Valor>" + sessao + "</Valor>"), std::string::npos);
    EXPECT_NE(cmd.find("<Nome>nrDocumento</Nome><Valor>" + sessao + "</Valor>"), std::string::npos);
    EXPECT_NE(cmd.find(test::kCodigoAtivacaoTeste), std::string::npos);  // the command file has the real code
    // Inside CDATA the sale's own XML declaration and tags are plain text to the outer document;
    // unwrapped, a second declaration there would make it malformed.
    EXPECT_NE(cmd.find("<![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe"), std::string::npos);
    EXPECT_EQ(cmd.find('\n'), std::string::npos);
    // Neither the ".xml" nor a ".tmp" is left behind after the exchange.
    EXPECT_TRUE(fs::is_empty(Input()));
    // The integrator's lines went into the SAT log, without the code.
    bool criando = false;
    for (const std::string& l : logSat) {
        // One matching line is enough, so the result is accumulated. The ".tmp" ending shows that
        // the file is created under its temporary name.
        criando |= l.starts_with("Criando arquivo: ") && l.ends_with(".tmp");
        EXPECT_EQ(l.find(test::kCodigoAtivacaoTeste), std::string::npos) << l;
    }
    EXPECT_TRUE(criando);
    // While the client is linked to the SAT component, the fixture's own handler gets no line.
    EXPECT_TRUE(log.empty());

    // Cancellation through the same road: the key's digits only.
    sat.CancelarUltimaVenda();
    EXPECT_EQ(sat.Resposta.codigoDeRetorno(), 7000) << sat.RespostaComando();
    // This driver lacks the command, and the refusal names the model in use.
    EXPECT_EQ(Erro([&] { sat.ConsultarUltimaSessaoFiscal(); }),
              "Procedure: ConsultarUltimaSessaoFiscal \n não implementada para o SAT: MFe_Integrador_XML");

    // The integrator gets its own handlers back when the model changes.
    sat.DesInicializar();
    sat.SetModelo(satNenhum);
    // Starts as false so that a true can come from nothing but the fixture's handler.
    bool tratado = false;
    integrador.OnGravarLog("linha", tratado);
    EXPECT_TRUE(tratado);
    EXPECT_EQ(log.back(), "linha");
}

TEST_F(IntegradorTeste, ReenviadoEnquantoNaoTomadoEOutraSessaoFica) {
    // The first file is left untaken until the integrator sends the command again.
    IntegradorPeer peer(Input(), Output(), IntegradorPeer::Modo::Reenviado);
    Preparar("ConsultarMFe");
    std::string r = integrador.Enviar(true);
    const auto recebidos = peer.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    const std::string sessao = IntToStr(integrador.NumeroSessao());
    // A command sent again gets one more part after the session. The pattern 1230 plus two digits
    // fits the clock's hour, minute and seconds; the seconds stay open because they depend on how
    // many waits went by.
    EXPECT_TRUE(std::regex_match(recebidos[0].Arquivo,
                                 std::regex("consultarmfe-20240909123000-" + sessao + "-1230[0-9]{2}\\.xml")))
        << recebidos[0].Arquivo;
    EXPECT_TRUE(NoLog("Apagando arquivo não processado: "));
    EXPECT_NE(r.find(sessao + "|08000|"), std::string::npos) << r;
    // The answer is split at the bars: index 0 is the session and index 1 the return code, kept as
    // text with its leading zero.
    EXPECT_EQ(integrador.Respostas.at(1), "08000");

    peer.SetModo(IntegradorPeer::Modo::OutraSessao);
    Preparar("ConsultarMFe");
    r = integrador.Enviar(true);
    EXPECT_NE(r.find(IntToStr(integrador.NumeroSessao()) + "|08000|"), std::string::npos);
    const auto restantes = ListaArquivos(Output() + "/*.xml");
    // The answer for session + 7 must still be there: a client that took or deleted any file it
    // found would rob another session of its answer.
    ASSERT_EQ(restantes.size(), 1u);
    EXPECT_EQ(restantes[0], "resposta-" + IntToStr(integrador.NumeroSessao() + 7) + ".xml");
}

TEST_F(IntegradorTeste, SemRespostaDepoisDeNoMinimo25Segundos) {
    IntegradorPeer peer(Input(), Output(), IntegradorPeer::Modo::Nunca);
    // Pairs of time limit in seconds and least wait in milliseconds: 10 is raised to the floor of
    // 25000, while 40 is above it and gives 40000.
    for (const auto& [timeout, minimo] : std::vector<std::pair<int, double>>{{10, 25000}, {40, 40000}}) {
        SCOPED_TRACE(timeout);
        integrador.SetTimeout(timeout);
        esperadoMs = 0;
        Preparar("ConsultarMFe");
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_EQ(Erro([&] { integrador.Enviar(true); }), "Sem Resposta do Integrador");
        EXPECT_TRUE(integrador.ErroTimeout());
        EXPECT_GE(esperadoMs, minimo);
        // The wait may pass the limit by less than 500 ms, so for a limit of 10 the sum lies from
        // 25000 up to 25500. A coarse polling step would break this.
        EXPECT_LT(esperadoMs, minimo + 500);
        // Real time stays short because the waiting goes through Esperar; a direct sleep in the
        // client would show here.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
        EXPECT_TRUE(fs::is_empty(Input()));  // the untaken command is removed
    }
    EXPECT_TRUE(NoLog("EIntegradorException: Sem Resposta do Integrador"));
    integrador.Clear();
    // With the method name cleared the error is a different one, so a missing name is not mistaken
    // for a missing answer.
    EXPECT_EQ(Erro([&] { integrador.Enviar(false); }), "NomeMetodo não definido");
}

TEST_F(IntegradorTeste, RespostaEEComSeuTextoEErro) {
    IntegradorPeer peer(Input(), Output(), IntegradorPeer::Modo::ErroEE);
    Preparar("ConsultarMFe");
    const std::string r = integrador.Enviar(true);
    // Enviar does not throw on an "EE" answer: it returns the usual session and code. A caller
    // learns of the failure from Erro() and Codigo, checked next.
    EXPECT_TRUE(r.starts_with(IntToStr(integrador.NumeroSessao()) + "|08000|")) << r;
    EXPECT_EQ(integrador.ComandoIntegrador().Erro(), "Falha no integrador de teste");
    EXPECT_EQ(integrador.ComandoIntegrador().IntegradorResposta().Codigo, "EE");
}

TEST_F(IntegradorTeste, CopiasMascaradasNaPastaDoDia) {
    IntegradorPeer peer(Input(), Output());
    integrador.SetPastaBackup(pasta.File("copias"));
    // Three passwords join the activation code that Preparar adds, so four secrets travel in one
    // command.
    TRede rede;
    rede.tipoInter = infWIFI;
    rede.codigo = "FraseWifi#77";
    rede.tipoLan = lanPPPoE;
    rede.senha = "SenhaPPP#55";
    rede.proxy = 1;
    rede.proxy_senha = "SenhaProxy#33";
    Preparar("ConfigurarInterfaceDeRedeMFE");
    integrador.SetParametro("dadosConfiguracao", "<![CDATA[" + LimparXMLIntegrador(rede.AsXMLString()) + "|||]]>");
    integrador.Enviar(true);
    const std::string dia = pasta.File("copias/20240909");
    const auto copias = ListaArquivos(dia + "/*.xml");
    ASSERT_EQ(copias.size(), 2u);
    const std::string sessao = IntToStr(integrador.NumeroSessao());
    // The answer's copy keeps the method's case and the command's copy is in lower case. In byte
    // order "C" (67) precedes "c" (99), hence the answer at index 0.
    EXPECT_EQ(copias[0], "ConfigurarInterfaceDeRedeMFE-20240909123000-resposta-" + sessao + ".xml");
    EXPECT_EQ(copias[1], "configurarinterfacederedemfe-20240909123000-" + sessao + ".xml");
    std::string todas;
    // Copies and log lines are joined so that one search covers both places a secret could reach.
    for (const std::string& c : copias) todas += pasta.Read("copias/20240909/" + c);
    for (const std::string& l : log) todas += l;
    // Proves that something was masked; without it the checks below would also pass if the fields
    // had simply been left out.
    EXPECT_NE(todas.find("********"), std::string::npos);
    for (const char* segredo : {test::kCodigoAtivacaoTeste, "FraseWifi#77", "SenhaPPP#55", "SenhaProxy#33"})
        EXPECT_EQ(todas.find(segredo), std::string::npos) << segredo;
    const auto recebidos = peer.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    // Masking touches the copies alone: the peer must get the real password, or the device could
    // not be set up.
    EXPECT_NE(recebidos[0].Texto.find("SenhaProxy#33"), std::string::npos);
}

// Reentrar takes no arguments and captures nothing, so it reaches the client and reports its
// result through these two globals.
TDAZaIntegrador* g_integrador = nullptr;
std::string g_erroReentrada;
// Runs from inside the outer command's wait. It does nothing without a client or once an error is
// recorded, so the second command is tried until its first refusal.
void Reentrar() {
    if (!g_integrador || !g_erroReentrada.empty()) return;
    g_erroReentrada = Erro([] { g_integrador->Enviar(true); });
}

TEST_F(IntegradorTeste, AEsperaAtendeATelaERecusaOutroComando) {
    IntegradorPeer peer(Input(), Output(), IntegradorPeer::Modo::Tardio, 100);
    g_integrador = &integrador;
    // A text left from an earlier run would make Reentrar return at once.
    g_erroReentrada.clear();
    SetProcessMessagesHook(&Reentrar);
    Preparar("ConsultarMFe");
    const std::string r = integrador.Enviar(true);
    // The hook is removed before the pointer is cleared, and before the checks, so no later wait
    // calls Reentrar.
    SetProcessMessagesHook(nullptr);
    g_integrador = nullptr;
    EXPECT_EQ(g_erroReentrada, "SAT ocupado!");
    // The refusal of the inner command leaves the outer one intact: it still gets its answer.
    EXPECT_NE(r.find("|08000|"), std::string::npos);
}

TEST_F(IntegradorTeste, OperacoesDoValidadorDePagamento) {
    IntegradorPeer peer(Input(), Output());
    TEnviarPagamento pagamento;
    pagamento.Dados = "<ChaveRequisicao>abc</ChaveRequisicao><ValorTotalVenda>10.00</ValorTotalVenda>";
    auto resposta = integrador.EnviarPagamento(pagamento);
    ASSERT_TRUE(resposta);
    // The request object is changed by the call: it receives the session number, and the answer is
    // matched by the same number.
    EXPECT_EQ(pagamento.Identificador, integrador.NumeroSessao());
    EXPECT_EQ(resposta->Resposta.Identificador, integrador.NumeroSessao());
    EXPECT_EQ(resposta->Resposta.Codigo, "AP");
    const auto recebidos = peer.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    EXPECT_TRUE(recebidos[0].Arquivo.starts_with("enviarpagamento-"));
    // Dados goes in as raw XML, so its tags arrive as elements and not as escaped text.
    EXPECT_NE(recebidos[0].Texto.find("<ChaveRequisicao>abc</ChaveRequisicao>"), std::string::npos);
}

TEST_F(IntegradorTeste, PagamentoPeloDriverNoQuadroDoSAT) {
    IntegradorPeer peer(Input(), Output());
    TDAZaSAT sat;
    sat.SetIntegrador(&integrador);
    sat.SetModelo(mfe_Integrador_XML);
    sat.Inicializar();
    // A cast to a reference throws std::bad_cast if the model made another driver, which fails the
    // test at once.
    auto& driver = dynamic_cast<TDAZaSATMFe_integrador_XML&>(sat.SAT());
    TVerificarStatusValidador pedido;
    pedido.Dados = "<IdFila>9</IdFila>";
    auto resposta = driver.VerificarStatusValidador(pedido);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(pedido.Identificador, sat.numeroSessao());
    EXPECT_EQ(resposta->Resposta.Codigo, "AP");
    // Payment commands sent through the driver leave the whole answer XML as the component's last
    // answer and, as the next line checks, release its busy state.
    EXPECT_EQ(sat.RespostaComando(), resposta->XML);
    EXPECT_FALSE(sat.AguardandoResposta());
}

TEST_F(IntegradorTeste, ServeAInterfaceDosServicosDoNFe) {
    IntegradorPeer peer(Input(), Output());
    // The same object seen through the interface, so the peer and the fixture's handlers still
    // apply.
    IntegradorDFe& dfe = integrador;
    dfe.Clear();
    dfe.NomeComponente = "NFCe";
    dfe.SetNomeMetodo("NfeStatusServico", true);
    dfe.Parametros.SetValor("dados", "<consStatServ>&</consStatServ>");
    const std::string r = dfe.Enviar(false);
    EXPECT_NE(r.find("|99999|"), std::string::npos) << r;  // the stand-in knows no NF-e method
    // Must stop the test when it fails, since the next line reads index 1.
    ASSERT_GE(dfe.Respostas.size(), 2u);
    EXPECT_EQ(dfe.Respostas[1], "99999");
    const auto recebidos = peer.Recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    EXPECT_TRUE(recebidos[0].Arquivo.starts_with("hnfestatusservico-"));
    EXPECT_NE(recebidos[0].Texto.find("<Componente Nome=\"NFCe\"><Metodo Nome=\"HNfeStatusServico\">"), std::string::npos);
    // Values set through Parametros are escaped, unlike the raw payment data: "<" becomes "&lt;"
    // and the single "&" becomes "&amp;".
    EXPECT_NE(recebidos[0].Texto.find("<Valor>&lt;consStatServ&gt;&amp;&lt;/consStatServ&gt;</Valor>"), std::string::npos);
}

}  // namespace
}  // namespace vantre
