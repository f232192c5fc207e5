// The DataRegis frames, acknowledgements, blocks, status block and error letters, over the
// pseudo-terminal with a printer scripted from the protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../fiscnet/tests/FiscNETTeste.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre {
namespace {

unsigned Soma(const std::string& s) {
    unsigned n = 0;
    for (unsigned char c : s) n += c;
    return n & 0xFF;
}

// FEh SEQ letter N data CHK, CHK the sum of letter, N and data.
std::string QuadroDR(int seq, const std::string& cmd) {
    std::string corpo = cmd.substr(0, 1) + char(cmd.size() - 1) + cmd.substr(1);
    return "\xFE" + std::string(1, char(seq)) + corpo + char(Soma(corpo));
}

// A block of a reply: FEh SEQ letter length data CHK, then CR or SUB CR for the last one.
std::string BlocoDR(int seq, char letra, const std::string& dados, bool ultimo = true) {
    std::string corpo = std::string(1, letra) + char(dados.size()) + dados;
    return "\xFE" + std::string(1, char(seq)) + corpo + char(Soma(corpo)) + (ultimo ? "\x1A\r" : "\r");
}

const std::string kEOTCR = "\x04\r", kACKCR = "\x06\r", kBSCR = "\x08\r";

TEST(DataRegisQuadros, FramesOfTheProtocol) {
    test::TDonoECFTeste dono;
    TDAZaECFDataRegis& d = dono.Cria<TDAZaECFDataRegis>();
    EXPECT_EQ(test::HexDosBytes(d.MontaFrame("N")), "FE 01 4E 00 4E");
    EXPECT_EQ(test::HexDosBytes(QuadroDR(1, "N")), "FE 01 4E 00 4E");
    for (int i = 2; i < 7; ++i) d.MontaFrame("N");
    EXPECT_EQ(test::HexDosBytes(d.MontaFrame("R")), "FE 07 52 00 52");
    for (int i = 8; i <= 250; ++i) d.MontaFrame("N");
    EXPECT_EQ(d.SEQ(), 250);
    d.MontaFrame("N");
    EXPECT_EQ(d.SEQ(), 1);
    EXPECT_EQ(d.MontaFrame(""), "");
    EXPECT_EQ(d.SEQ(), 1);
    EXPECT_NE(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { d.MontaFrame("S" + std::string(256, 'x')); }), "sem erro");
    EXPECT_EQ(d.MontaFrame("S" + std::string(255, 'x')).size(), 256u + 4u);
    // Two blocks joined; a CR inside the data is data.
    const std::string r = kBSCR + BlocoDR(1, 'l', "ab\rc", false) + BlocoDR(1, 'l', "de");
    EXPECT_EQ(TDAZaECFDataRegis::ExtraiDados(r), "ab\rcde");
    EXPECT_TRUE(TDAZaECFDataRegis::BlocosValidos(r));
    // Blocks off the rule are told apart, and their data read all the same: each ends at its
    // first CR.
    std::string ruim = r;
    ruim[ruim.size() - 3] = char(ruim[ruim.size() - 3] + 1);  // the last check byte
    EXPECT_FALSE(TDAZaECFDataRegis::BlocosValidos(ruim));
    EXPECT_EQ(TDAZaECFDataRegis::ExtraiDados(ruim), "ab\rcde");
    std::string curto = BlocoDR(1, 'l', "abc");
    curto[3] = 5;  // a length that does not fit the data
    EXPECT_FALSE(TDAZaECFDataRegis::BlocosValidos(curto));
    EXPECT_EQ(TDAZaECFDataRegis::ExtraiDados(curto), "abc");
    std::string dois = BlocoDR(1, 'l', "abc", false) + BlocoDR(1, 'l', "de");
    dois[3] = 9;
    EXPECT_EQ(TDAZaECFDataRegis::ExtraiDados(dois), "abcde");
}

TEST(DataRegisQuadros, ErrorLetters) {
    EXPECT_EQ(TextoErroDataRegis('I'), "COMANDO INVÁLIDO");
    EXPECT_EQ(TextoErroDataRegis('H'), "Quantidade ou´Número de Relatórios Gerenciais Inválido");
    EXPECT_EQ(TextoErroDataRegis('z'), "Esgotamento da Capacidade de Gravação de dados na MF");
    EXPECT_EQ(TextoErroDataRegis('{'), "Erro Código ({)");
    EXPECT_EQ(TextoErroDataRegis('K'), "");
    EXPECT_EQ(TextoErroDataRegis('\x01'), "Resposta do ECF inválida");
    EXPECT_EQ(TextoErroDataRegis('\x02'), "Não foi possivel detectar o Erro");
}

class DataRegisPty : public ::testing::Test {
protected:
    DataRegisPty() : driver(dono.Cria<TDAZaECFDataRegis>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(1);
        driver.SetRetentar(false);
    }
    int Proximo() { return seq_ = seq_ >= 250 ? 1 : seq_ + 1; }
    // "PS": the version in the first five bytes; then what activation reads after it.
    void Ativacao(const std::string& versao = "01.05") {
        const int s = Proximo();
        peer.Respond(QuadroDR(s, "PS"), kBSCR + BlocoDR(s, 'P', versao + "x001"));
        DepoisDaVersao(versao);
    }
    // The "l" data of family 05/06: the printer's number at 15..17, its serial number at 32..38,
    // the version at 39..43.
    static std::string DadosL(const std::string& versao) {
        std::string l(43, '0');
        l.replace(14, 3, "001");
        l.replace(31, 7, "DR12345");
        l.replace(38, 5, versao);
        return l;
    }
    // The printer's number (it names the state file) and the state of its coupon.
    void DepoisDaVersao(const std::string& versao) {
        const std::string familia = versao.substr(3);
        const int s = Proximo();
        if (familia == "03")
            peer.Respond(QuadroDR(s, "PS"), kBSCR + BlocoDR(s, 'P', versao + "x001"));
        else if (familia == "04")
            peer.Respond(QuadroDR(s, "PA"), kBSCR + BlocoDR(s, 'P', versao + "x001"));
        else
            peer.Respond(QuadroDR(s, "l"), kBSCR + BlocoDR(s, 'l', DadosL(versao)));
        Comando("R", "LSNNNK");
    }
    // A command answered ACK CR; the status poll (one number skipped) gets `status`.
    void Comando(const std::string& cmd, const std::string& status) {
        const int s = Proximo();
        peer.Respond(QuadroDR(s, cmd), kACKCR);
        Proximo();
        const int p = Proximo();
        peer.Respond(QuadroDR(p, "R"), BlocoDR(p, 'R', status));
    }
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    void Conclui() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    test::TempFolder pasta;  // the program's folder, where the coupon's state file goes
    test::PausasInstantaneas pausas;
    test::PtyPeer peer;
    std::shared_ptr<test::SerialLinesStandIn> linhas = std::make_shared<test::SerialLinesStandIn>();
    test::TDonoECFTeste dono;
    TDAZaECFDataRegis& driver;
    int seq_ = 0;
};

TEST_F(DataRegisPty, ActivationReadsTheVersionAndFamily) {
    Ativacao("01.03");
    Inicia();
    EXPECT_EQ(driver.NumVersao(), "01.03");
    EXPECT_TRUE(driver.Versao03());
    EXPECT_FALSE(driver.Versao05ou06());
    Conclui();
    EXPECT_GE(pausas.Dormido(), 100);
}

TEST_F(DataRegisPty, AnUnansweredVersionFallsBackAndThenFailsTheActivation) {
    int s = Proximo();
    peer.Respond(QuadroDR(s, "PS"), kEOTCR);  // no data
    s = Proximo();
    peer.Respond(QuadroDR(s, "l"), kBSCR + BlocoDR(s, 'l', std::string(38, '0') + "02.06"));
    DepoisDaVersao("02.06");
    Inicia();
    EXPECT_EQ(driver.NumVersao(), "02.06");
    EXPECT_TRUE(driver.Versao05ou06());
    Conclui();
}

TEST_F(DataRegisPty, TheStatusPollAfterAnAcknowledgementSkipsOneNumber) {
    Ativacao();
    Comando("N", "LNNNNK");
    Inicia();
    EXPECT_EQ(driver.EnviaComando("N"), "LNNNNK");
    EXPECT_EQ(driver.ACK(), 0x06);
    Conclui();
}

struct CasoStatus {
    std::string status;
    std::string mensagem;  // empty: no error
};

class DataRegisStatus : public DataRegisPty, public ::testing::WithParamInterface<CasoStatus> {};

TEST_P(DataRegisStatus, TheSixthByteIsTheErrorLetter) {
    Ativacao();
    Comando("N", GetParam().status);
    bool papel = false;
    driver.OnErrorSemPapel = [&](TDAZaECFClass&) { papel = true; };
    Inicia();
    const std::string erro = test::MensagemDoErro<EDAZaECFErro>([&] { driver.EnviaComando("N"); });
    if (GetParam().mensagem.empty()) {
        EXPECT_EQ(erro, "sem erro");
    } else if (GetParam().mensagem == "papel") {
        EXPECT_TRUE(papel);  // handed to the paper-out handling, no error raised
        EXPECT_EQ(erro, "sem erro");
    } else {
        EXPECT_EQ(erro, "Erro retornado pela Impressora: DataRegis\n\n" + GetParam().mensagem);
    }
    Conclui();
}

INSTANTIATE_TEST_SUITE_P(Letras, DataRegisStatus,
                         ::testing::Values(CasoStatus{"LNNNNK", ""}, CasoStatus{"LNNNNI", "COMANDO INVÁLIDO"},
                                           CasoStatus{"LNNNN~", "Erro Código (~)"},
                                           CasoStatus{"LNN", "Não foi possivel detectar o Erro"},
                                           CasoStatus{"LNNNNP", "papel"}));

// What the printer answers is read as it comes; only BS blocks of another command are refused.
TEST_F(DataRegisPty, RepliesAreReadAsTheyCome) {
    Ativacao();
    struct Caso {
        const char* nome;
        std::string cmd;
        std::string resposta;  // to the frame
        std::string status;    // to the status poll (its check byte off), after an ACK CR
        std::string dados;
        std::string erro;
    };
    const std::string invalida = "Erro retornado pela Impressora: DataRegis\n\nResposta do ECF inválida";
    auto chkErrado = [](std::string b) {
        b[b.size() - 3] = char(b[b.size() - 3] ^ 1);
        return b;
    };
    auto larguraErrada = [](std::string b) {
        b[3] = char(b[3] + 4);
        return b;
    };
    const std::vector<Caso> casos = {
        {"BS de outra letra", "l", kBSCR + BlocoDR(0, 'x', "abc"), "", "", invalida},
        {"BS com verificação errada", "l", kBSCR + chkErrado(BlocoDR(0, 'l', "abc")), "", "abc", "sem erro"},
        {"BS com largura errada", "l", kBSCR + larguraErrada(BlocoDR(0, 'l', "abc")), "", "abc", "sem erro"},
        {"status com verificação errada", "N", kACKCR, "LNNNNK", "LNNNNK", "sem erro"},
        {"status com verificação errada e erro", "N", kACKCR, "LNNNNI", "",
         "Erro retornado pela Impressora: DataRegis\n\nCOMANDO INVÁLIDO"},
        {"confirmação desconhecida", "N", "\x07\r", "", "", "sem erro"},
        {"EOT com blocos", "N", kEOTCR + BlocoDR(0, 'N', "abc"), "", "", "sem erro"},
    };
    for (const Caso& c : casos) {
        const int s = Proximo();
        std::string resposta = c.resposta;
        if (resposta.size() > 3 && uint8_t(resposta[2]) == 0xFE) resposta[3] = char(s);
        peer.Respond(QuadroDR(s, c.cmd), resposta);
        if (!c.status.empty()) {
            Proximo();
            const int p = Proximo();
            peer.Respond(QuadroDR(p, "R"), chkErrado(BlocoDR(p, 'R', c.status)));
        }
    }
    Inicia();
    for (const Caso& c : casos) {
        std::string dados;
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { dados = driver.EnviaComando(c.cmd); }), c.erro)
            << c.nome;
        if (c.erro == "sem erro") {
            EXPECT_EQ(dados, c.dados) << c.nome;
        }
    }
    Conclui();
}

// A reply ending in a bare CR gets an EOT at every look until more comes, and the last block one
// too; a late block may come in bursts.
TEST_F(DataRegisPty, EveryLookAtABareCRSendsAnEOTAndALateReplyInBursts) {
    Ativacao();
    const int s = Proximo();
    peer.Respond(QuadroDR(s, "l"), kBSCR + BlocoDR(s, 'l', "primeiro", false));
    peer.Respond("\x04", BlocoDR(s, 'l', "segundo", false));
    peer.Expect("\x04");
    peer.Pause(350);
    const std::string ultimo = BlocoDR(s, 'l', "terceiro");
    peer.SendSplit({ultimo.substr(0, 4), ultimo.substr(4)}, 120);
    peer.Pause(200);  // the EOT of the last block comes
    Inicia();
    EXPECT_EQ(driver.EnviaComando("l"), "primeirosegundoterceiro");
    Conclui();
    const std::string recebido = peer.Received();
    // One after each of the first two blocks, more while the printer is silent, one after the last.
    EXPECT_GE(std::count(recebido.begin(), recebido.end(), '\x04'), 5);
    EXPECT_EQ(recebido.back(), '\x04');
}

// A status poll that brings nothing is sent again at every look, each a new number skipped.
TEST_F(DataRegisPty, AnUnansweredStatusPollIsSentAgain) {
    Ativacao();
    const int s = Proximo();
    peer.Respond(QuadroDR(s, "N"), kACKCR);
    Proximo();
    peer.Expect(QuadroDR(Proximo(), "R"));
    Proximo();
    const int p = Proximo();
    peer.Respond(QuadroDR(p, "R"), BlocoDR(p, 'R', "LNNNNK"));
    Inicia();
    EXPECT_EQ(driver.EnviaComando("N"), "LNNNNK");
    Conclui();
}

TEST_F(DataRegisPty, StateSensorsAndSilence) {
    Ativacao();
    Comando("R", "XSNANK");  // "R" is acknowledged too: its own poll brings the block
    Comando("R", "VNNSNK");
    Comando("R", "LSNNNK");
    peer.Expect(QuadroDR(Proximo(), "R"));  // silence
    Inicia();
    EXPECT_EQ(driver.Estado(), estBloqueada);
    EXPECT_TRUE(driver.PoucoPapel());
    EXPECT_FALSE(driver.GavetaAberta());
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { driver.Estado(); }),
              "Impressora DataRegis não está respondendo");
    Conclui();
}

TEST_F(DataRegisPty, AReportThatDoesNotCloseWithkClosesWithK) {
    Ativacao();
    Comando("R", "RSNNNK");  // in a report
    // "k" refused; it waited for the end of printing first.
    Comando("k", "RSNNNI");
    Comando("R", "RSNNNK");
    Comando("K", "LSNNNK");
    Comando("R", "LSNNNK");
    Inicia();
    driver.FechaRelatorio();
    Conclui();
}

TEST_F(DataRegisPty, TheEndOfPrintingWaitsWhileTheStateIsX) {
    Ativacao();
    Comando("G", "XSNNNK");  // the X reading: printing
    Comando("R", "XSNNNK");
    Comando("R", "XSNNNK");
    Comando("R", "LSNNNK");  // done
    const int s = Proximo();  // the serial number the state file keeps
    peer.Respond(QuadroDR(s, "l"), kBSCR + BlocoDR(s, 'l', DadosL("01.05")));
    Inicia();
    driver.LeituraX();
    Conclui();
    EXPECT_GE(pausas.Dormido(), 400);  // 200 ms between the polls
}

TEST(DataRegisAtivacao, ANonSerialPortIsRefusedBeforeAnythingIsSent) {
    test::TDonoECFTeste dono;
    dono.Dispositivo.SetPorta("/tmp/dataregis.txt");
    TDAZaECFDataRegis& d = dono.Cria<TDAZaECFDataRegis>();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.Ativar(); }),
              "Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
    EXPECT_FALSE(d.Ativo());
}

}  // namespace
}  // namespace vantre
