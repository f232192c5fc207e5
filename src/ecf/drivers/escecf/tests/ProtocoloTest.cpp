// The ESC/ECF serial exchange on a pseudo-terminal whose far end is scripted byte by byte from the
// protocol: synchronisation, acknowledgement, status requests, busy replies before and after the
// acknowledgement, blocks, stale blocks, re-synchronisation and the printer's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscECFTeste.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "support/ecf/LigacoesTeste.h"

namespace vantre::test {
namespace {

using std::string;

const string& kSYN = kEscSYN;
const string& kACK = kEscACK;
string Enq(int spr) { return EscEnq(spr); }
// The '\0' bytes come from the fill constructor because a plain literal of zeros would end at the
// first one and leave an empty string.
string Ocupado() { return CodecEscECF::Curta('\x11', 0, string(4, '\0')); }
string Ret(int ecf) { return EscRet(ecf); }

class EscECFPty : public ::testing::Test, protected EscECFRoteiro {
protected:
    // The exchange alone: the port opened and synchronised, no identification read.
    void Inicia() {
        peer.Start();
        // Activates the protocol object and not the driver: driver.Ativar() would also send
        // register "15|0" and use up the first sequence number, so the command under test would no
        // longer be 0x21.
        driver.EscECFProtocolo().Ativar();
    }
    // Hides the base method and turns its result into a test failure carrying the peer's message.
    // The qualified name is needed, since a bare Conclui() here would call itself.
    void Conclui() { EXPECT_TRUE(EscECFRoteiro::Conclui()); }
    // `timeOut`: the least reply time-out the command asks for, in seconds.
    string Envia(int cmd, const std::vector<string>& params = {}, int timeOut = 0) {
        // CMD goes first because writing it clears the parameters and the time-out; set before
        // this line, both would be lost.
        driver.EscECFComando().SetCMD(uint8_t(cmd));
        driver.EscECFComando().SetTimeOut(timeOut);
        for (const auto& p : params) driver.EscECFComando().AddParamString(p);
        return driver.EnviaComando("");
    }
};

TEST_F(EscECFPty, ExchangeWithBusyRepliesBeforeAndAfterTheAcknowledgement) {
    Sincronismo();
    // 0x21 follows the 0x20 that Sincronismo() gives by default, and 0x1A is command 26 in
    // decimal.
    const string q1 = CodecEscECF::Quadro(0x21, 0x1A, 0, {"15", "0"});
    peer.Respond(q1, Ocupado());  // busy before the ACK: the frame is sent again
    peer.Respond(q1, kACK);
    peer.Respond(Enq(0), Ocupado());  // busy after it: polled again
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 0x1A, 0, 0, Ret(1), "12|3"));
    Inicia();
    Envia(0x1A, {"15", "0"}, 30);
    // The 30 seconds asked for above held for that exchange only; the 2 seconds of the fixture are
    // back in force.
    EXPECT_EQ(driver.TimeOut(), 2);
    EXPECT_EQ(driver.EscECFResposta().Params(), (std::vector<string>{"12", "3"}));
    // The frame went out twice but kept the number 0x21, so the sequence moves forward by one and
    // not by two.
    EXPECT_EQ(driver.EscECFComando().SEQ(), 0x22);
    Conclui();
}

TEST_F(EscECFPty, BlocksAccumulateAndAStaleBlockIsDropped) {
    Sincronismo();
    const string q1 = CodecEscECF::Quadro(0x21, 6, 0, {});
    peer.Respond(q1, kACK);
    // Its SEQ is 0x20 while the command went out as 0x21. The driver drops the block and asks for
    // the same one again with ENQ 0, so "velho" must not show up among the parameters.
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x20, 6, 0, 0, Ret(1), "velho|"));  // an earlier exchange's
    // A first return byte of 0 means that more blocks follow, so the driver asks for the next one
    // with ENQ 1. The 1 in that second block ends the reply.
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 6, 0, 0, Ret(0), "a|b|"));
    peer.Respond(Enq(1), CodecEscECF::Bloco(0x21, 6, 0, 0, Ret(1), "c"));
    Inicia();
    Envia(6);
    EXPECT_EQ(driver.EscECFResposta().Params(), (std::vector<string>{"a", "b", "c"}));
    // BRS holds the data of the last block alone, whereas Params() gathers those of both accepted
    // blocks.
    EXPECT_EQ(driver.EscECFResposta().BRS(), "c");
    Conclui();
}

// A status request unanswered for 1000 ms: command 26 asks again once, other commands are sent again.
TEST_F(EscECFPty, AnUnansweredStatusRequestIsRepeated) {
    Sincronismo();
    const string q6 = CodecEscECF::Quadro(0x21, 6, 0, {});
    peer.Respond(q6, kACK);
    peer.Expect(Enq(0));
    // Longer than the 1000 ms the driver waits for a status reply, yet shorter than its 2 second
    // time-out. The wait is real, so the two pauses make this test last over two seconds.
    peer.Pause(1150);
    peer.Respond(q6, kACK);  // the frame again (same SEQ)
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 6, 0, 0, Ret(1), "ok"));
    // 0x22 and not 0x23: the repeated frame of command 6 kept its number. This frame is scripted
    // once, because after the silence only the ENQ comes again.
    const string q26 = CodecEscECF::Quadro(0x22, 26, 0, {"1", "1"});
    peer.Respond(q26, kACK);
    peer.Expect(Enq(0));
    peer.Pause(1150);
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x22, 26, 0, 0, Ret(1), "1|000007|"));
    Inicia();
    Envia(6);
    EXPECT_EQ(driver.EscECFResposta().BRS(), "ok");
    EXPECT_EQ(driver.RetornaInfoECF("1|1"), "1|000007");
    Conclui();
}

TEST_F(EscECFPty, ControlCharacterRefusalsResynchroniseSilentlyUpToFiveTimes) {
    Sincronismo();
    // Hides the fixture's own seq, which Sincronismo() also moves. With i = 0 and 1 the frames are
    // numbered 0x21, 0x31 and 0x32, each one above the number given by the latest synchronisation.
    int seq = 0x21;
    for (int i = 0; i < 2; ++i) {
        peer.Respond(CodecEscECF::Quadro(seq, 6, 0, {}), kACK);
        // Category 15 with return byte 1 is the refusal that makes the driver synchronise again
        // and resend the command under the new number, without telling the caller.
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
        // Five synchronisations for six refusals: after the sixth the driver raises the error and
        // sends no further SYN, so none is scripted.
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
    // The refusal takes the place of the ACK, so no ENQ follows. Its reason is 2 and not 1, which
    // is why the next frame is simply 0x23, without a synchronisation in between.
    peer.Respond(CodecEscECF::Quadro(0x22, 6, 0, {}), CodecEscECF::Curta('\x15', 15, Ret(2)));  // NAK
    string errado = CodecEscECF::Bloco(0x23, 6, 0, 0, Ret(1), "x");
    // The last byte is the checksum; adding 1 makes it wrong while the length of the block still
    // fits.
    errado.back() = char(errado.back() + 1);
    peer.Respond(CodecEscECF::Quadro(0x23, 6, 0, {}), kACK);
    peer.Respond(Enq(0), errado);
    Inicia();
    // Beginnings of the messages, in the order of the replies scripted above. The third one goes
    // on with the checksum values, so the comparison stops before them.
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
            Envia(6, {}, 30);
            ADD_FAILURE() << caso.Erro;
        } catch (const EDAZaECFSemResposta& e) {
            EXPECT_EQ(e.Message().rfind(caso.Erro, 0), 0u) << e.Message();
        }
        EXPECT_EQ(driver.TimeOut(), 2);  // the longer time-out was for that exchange only
    }
    Conclui();
}

TEST_F(EscECFPty, ActivationReadsTheBrandAndAppliesItsSettings) {
    // Unreadable or missing decimals fall back to 2 for prices and 3 for quantities, and a price
    // value of 4 comes down to 3. A blank brand leaves the model name "EscECF". The brand is also
    // recognised inside a longer text, as in "DARUMA AUTOMACAO".
    const struct {
        string Marca, DecPreco, DecQtd, Modelo;
        int PrecoEsperado, QtdEsperada, Colunas, Pagina, Rodape;
        bool ControlePorta;
    } casos[] = {
        {"EPSON", "3", "", "EPSON", 3, 3, 57, 850, 8, true},
        {"Bematech S.A.", "4", "2", "Bematech S.A.", 3, 2, 48, 1252, 20, true},
        {"   ", "", "x", "EscECF", 2, 3, 48, 1252, 8, true},
        {"DARUMA AUTOMACAO", "2", "3", "DARUMA AUTOMACAO", 2, 3, 48, 1252, 8, false},
    };
    for (const auto& c : casos) {
        // A fresh printer and driver for each row, so that no setting of one brand carries over to
        // the next; the fixture's own pair stays idle here.
        EscECFRoteiro r;
        auto& drv = r.driver;
        auto& p = r.peer;
        // Switched on before the activation, so that the false expected for Daruma can only come
        // from the activation itself.
        drv.SetControlePorta(true);
        r.Ativacao(EscRegistro15(c.Marca, c.DecPreco, c.DecQtd, "01.00.03"));
        p.Start();
        drv.Ativar();
        EXPECT_TRUE(drv.Ativo()) << c.Marca;
        EXPECT_EQ(drv.ModeloStr(), c.Modelo);
        EXPECT_EQ(drv.ModeloECF(), "MODELO");
        EXPECT_EQ(drv.NumECF(), "7");
        EXPECT_EQ(drv.NumVersao(), "01.00.03");
        EXPECT_EQ(drv.VersaoEscECF(), "01.00");
        EXPECT_EQ(drv.DecimaisPreco(), c.PrecoEsperado) << c.Marca;
        EXPECT_EQ(drv.DecimaisQtd(), c.QtdEsperada) << c.Marca;
        EXPECT_EQ(drv.Colunas(), c.Colunas) << c.Marca;
        EXPECT_EQ(drv.PaginaDeCodigo(), c.Pagina) << c.Marca;
        EXPECT_EQ(drv.NumMaxLinhasRodape(), c.Rodape) << c.Marca;
        EXPECT_EQ(drv.ControlePorta(), c.ControlePorta) << c.Marca;
        EXPECT_TRUE(r.Conclui());
    }
}

TEST_F(EscECFPty, AnActivationThatFailsLeavesTheDriverInactive) {
    // Synchronisation succeeds and the register is acknowledged, but its reply block has no data.
    // A driver that talks to the printer without learning its identification must not count as
    // active.
    Ativacao("");
    peer.Start();
    try {
        driver.Ativar();
        ADD_FAILURE();
    } catch (const EDAZaECFNaoInicializado& e) {
        EXPECT_EQ(e.Message(), "Erro inicializando a impressora EscECF");
    }
    EXPECT_FALSE(driver.Ativo());
    Conclui();
}

TEST(EscECFModelo, TheModelRowCreatesTheDriver) {
    LinhaModeloECF linha{ecfEscECF, nullptr};  // put back as it was after the test
    {
        TDAZaECF ecf;
        // With the row's constructor set to null the model cannot be chosen, which shows that the
        // registration below is what makes it available.
        EXPECT_THROW(ecf.SetModelo(ecfEscECF), EDAZaECFErro);
    }
    RegistraDriversECF();
    ASSERT_NE(ConstrutorECF(ecfEscECF), nullptr);
    TDAZaECF ecf;
    ecf.SetModelo(ecfEscECF);
    EXPECT_EQ(ecf.ModeloStr(), "EscECF");
}

TEST_F(EscECFPty, ThePrinterMustBeOnASerialPort) {
    // Replaces the pseudo-terminal set by the fixture. The error comes without any exchange, so
    // the peer is not even started.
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
