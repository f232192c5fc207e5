// The ESC/ECF serial exchange on a pseudo-terminal whose far end is scripted byte by byte from the
// protocol: synchronisation, acknowledgement, status requests, busy replies before and after the
// acknowledgement, blocks, stale blocks, re-synchronisation and the printer's refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECFErros.h"
#include "ecf/drivers/DAZaECFEscECFDriver.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre::test {
namespace {

using std::string;

const string kSYN = "\x16";
const string kACK = "\x06";
string Enq(int spr) { return string{'\x05', char(spr)}; }
string Ocupado() { return CodecEscECF::Curta('\x11', 0, string(4, '\0')); }
string Ret(int ecf) { return string{char(ecf), 0, 0, 0}; }

class EscECFPty : public ::testing::Test {
protected:
    EscECFPty() : driver(dono.Cria<TDAZaECFEscECF>()) {
        linhas->SetCTS(true);
        linhas->SetDSR(true);
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(linhas);
        driver.SetIntervaloAposComando(0);
        driver.SetTimeOut(2);
        driver.SetRetentar(false);
    }
    // Synchronisation: the printer's last sequence number is 20h, so the next frame is 21h.
    void Sincronismo(int ultimo = 0x20) { peer.Respond(kSYN, string{'\x16', char(ultimo)}); }
    string Envia(int cmd, const std::vector<string>& params = {}) {
        driver.EscECFComando().SetCMD(uint8_t(cmd));
        for (const auto& p : params) driver.EscECFComando().AddParamString(p);
        return driver.EnviaComando("");
    }
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    void Conclui() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    PausasInstantaneas pausas;
    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    TDAZaECFEscECF& driver;
};

TEST_F(EscECFPty, ExchangeWithBusyRepliesBeforeAndAfterTheAcknowledgement) {
    Sincronismo();
    const string q1 = CodecEscECF::Quadro(0x21, 0x1A, 0, {"15", "0"});
    peer.Respond(q1, Ocupado());  // busy before the ACK: the frame is sent again
    peer.Respond(q1, kACK);
    peer.Respond(Enq(0), Ocupado());  // busy after it: polled again
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 0x1A, 0, 0, Ret(1), "12|3"));
    Inicia();
    Envia(0x1A, {"15", "0"});
    EXPECT_EQ(driver.EscECFResposta().Params(), (std::vector<string>{"12", "3"}));
    EXPECT_EQ(driver.EscECFComando().SEQ(), 0x22);
    Conclui();
}

TEST_F(EscECFPty, BlocksAccumulateAndAStaleBlockIsDropped) {
    Sincronismo();
    const string q1 = CodecEscECF::Quadro(0x21, 6, 0, {});
    peer.Respond(q1, kACK);
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x20, 6, 0, 0, Ret(1), "velho|"));  // an earlier exchange's
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 6, 0, 0, Ret(0), "a|b|"));
    peer.Respond(Enq(1), CodecEscECF::Bloco(0x21, 6, 0, 0, Ret(1), "c"));
    Inicia();
    Envia(6);
    EXPECT_EQ(driver.EscECFResposta().Params(), (std::vector<string>{"a", "b", "c"}));
    EXPECT_EQ(driver.EscECFResposta().BRS(), "c");
    Conclui();
}

TEST_F(EscECFPty, ControlCharacterRefusalsResynchroniseSilentlyUpToFiveTimes) {
    Sincronismo();
    int seq = 0x21;
    for (int i = 0; i < 2; ++i) {
        peer.Respond(CodecEscECF::Quadro(seq, 6, 0, {}), kACK);
        peer.Respond(Enq(0), CodecEscECF::Bloco(seq, 6, 0, 15, Ret(1), ""));
        Sincronismo(0x30 + i);
        seq = 0x31 + i;
    }
    peer.Respond(CodecEscECF::Quadro(seq, 6, 0, {}), kACK);
    peer.Respond(Enq(0), CodecEscECF::Bloco(seq, 6, 0, 0, Ret(1), ""));
    Inicia();
    EXPECT_NO_THROW(Envia(6));
    Conclui();
}

TEST_F(EscECFPty, TheSixthRefusalInARowIsRaised) {
    Sincronismo();
    int seq = 0x21;
    for (int i = 0; i < 6; ++i) {
        peer.Respond(CodecEscECF::Quadro(seq, 6, 0, {}), kACK);
        peer.Respond(Enq(0), CodecEscECF::Bloco(seq, 6, 0, 15, Ret(1), ""));
        if (i < 5) Sincronismo(0x40 + i);
        seq = 0x41 + i;
    }
    Inicia();
    try {
        Envia(6);
        ADD_FAILURE();
    } catch (const EDAZaECFSemResposta& e) {
        EXPECT_EQ(e.Message(), "Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 15-Protocolo\r\nMotivo: "
                               "1-Caractere de controle inválido no comando recebido pelo ECF.");
    }
    Conclui();
}

TEST_F(EscECFPty, RefusalsAndMalformedReplies) {
    Sincronismo();
    peer.Respond(CodecEscECF::Quadro(0x21, 6, 0, {}), kACK);
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 6, 0, 2, Ret(2), ""));
    peer.Respond(CodecEscECF::Quadro(0x22, 6, 0, {}), CodecEscECF::Curta('\x15', 15, Ret(2)));  // NAK
    string errado = CodecEscECF::Bloco(0x23, 6, 0, 0, Ret(1), "x");
    errado.back() = char(errado.back() + 1);
    peer.Respond(CodecEscECF::Quadro(0x23, 6, 0, {}), kACK);
    peer.Respond(Enq(0), errado);
    Inicia();
    const struct {
        const char* Erro;
    } casos[] = {
        {"Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 2-Erro em parâmetro do comando\r\nMotivo: "
         "2-Falta parâmetro no comando"},
        {"Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 15-Protocolo\r\nMotivo: 2-Checksum inválido no "
         "comando recebido pelo ECF"},
        {"Erro CHK Resposta. Calculado:"},
    };
    for (const auto& caso : casos) {
        try {
            Envia(6);
            ADD_FAILURE() << caso.Erro;
        } catch (const EDAZaECFSemResposta& e) {
            EXPECT_EQ(e.Message().rfind(caso.Erro, 0), 0u) << e.Message();
        }
    }
    Conclui();
}

TEST_F(EscECFPty, ThePrinterMustBeOnASerialPort) {
    dono.Dispositivo.SetPorta("/tmp/nao-serial.txt");
    try {
        driver.Ativar();
        ADD_FAILURE();
    } catch (const EDAZaECFErro& e) {
        EXPECT_EQ(e.Message(), "A impressora: EscECF requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)");
    }
}

}  // namespace
}  // namespace vantre::test
