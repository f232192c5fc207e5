// The command transport over a pseudo-terminal, on the test driver's protocol: replies in bursts,
// silence and its time-out, the retry question, a command while another waits, the port opened per
// command, the longer time-out of one command, the log and its hand-over, printing line by line,
// the modem lines, a line sending noise, and the cost of a silent wait.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFClass.h"
#include "support/CaminhosTeste.h"
#include "support/Golden.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"
#include "support/ecf/DAZaECFTeste.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/HostFormMsgRoteirizado.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::QuadroTesteECF;

long long MsDesde(steady_clock::time_point t0) {
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - t0).count();
}

// The test driver on a pseudo-terminal whose far end answers the serial number first.
class ECFTransporte : public ::testing::Test {
protected:
    ECFTransporte() : driver(dono.Cria<test::TDAZaECFTeste>()) {
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(3);
        peer.Expect(QuadroTesteECF("NS")).Send(QuadroTesteECF("OK|SN1"));
    }
    ~ECFTransporte() override { Clock::Reset(); }

    void Ativa() {
        peer.Start();
        driver.Ativar();
    }

    test::TempFolder tmp;
    test::PtyPeer peer;
    std::shared_ptr<test::SerialLinesStandIn> linhas = std::make_shared<test::SerialLinesStandIn>();
    test::TDonoECFTeste dono;
    test::TDAZaECFTeste& driver;
};

TEST_F(ECFTransporte, AReplyInBurstsCompletesWhileBytesKeepComing) {
    std::string texto = "OK|" + std::string(294, 'x');
    const std::string quadro = QuadroTesteECF(texto);  // 300 bytes
    ASSERT_EQ(quadro.size(), 300u);
    peer.Expect(QuadroTesteECF("LX")).SendSplit({quadro.substr(0, 100), quadro.substr(100, 100), quadro.substr(200)}, 1000);
    Ativa();
    driver.SetRetentar(false);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(driver.EnviaComando("LX"), std::string(294, 'x'));
    EXPECT_GE(MsDesde(t0), 1900);
    EXPECT_EQ(driver.ComandoEnviado(), QuadroTesteECF("LX"));
    EXPECT_EQ(driver.RespostaComando(), quadro);
    EXPECT_FALSE(driver.AguardandoResposta());
}

TEST_F(ECFTransporte, SilenceEndsAsATimeOutAfterTimeOutSecondsAndIsLogged) {
    peer.Expect(QuadroTesteECF("A")).Send("\x02OK");  // part of a reply, then nothing
    Ativa();
    Clock::SetFixed(EncodeDateTime(2024, 3, 1, 10, 20, 30, 456));
    driver.SetArqLOG(tmp.File("ecf.log"));
    driver.SetRetentar(false);
    driver.SetComandoLOG("LeituraX");
    int mudancas = 0;
    driver.OnAguardandoRespostaChange = [&](TDAZaECFClass&) { ++mudancas; };
    rusage antes{}, depois{};
    getrusage(RUSAGE_THREAD, &antes);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.EnviaComando("A"); }), "Impressora Teste não está respondendo");
    const long long decorrido = MsDesde(t0);
    getrusage(RUSAGE_THREAD, &depois);
    EXPECT_GE(decorrido, 2700);
    EXPECT_LE(decorrido, 3300);
    // A silent wait sleeps in the device's reads: under 5 % of the wait in CPU.
    auto us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    };
    EXPECT_LT(us(depois) - us(antes), decorrido * 1000 / 20);
    EXPECT_EQ(mudancas, 2);
    EXPECT_FALSE(driver.AguardandoResposta());
    EXPECT_EQ(driver.ComandoLOG(), "");
    const std::string log = tmp.Read("ecf.log");
    EXPECT_EQ(log, test::Golden(test::NasFontes("src/ecf/tests/golden"), "log_tempo_esgotado.txt", log));
}

TEST_F(ECFTransporte, EachYesToTheRetryQuestionWaitsAnotherTimeOut) {
    peer.Expect(QuadroTesteECF("A"));
    Ativa();
    driver.SetTimeOut(1);
    std::vector<std::string> perguntas;
    driver.OnMsgRetentar = [&](const std::string& m, const std::string& s, bool& r) {
        perguntas.push_back(s + ": " + m);
        r = perguntas.size() == 1;
    };
    const auto t0 = steady_clock::now();
    EXPECT_THROW(driver.EnviaComando("A"), EDAZaECFTimeOut);
    EXPECT_GE(MsDesde(t0), 1900);
    EXPECT_LE(MsDesde(t0), 2600);
    EXPECT_EQ(perguntas, (std::vector<std::string>{"LerResposta: A impressora Teste não está repondendo.",
                                                   "LerResposta: A impressora Teste não está repondendo."}));
}

// The user interface's idle processing, where an event handler sends a command of its own.
test::TDAZaECFTeste* g_driverDoGancho = nullptr;
std::string g_erroDoGancho;
void GanchoQueEnviaComando() {
    if (!g_driverDoGancho || !g_erroDoGancho.empty()) return;
    try {
        g_driverDoGancho->EnviaComando("ST");
        g_erroDoGancho = "sem erro";
    } catch (const EDAZaECFOcupado& e) {
        g_erroDoGancho = e.Message();
    } catch (const std::exception& e) {
        g_erroDoGancho = std::string("outro erro: ") + e.what();
    }
}

TEST_F(ECFTransporte, ACommandFromTheIdleProcessingWhileAnotherWaitsIsRefused) {
    peer.Expect(QuadroTesteECF("A")).Pause(300).Send(QuadroTesteECF("OK|feito"));
    Ativa();
    g_driverDoGancho = &driver;
    g_erroDoGancho.clear();
    SetProcessMessagesHook(&GanchoQueEnviaComando);
    std::string resposta;
    EXPECT_NO_THROW(resposta = driver.EnviaComando("A"));
    SetProcessMessagesHook(nullptr);
    g_driverDoGancho = nullptr;
    EXPECT_EQ(resposta, "feito");
    EXPECT_EQ(g_erroDoGancho, "Componente DAZaECF ocupado\r\nAguardando resposta do comando anterior");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_EQ(peer.Received().find(QuadroTesteECF("ST")), std::string::npos);
}

TEST_F(ECFTransporte, PortControlOpensAndClosesAroundEachCommand) {
    peer.Expect(QuadroTesteECF("A")).Send(QuadroTesteECF("OK"));
    peer.Expect(QuadroTesteECF("B")).Send(QuadroTesteECF("ER|12|Comando inv\xe1lido"));  // the printer's 8-bit text
    driver.SetControlePorta(true);
    std::vector<std::string> log;
    driver.OnGravarLog = [&](const std::string& linha, bool&) {
        if (linha.find("a porta: ") != std::string::npos) log.push_back(linha.substr(0, linha.find(':')));
    };
    Ativa();
    EXPECT_FALSE(dono.Dispositivo.Ativo());  // closed after the serial number
    driver.EnviaComando("A");
    EXPECT_FALSE(dono.Dispositivo.Ativo());
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.EnviaComando("B"); }),
              "Erro retornado pela Impressora: Teste\r\n\r\nComando inválido");
    EXPECT_FALSE(dono.Dispositivo.Ativo());  // also after a refusal
    EXPECT_EQ(log, (std::vector<std::string>{"   Desativando a porta", "   Ativando a porta", "   Desativando a porta",
                                             "   Ativando a porta", "   Desativando a porta"}));
}

TEST_F(ECFTransporte, ALongerTimeOutHoldsForOneCommand) {
    peer.Expect(QuadroTesteECF("A")).Pause(4000).Send(QuadroTesteECF("OK|tarde"));
    peer.Expect(QuadroTesteECF("B")).Send(QuadroTesteECF("ER|99|Sem papel"));
    Ativa();
    driver.SetRetentar(false);
    EXPECT_EQ(driver.EnviaComando("A", 10, 7), "tarde");  // 4 s of silence
    EXPECT_EQ(driver.TimeOut(), 3);
    EXPECT_EQ(driver.TempoInicioMsg(), 3);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemPapel>([&] { driver.EnviaComando("B", 10); }), "FIM DE PAPEL");
    EXPECT_EQ(driver.TimeOut(), 3);
    EXPECT_EQ(dono.Dispositivo.TimeOutMilissegundos(), 3000);
}

TEST_F(ECFTransporte, AHandledLogLineLeavesTheFileUntouched) {
    peer.Expect(QuadroTesteECF("A")).Send(QuadroTesteECF("OK"));
    peer.Expect(QuadroTesteECF("B")).Send(QuadroTesteECF("OK"));
    Ativa();
    driver.SetArqLOG(tmp.File("tratado.log"));
    std::vector<std::string> entregues;
    driver.OnGravarLog = [&](const std::string& linha, bool& tratado) {
        entregues.push_back(linha);
        tratado = true;
    };
    driver.SetComandoLOG("Ação");
    driver.EnviaComando("A");
    EXPECT_FALSE(tmp.Exists("tratado.log"));
    // The label is translated as the frames are: bytes above 126 by their value.
    EXPECT_EQ(entregues, (std::vector<std::string>{"A[231][227]o", "                TX -> [STX]A[ETX]A",
                                                   "    RX <- [STX]OK[ETX][154]"}));
    driver.OnGravarLog = [](const std::string&, bool&) {};  // seen, not handled: the file gets the line
    driver.EnviaComando("B");
    EXPECT_NE(tmp.Read("tratado.log").find("TX -> [STX]B[ETX]B\r\n"), std::string::npos);
}

TEST_F(ECFTransporte, LineByLinePrinting) {
    const std::string vazia = "LN" + std::string(40, ' ');
    const std::string longa(50, 'z');
    peer.Expect(QuadroTesteECF(vazia)).Send(QuadroTesteECF("OK"));
    peer.Expect(QuadroTesteECF("LN" + std::string("ab") + std::string(38, ' '))).Send(QuadroTesteECF("OK"));
    peer.Expect(QuadroTesteECF("LN" + longa.substr(0, 40))).Send(QuadroTesteECF("OK"));
    peer.Expect(QuadroTesteECF("LN" + longa.substr(40) + std::string(30, ' '))).Send(QuadroTesteECF("OK"));
    Ativa();
    driver.ImprimeLinhaALinha("", "LN");
    driver.ImprimeLinhaALinha("ab\r\n" + longa, "LN");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(ECFTransporte, TheModemLinesAroundAFrame) {
    peer.Expect(QuadroTesteECF("A")).Send(QuadroTesteECF("OK"));
    Ativa();
    const auto ativacao = linhas->Historico();
    ASSERT_GE(ativacao.size(), 2u);
    EXPECT_EQ(ativacao[0], "DTR+");  // the handshake's line, up before the first frame
    linhas->LimpaHistorico();
    driver.EnviaComando("A");
    EXPECT_EQ(linhas->Historico(), (std::vector<std::string>{"RTS+", QuadroTesteECF("A"), "RTS-"}));

    // A printer off line: the question, then the refusal.
    linhas->SetDSR(false);
    std::vector<std::string> situacoes;
    driver.OnMsgRetentar = [&](const std::string&, const std::string& s, bool& r) {
        situacoes.push_back(s);
        r = false;
    };
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.EnviaComando("A"); }), "Impressora Teste não está em linha");
    EXPECT_EQ(situacoes, std::vector<std::string>{"VerEmLinha"});
}

TEST_F(ECFTransporte, ALineSendingNoiseEndsAsATimeOut) {
    peer.Expect(QuadroTesteECF("A")).Send(std::string(17u * 1024u * 1024u, 'x'));
    Ativa();
    driver.SetRetentar(false);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.EnviaComando("A"); }), "Impressora Teste não está respondendo");
    EXPECT_LT(MsDesde(t0), 20000);
    EXPECT_GT(driver.RespostaComando().size(), 16u * 1024u * 1024u);
}

// Every byte moves the deadline, so a printer that keeps sending bytes that make no reply (for 8
// seconds here) would hold the wait as long as it sends: the wait ends a few time-outs after it
// began, as a silent printer's does.
TEST_F(ECFTransporte, BytesThatNeverMakeAReplyAreLeftAfterAFewTimeOuts) {
    peer.Expect(QuadroTesteECF("A"));
    for (int i = 0; i < 40; ++i) peer.Pause(200).Send("x");
    Ativa();
    driver.SetTimeOut(1);
    driver.SetRetentar(false);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.EnviaComando("A"); }), "Impressora Teste não está respondendo");
    EXPECT_GE(MsDesde(t0), TDAZaECFClass::kTemposResposta * 1000 - 100);
    EXPECT_LT(MsDesde(t0), TDAZaECFClass::kTemposResposta * 1000 + 1000);
}

TEST_F(ECFTransporte, TheWaitFormShowsTheSecondsLeft) {
    peer.Expect(QuadroTesteECF("A")).Send(QuadroTesteECF("OK"));
    peer.Expect(QuadroTesteECF("B")).Pause(1600).Send(QuadroTesteECF("OK"));
    Ativa();
    test::HostFormMsgRoteirizado host;
    host.ComJanelaPrincipal = false;  // no main window: the wait runs without a form
    driver.SetTempoInicioMsg(1);
    driver.EnviaComando("A");
    EXPECT_TRUE(host.Eventos.empty());
    host.ComJanelaPrincipal = true;
    std::vector<std::string> aguarde;
    driver.OnMsgAguarde = [&](const std::string& t) { aguarde.push_back(t); };
    driver.EnviaComando("B");
    ASSERT_GE(host.Eventos.size(), 3u);
    EXPECT_EQ(host.Eventos[0], "Cria");
    EXPECT_EQ(host.Eventos[1], "ExecutaModal");
    EXPECT_EQ(host.Eventos.back(), "Fecha");
    ASSERT_FALSE(host.Pintados.empty());
    // The seconds left while the printer is silent; once the reply came the deadline moved, and the
    // last round before the loop ends says the printer is working.
    EXPECT_EQ(host.Pintados.front(), "Aguardando a resposta da Impressora: 1 segundos");
    EXPECT_EQ(host.Pintados.back(), "Impressora está trabalhando");
    EXPECT_EQ(aguarde.back(), "");
    EXPECT_EQ(driver.FormMsgEstado(), fmsConcluido);
}

}  // namespace
}  // namespace vantre
