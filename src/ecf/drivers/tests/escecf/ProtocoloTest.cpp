// The ESC/ECF serial exchange on a pseudo-terminal whose far end is scripted byte by byte from the
// protocol: synchronisation, acknowledgement, status requests, busy replies before and after the
// acknowledgement, blocks, stale blocks, re-synchronisation and the printer's refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ecf/DAZaECF.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/DAZaECFEscECFDriver.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/PausasInstantaneas.h"

namespace vantre::test {
namespace {

using std::string;

const string kSYN = "\x16";
const string kACK = "\x06";
// Asks for reply block number spr, counted from 0. The braces build the string from a list of
// characters, so a zero byte is kept instead of ending the text.
string Enq(int spr) { return string{'\x05', char(spr)}; }
string Ocupado() { return CodecEscECF::Curta('\x11', 0, string(4, '\0')); }
// The four return bytes. In a successful block the first one tells whether the reply ends there
// (1) or another block follows (0); in a refusal it is the reason's number within the category.
string Ret(int ecf) { return string{char(ecf), 0, 0, 0}; }

// Joins an active driver to a scripted far end. A test queues the expected bytes and their answers
// first, then starts the exchange, and finally calls Conclui to check the far end's side too.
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
    // The command is assembled in the driver's command object, which is why EnviaComando receives
    // an empty string.
    string Envia(int cmd, const std::vector<string>& params = {}) {
        driver.EscECFComando().SetCMD(uint8_t(cmd));
        for (const auto& p : params) driver.EscECFComando().AddParamString(p);
        return driver.EnviaComando("");
    }
    // The exchange alone: the port opened and synchronised, no identification read.
    void Inicia() {
        // The far end must be running first, since activation sends a SYN and waits for its
        // answer.
        peer.Start();
        driver.EscECFProtocolo().Ativar();
    }
    void Conclui() { EXPECT_TRUE(peer.Finish()) << peer.Failure(); }

    PausasInstantaneas pausas;
    PtyPeer peer;
    std::shared_ptr<SerialLinesStandIn> linhas = std::make_shared<SerialLinesStandIn>();
    TDonoECFTeste dono;
    // Declared after dono because the constructor's initialiser obtains it from there, and members
    // are initialised in declaration order.
    TDAZaECFEscECF& driver;
};

// Busy replies must not use up sequence numbers: the frame goes out twice as 21h, and the next
// number is 22h after the whole exchange.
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
    // Its number is 20h while the command under way is 21h. The driver has to ask for block 0
    // again, not block 1, so dropping a block does not advance the count.
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x20, 6, 0, 0, Ret(1), "velho|"));  // an earlier exchange's
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 6, 0, 0, Ret(0), "a|b|"));
    peer.Respond(Enq(1), CodecEscECF::Bloco(0x21, 6, 0, 0, Ret(1), "c"));
    Inicia();
    Envia(6);
    // The blocks are joined before being split: "a|b|" and "c" give three parameters. BRS, in
    // contrast, holds just the last block's data.
    EXPECT_EQ(driver.EscECFResposta().Params(), (std::vector<string>{"a", "b", "c"}));
    EXPECT_EQ(driver.EscECFResposta().BRS(), "c");
    Conclui();
}

TEST_F(EscECFPty, ControlCharacterRefusalsResynchroniseSilentlyUpToFiveTimes) {
    Sincronismo();
    int seq = 0x21;
    for (int i = 0; i < 2; ++i) {
        peer.Respond(CodecEscECF::Quadro(seq, 6, 0, {}), kACK);
        // Category 15 with reason 1 is the refusal that leads to a new synchronisation. The
        // command is then repeated under a new number: after the printer reports 30h the frame is
        // 31h, and after 31h it is 32h, which is accepted.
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
        // Five refusals are each followed by a synchronisation. The sixth, to frame 45h, has none
        // scripted, because the driver must raise the error there and send nothing more.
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

// Three failures in one session, with frames 21h, 22h and 23h: each failed exchange still uses up
// its number, and none of them calls for a new synchronisation.
TEST_F(EscECFPty, RefusalsAndMalformedReplies) {
    Sincronismo();
    peer.Respond(CodecEscECF::Quadro(0x21, 6, 0, {}), kACK);
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 6, 0, 2, Ret(2), ""));
    // The NAK comes in place of the ACK, so no status request follows it.
    peer.Respond(CodecEscECF::Quadro(0x22, 6, 0, {}), CodecEscECF::Curta('\x15', 15, Ret(2)));  // NAK
    string errado = CodecEscECF::Bloco(0x23, 6, 0, 0, Ret(1), "x");
    // Changing the last byte leaves the data intact but makes the received checksum disagree with
    // the calculated one.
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
    // The cases follow the order in which the replies were scripted above.
    for (const auto& caso : casos) {
        try {
            Envia(6);
            ADD_FAILURE() << caso.Erro;
        } catch (const EDAZaECFSemResposta& e) {
            // Compares the beginning alone, as the checksum message goes on with values after this
            // text.
            EXPECT_EQ(e.Message().rfind(caso.Erro, 0), 0u) << e.Message();
        }
    }
    Conclui();
}

// Register "15|0": brand, model, -, -, number, ..., price decimals (11), quantity decimals (12),
// version (13), ..., ESC/ECF version (19).
string Registro15(const string& marca, const string& decPreco, const string& decQtd) {
    // Positions count from zero, so the number "7" is field 4. The single letters fill the
    // positions these tests do not check; removing one would shift every field after it.
    return marca + "|MODELO X|a|b|7|c|d|e|f|g|h|" + decPreco + "|" + decQtd + "|01.00.03|i|j|k|l|m|01.00|";
}

TEST_F(EscECFPty, ActivationReadsTheBrandAndAppliesItsSettings) {
    // Price decimals of "4" come out as 3 and an empty field as 2; quantity decimals fall back to
    // 3 when empty or not a number. A blank brand keeps the generic model name.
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
    // Each row gets its own device, far end and driver, because activation changes the driver's
    // settings and one brand's values would otherwise reach the next. Only the modem lines are
    // shared.
    for (const auto& c : casos) {
        TDonoECFTeste d;
        PtyPeer p;
        auto& drv = d.Cria<TDAZaECFEscECF>();
        d.Dispositivo.SetPorta(p.Path());
        d.Dispositivo.Serial().SetLines(linhas);
        drv.SetIntervaloAposComando(0);
        drv.SetTimeOut(2);
        drv.SetRetentar(false);
        // Turned on before activation so that the DARUMA row, which expects false, proves that
        // activation switched it off.
        drv.SetControlePorta(true);
        p.Respond(kSYN, "\x16\x20");
        p.Respond(CodecEscECF::Quadro(0x21, 26, 0, {"15", "0"}), kACK);
        p.Respond(Enq(0), CodecEscECF::Bloco(0x21, 26, 0, 0, Ret(1), Registro15(c.Marca, c.DecPreco, c.DecQtd)));
        p.Start();
        drv.Ativar();
        EXPECT_TRUE(drv.Ativo()) << c.Marca;
        EXPECT_EQ(drv.ModeloStr(), c.Modelo);
        EXPECT_EQ(drv.ModeloECF(), "MODELO X");
        EXPECT_EQ(drv.NumECF(), "7");
        EXPECT_EQ(drv.NumVersao(), "01.00.03");
        EXPECT_EQ(drv.VersaoEscECF(), "01.00");
        EXPECT_EQ(drv.DecimaisPreco(), c.PrecoEsperado) << c.Marca;
        EXPECT_EQ(drv.DecimaisQtd(), c.QtdEsperada) << c.Marca;
        EXPECT_EQ(drv.Colunas(), c.Colunas) << c.Marca;
        EXPECT_EQ(drv.PaginaDeCodigo(), c.Pagina) << c.Marca;
        EXPECT_EQ(drv.NumMaxLinhasRodape(), c.Rodape) << c.Marca;
        EXPECT_EQ(drv.ControlePorta(), c.ControlePorta) << c.Marca;
        EXPECT_TRUE(p.Finish()) << p.Failure();
    }
}

TEST_F(EscECFPty, AnActivationThatFailsLeavesTheDriverInactive) {
    Sincronismo();
    peer.Respond(CodecEscECF::Quadro(0x21, 26, 0, {"15", "0"}), kACK);
    // The command succeeds but the register comes back empty, so there is no identification to
    // read. Activation must then fail as a whole instead of staying half done.
    peer.Respond(Enq(0), CodecEscECF::Bloco(0x21, 26, 0, 0, Ret(1), ""));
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
        // With the row's constructor null, choosing the model must fail. This check has to come
        // before RegistraDriversECF, which fills the row in.
        TDAZaECF ecf;
        EXPECT_THROW(ecf.SetModelo(ecfEscECF), EDAZaECFErro);
    }
    RegistraDriversECF();
    ASSERT_NE(ConstrutorECF(ecfEscECF), nullptr);
    TDAZaECF ecf;
    ecf.SetModelo(ecfEscECF);
    EXPECT_EQ(ecf.ModeloStr(), "EscECF");
}

TEST_F(EscECFPty, ThePrinterMustBeOnASerialPort) {
    // Replaces the pseudo-terminal's path set by the fixture. The far end is neither scripted nor
    // started, since the driver must refuse the port before exchanging anything.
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
