// The scale component and every model driver: each model's request and canned answer through a
// pseudo-terminal scale, the parsers' special codes, the Toledo protocols and its price send.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "devices/DAZaBAL.h"
#include "devices/DAZaBALModelos.h"
#include "devices/DeviceLog.h"
#include "devices/tests/DeviceTestSupport.h"
#include "support/PtyPeer.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using namespace std::chrono;

// Drives the scale component on two levels. Port tests let a PtyPeer play the scale, so that a
// reading passes through the port, the chosen model's driver and its parser, while parser tests
// hand a canned answer straight to InterpretarRepostaPeso and open nothing. The component tests
// then check what surrounds a reading: activation, polling, callbacks, log lines and refusals. The
// model has to be set while the component is inactive, because an active one refuses the change.
const std::string STX = "\x02", ETX = "\x03", EOT = "\x04", ENQ = "\x05", ACK = "\x06", NAK = "\x15", CR = "\r",
                  LF = "\n", SOH = "\x01", TAB = "\t";

// Appends s to an empty string n times; zero or a negative n gives an empty result. The tables use
// it for answers that hold the same frame several times in a row.
std::string Times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One row of the port-level table. The model selects the driver, and nome is both the label of a
// failure and the exact text that ModeloStr must return.
struct FamilyCase {
    TDAZaBALModelo modelo;
    std::string pedido;    // what the scale waits for; empty: it sends by itself
    std::string resposta;  // its canned answer
    double peso;
    const char* nome;
};

// Runs one case against its own pseudo-terminal scale; the weight read.
double ReadThroughPty(const FamilyCase& c) {
    // Declared before the component and therefore destroyed after it, so the far end outlives the
    // side that opens it.
    test::PtyPeer scale;
    // A model without a request only listens, so the answer is sent eight times, 100 ms apart.
    // That takes about 800 ms and fits the 1500 ms wait, and a reading that begins in the middle
    // of the series still meets a later frame.
    if (c.pedido.empty()) {
        for (int i = 0; i < 8; ++i) scale.Pause(100).Send(c.resposta);  // a scale in listen mode
    } else {
        // The reply is not limited to one request, so the case does not depend on how often the
        // driver asks.
        scale.RespondForever(c.pedido, c.resposta);
    }
    // The script is complete before the far end starts to play it.
    scale.Start();
    TDAZaBAL bal;
    bal.SetModelo(c.modelo);
    bal.SetPorta(scale.Path());
    // Marte takes its weight from a slice of the answer that the caller chooses. With 2 and 5 the
    // answer X01500Y gives 1.5, while the generic model with both left at 0 reads the same text as
    // 0. The comma keeps both calls under the one if.
    if (c.modelo == balMarte) bal.SetPosIni(2), bal.SetPosFim(5);
    // No Ativar is needed first: LePeso opens the port for an inactive component and leaves it
    // inactive again.
    return bal.LePeso(1500);
}

// Sends each model's frame through a real port and checks the scaling along with the framing.
// Digits without a separator depend on the model: Filizola turns 01500 into 1.5 (thousandths),
// Digitron turns 00150 into 1.5 (hundredths), and Toledo 9091 8530 8540 keeps 001500 as 1500.
TEST(ScaleModels, EveryFamilyReadsItsAnswerThroughThePort) {
    const FamilyCase cases[] = {
        {balFilizola, ENQ, STX + "01500" + ETX, 1.5, "Filizola"},
        {balToledo, ENQ, STX + "A001234" + std::string(13, '0') + CR, 1.234, "Toledo"},
        {balToledo2090, ENQ, "X\r\n" + STX + "0 00001500ABCDE" + "\r\n", 1.5, "Toledo 2090"},
        {balToledo2180, ENQ, Times("`001.50\r", 5), 1.5, "Toledo 2180"},
        {balUrano, ENQ, "PESO:  1,500kg", 1.5, "Urano"},
        {balLucasTec, ENQ, Times(STX + "  0,500kg L  0,100kg T  0,600kg B \r", 4), 0.5, "LucasTec"},
        {balMagna, "P", "\t 1,500kg\r", 1.5, "Magna"},
        {balDigitron, ENQ, STX + "00150" + ETX, 1.5, "Digitron"},
        {balMagellan, "W", STX + "1.500" + CR, 1.5, "Magellan"},
        {balUranoPOP, ENQ, "PESO L: 1,500kg", 1.5, "Urano"},
        {balLider, "", SOH + " 1,500E" + STX, 1.5, "Lider"},
        {balRinnert, ENQ, "+001.500" + ETX, 1.5, "Rinnert"},
        {balMuller, ENQ, "+01.500" + ETX, 1.5, "Muller"},
        {balSaturno, ENQ, "\xB1,\xB5\xB0\xB0" "E\r", 1.5, "Saturno"},
        {balAFTS, ENQ, "X005,1  \r", 1.5, "AFTS"},
        {balLibratek, "", "ST,GS,  1.500\r\n", 1.5, "Libratek"},
        {balMicheletti, ENQ, "XXX001,500\r", 1.5, "Micheletti"},
        {balAlfa, ENQ, "XXXX00150\r", 1.5, "Alfa"},
        {balToledo9091_8530_8540, ENQ, STX + "AB 001500", 1500, "Toledo 9091 8530 8540"},
        {balWeightechWT1000, ENQ, LF + "0" + std::string(17, 'x') + "001.500", 1.5, "Weightech WT1000"},
        {balMarelCG62XL, ENQ, STX + std::string(13, 'x') + "    1.500", 1.5, "Marel"},
        {balWeightechWT3000_ABS, ENQ, LF + "0xxxxxx001.500xx", 1.5, "Weightech WT3000_ABS"},
        {balToledo2090N, ENQ, STX + "0 0001500000100" + ETX, 1.5, "Toledo 2090N"},
        {balToledoBCS21, ENQ, STX + "S+ 001.500\r", 1.5, "Toledo BCS21"},
        {balPrecision, "", STX + " 001500\r", 1.5, "Precision"},
        {balDigitron_UL, ENQ, "D00150\r", 1.5, "Digitron_UL"},
        {balLibratekWT3000IR, ENQ, "ST,GS,+001.5000\r\n", 1.5, "Libratek WT3000IR"},
        {balToledoTi420, ENQ, Times("`001.50\r", 5), 1.5, "Toledo Ti420"},
        {balWeightechWT27R_ETH, ENQ, "ABCggXXX+001500", 1.5, "WeightechWT27R_ETH"},
        {balCapital, ENQ, "E 1,500kg\r", 1.5, "Capital"},
        {balMarte, "D05", "X01500Y", 1.5, "Marte"},
        {balLenkeLK2500, "", STX + "001.500GS\r", 1.5, "Lenke LK2500"},
        {balWeighTRUTest, "{RW}", "[1.500]", 1.5, "Weigh TRU-Test"},
        {balUranoUDC, EOT, "PESO:  2,250kg", 2.25, "UranoUDC"},
        {balSiciliano, ENQ, STX + "0000 01,500xx" + ETX, 1.5, "Siciliano"},
    };
    // Every scale has its own line: the cases run side by side.
    std::vector<std::future<double>> pesos;
    // The async policy forces a thread per case; a deferred one would run them one after the other
    // inside get(). Capturing c by reference is valid because it refers to an element of cases,
    // which outlives the futures.
    for (const auto& c : cases) pesos.push_back(std::async(std::launch::async, [&c] { return ReadThroughPty(c); }));
    for (size_t i = 0; i < pesos.size(); ++i) {
        // get() waits for the case and rethrows an exception raised in its thread. The futures
        // were pushed in table order, so index i belongs to row i. The tolerance is there because
        // most decimal fractions have no exact double.
        EXPECT_NEAR(pesos[i].get(), cases[i].peso, 1e-9) << cases[i].nome;
        TDAZaBAL bal;
        bal.SetModelo(cases[i].modelo);
        // The name depends on the model alone, so a fresh component without a port is enough.
        EXPECT_EQ(bal.ModeloStr(), cases[i].nome);
    }
}

// One row for a parser called directly. peso holds either a weight or the negative code that the
// parser returns in place of one.
struct ParseCase {
    TDAZaBALModelo modelo;
    std::string resposta;
    double peso;
};

// Fixes the result for answers that carry no plain weight. For Filizola, IIIII gives -1, NNNNN
// gives -2 and SSSSS gives -10. An unusable answer is not uniform across models: an empty one is 0
// for Filizola but -9 for Toledo 2090. A negative result is not always a code either, since the r
// flag of Toledo 2090 turns 1.5 into -1.5.
TEST(ScaleModels, SpecialCodesOfTheParsers) {
    // LucasTec shows how fields combine. With 0,000 in L, the B field of 0,600 is returned when T
    // is 0,100, but a T of 0,900 exceeds it and gives -2.
    const ParseCase cases[] = {
        {balFilizola, STX + "1,500" + ETX, 1.5},
        {balFilizola, STX + "00150012345" + ETX, 1.5},  // 11 or more: the first 6 / 1000
        {balFilizola, STX + "IIIII" + ETX, -1},
        {balFilizola, STX + "NNNNN" + ETX, -2},
        {balFilizola, STX + "SSSSS" + ETX, -10},
        {balFilizola, "", 0},
        {balToledo2090, "X\r\n" + STX + "0s00001500ABCDE\r\n", -10},
        {balToledo2090, "X\r\n" + STX + "0r00001500ABCDE\r\n", -1.5},
        {balToledo2090, "X\r\n" + STX + "0 00001500ABCDEF\r\n", 15},  // 17 characters: divided by 100
        {balToledo2090, "X\r\nshort\r\n", -9},
        {balToledo2090, "", -9},
        {balToledo2180, "sem crase", 0},
        {balUrano, "N0:1  PESO", -1},
        {balUrano, "PESO:-1,500kg", -2},
        {balLucasTec, STX + "  0,000kg L  0,900kg T  0,600kg B \r", -2},
        {balLucasTec, STX + "  0,000kg L  0,100kg T  0,600kg B \r", 0.6},
        {balLucasTec, STX + "nada\r", 0},
        {balDigitron, STX + ETX, -9},
        {balDigitron, STX + "IIIII" + ETX, -1},
        {balDigitron, STX + "?????" + ETX, -9},
        {balUranoPOP, "TARA: 0,100kg", 0},
        {balUranoPOP, "  1,250 kg", 1.25},
        {balLider, SOH + "01500I" + STX, -1},
        {balLider, SOH + "01500" + STX, 0},
        {balLibratek, "US,GS,  1.500\r\n", -1},
        {balLibratek, "OL,GS,-     \r\n", -2},
        {balLibratek, "OL,GS, 9999\r\n", -10},
        {balMicheletti, "XXXabcdefg", 0},
        {balAlfa, "XXXX1,500\r", 1.5},
        {balAlfa, "N--- ????\r", -2},
        {balToledo9091_8530_8540, "sem stx", -9},
        {balToledo9091_8530_8540, STX + "AB0012345", 1234},
        {balWeightechWT1000, LF + "1" + std::string(24, 'x'), -1},
        {balWeightechWT1000, LF + "curta", 0},
        {balMarelCG62XL, "", -9},
        {balMarelCG62XL, STX + std::string(13, 'x') + "     1500", 1500},  // an integer is the weight itself
        {balMarelCG62XL, STX + std::string(13, 'x') + "   SSSSSS", -10},
        {balWeightechWT3000_ABS, LF + "1xxxxxxxxxxxxxxx", -1},
        {balToledo2090N, STX + "0x0000000000000" + ETX, -1},
        {balToledo2090N, STX + "0r0000000000000" + ETX, -2},
        {balToledo2090N, STX + "0s0000000000000" + ETX, -10},
        {balToledo2090N, STX + "0y0001500000100" + ETX, -1},
        {balToledoBCS21, STX + "S- 001.500\r", -2},
        {balToledoBCS21, STX + "D+ 001.500\r", -1},
        {balPrecision, "A 001500\r", -1},
        {balPrecision, "G 001500\r", 0},
        {balPrecision, "H 001500\r", -2},
        {balDigitron_UL, "EF@00150\r", 1.5},
        {balDigitron_UL, "", -9},
        {balLibratekWT3000IR, "US,GS,+001.5000\r\n", -1},
        {balLibratekWT3000IR, "OL,GS,-001.5000\r\n", -2},
        {balLibratekWT3000IR, "XX,GS,+001.5000\r\n", -9},
        {balWeightechWT27R_ETH, "IBCggXXX+001500", -1},
        {balWeightechWT27R_ETH, "ABCggXXX-001500", -2},
        {balWeightechWT27R_ETH, "ABCggXXX+999999", -10},
        {balWeightechWT27R_ETH, "ABCkgXXX+001500", 1500},
        {balCapital, "sem nada", 0},
        {balLenkeLK2500, STX + "001.500MP\r", -1},
        {balLenkeLK2500, STX + "001.500MN\r", -2},
        {balWeighTRUTest, "[U1.500]", -1},
        {balWeighTRUTest, "[]", -9},
        {balWeighTRUTest, "[abc]", 0},
        {balSiciliano, STX + "0000-01,500xx" + ETX, -2},
        {balSiciliano, STX + "xxx 02,000xxxxx00,500" + ETX, 1.5},   // IP10: gross - tare
        {balSiciliano, STX + "xxx 00,500xxxxx02,000" + ETX, -2},    // gross below tare
        {balGenerica, "X01500Y", 0},                                // PosIni and PosFim 0
    };
    for (const auto& c : cases) {
        // A new component for each row, because some drivers remember what an earlier answer
        // announced, as Magellan does with its decimals.
        TDAZaBAL bal;
        bal.SetModelo(c.modelo);
        // Several rows share a model, so a failure prints the answer as well as the model name.
        EXPECT_NEAR(bal.InterpretarRepostaPeso(c.resposta), c.peso, 1e-9) << bal.ModeloStr() << " [" << c.resposta << "]";
    }
}

// The announcement changes the state of the driver, so these three calls must run on one component
// and in this order.
TEST(ScaleModels, MagellanKeepsTheTwoDecimalsOnceAnnounced) {
    TDAZaBAL bal;
    bal.SetModelo(balMagellan);
    // The eight characters xx001234 put the flag in ninth place. With it set, 001234 is read as
    // 12.34 instead of 1.234.
    std::string announce = "xx001234" + std::string(1, char(0x08)) + std::string(12, ' ');  // bit 3 of byte 9
    EXPECT_NEAR(bal.InterpretarRepostaPeso(announce), 12.34, 1e-9);
    // This short answer carries no flag itself. 1500 gives 15 because the earlier announcement
    // still applies; thousandths would give 1.5.
    EXPECT_NEAR(bal.InterpretarRepostaPeso(STX + "1500" + CR), 15, 1e-9);
    EXPECT_EQ(bal.InterpretarRepostaPeso(STX + "1,500" + CR), 0);  // only "." separates for this scale
}

// Parses a number with a point on one component and then on another of a different model. If the
// first parse changed a separator for the whole process, the second could misread its own point.
TEST(ScaleModels, TruTestParsesWithoutTouchingAnyGlobalSeparator) {
    TDAZaBAL bal;
    bal.SetModelo(balWeighTRUTest);
    EXPECT_NEAR(bal.InterpretarRepostaPeso("[12.345]"), 12.345, 1e-9);
    // Another model still reads "." afterwards.
    TDAZaBAL outra;
    outra.SetModelo(balRinnert);
    EXPECT_NEAR(outra.InterpretarRepostaPeso("+001.500" + ETX), 1.5, 1e-9);
}

// The driver recognises the protocol from the shape of the answer. A comma weight closed by ETX is
// read as B, for example, while 1.500kg closed by CR is read as C. The table also covers the codes
// -11 and -12, for CCCCC and EEEEE.
TEST(ScaleToledo, RecognisesEachProtocol) {
    struct Case {
        std::string resposta;
        double peso;
        std::string protocolo;
    } cases[] = {
        {STX + "02" + "xxx" + "001500" + std::string(48, 'x') + ETX, 1.5, "Protocolo Eth"},
        {STX + "A001234" + std::string(13, '0') + CR + ETX, 1.234, "Protocolo A"},  // A even with an ETX
        {STX + " 1,500" + ETX, 1.5, "Protocolo B"},
        {STX + "aaa001500aaaaaa" + CR, 1.5, "Protocolo P03"},
        {STX + " 1.500kg" + CR, 1.5, "Protocolo C"},
        {STX + "+III,III" + ETX, -1, "Protocolo B"},
        {STX + "-III,III" + ETX, -2, "Protocolo B"},
        {STX + "+SSS,SSS" + ETX, -10, "Protocolo B"},
        {STX + "CCCCC" + ETX, -11, "Protocolo B"},
        {STX + "EEEEE" + ETX, -12, "Protocolo B"},
    };
    for (const auto& c : cases) {
        TDAZaBAL bal;
        bal.SetModelo(balToledo);
        // The cast follows SetModelo because the model decides which driver BAL() returns. Cast to
        // a reference, a driver of another type throws std::bad_cast instead of giving a null
        // pointer.
        auto& toledo = dynamic_cast<TDAZaBALToledo&>(bal.BAL());
        EXPECT_NEAR(bal.InterpretarRepostaPeso(c.resposta), c.peso, 1e-9) << c.protocolo;
        // Read after the parse, since the protocol is a result of the answer just interpreted.
        EXPECT_EQ(toledo.Protocolo(), c.protocolo);
    }
    TDAZaBAL bal;
    bal.SetModelo(balToledo);
    // The same layout as the protocol A row, with the flag byte in place of the first of the
    // thirteen zeros. It moves 001234 from 1.234 to 12.34.
    std::string duasCasas = STX + "A001234" + std::string(1, char(0x08)) + std::string(12, '0') + CR;
    EXPECT_NEAR(bal.InterpretarRepostaPeso(duasCasas), 12.34, 1e-9);
    EXPECT_NEAR(bal.InterpretarRepostaPeso(STX + " 1500" + ETX), 15, 1e-9);  // every later integer / 100
}

// The price travels as six digits of hundredths between STX and ETX, so 12.34 becomes 001234. The
// result is true for exactly one ACK: a NAK, silence and two ACKs all give false.
TEST(ScaleToledo, ThePriceSendIsTrueOnlyOnAck) {
    struct Case {
        std::string answer;
        bool ok;
    } cases[] = {{ACK, true}, {NAK, false}, {"", false}, {ACK + ACK, false}};
    for (const auto& c : cases) {
        test::PtyPeer scale;
        // Without an answer the far end only checks the request and stays silent, so the call has
        // to run into its 500 ms limit.
        if (c.answer.empty())
            scale.Expect(STX + "001234" + ETX);
        else
            scale.Respond(STX + "001234" + ETX, c.answer);
        scale.Start();
        TDAZaBAL bal;
        bal.SetModelo(balToledo);
        bal.SetPorta(scale.Path());
        EXPECT_EQ(bal.EnviarPrecoKg(12.34, 500), c.ok) << LogForm(c.answer);
        // Sending a price opens the port for the call and closes it afterwards, as a reading does.
        EXPECT_FALSE(bal.Ativo());
        EXPECT_TRUE(scale.Finish()) << scale.Failure();
    }
    TDAZaBAL other;
    other.SetModelo(balFilizola);
    // The NULL port needs no device, so the exception comes from the model and not from a failed
    // connection.
    other.SetPorta("NULL");
    try {
        other.EnviarPrecoKg(1, 100);
        // Reached only if nothing was thrown; FAIL() then ends the test. Otherwise the handler
        // compares the exact message.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Modelo Filizola não possui essa funcionalidade");
    }
}

// Five commands must arrive as TTZLL. Tare on and tare off send the same letter T, and display on
// and off both send L, so the wire does not tell which of the two was called.
TEST(ScaleToledo, SelfCheckoutCommands) {
    test::PtyPeer scale;
    scale.Expect("TTZLL");
    scale.Start();
    TDAZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetPorta(scale.Path());
    // The commands go straight to the driver, so the port is opened explicitly first.
    bal.Ativar();
    auto& t = dynamic_cast<TDAZaBALSelfCheckout&>(bal.BAL());
    t.AtivarTara();
    t.DesativarTara();
    t.ZerarDispositivo();
    t.LigarDisplay();
    t.DesligarDisplay();
    EXPECT_TRUE(scale.Finish()) << scale.Failure();
}

TEST(ScaleComponent, ReadRestoresStateAndLogsTraffic) {
    test::TempFolder tmp;
    test::PtyPeer scale;
    scale.RespondForever(ENQ, STX + "01500" + ETX);
    scale.Start();
    TDAZaBAL bal;
    // These two checks come before any setter because they fix the defaults.
    EXPECT_EQ(bal.Porta(), "COM1");
    EXPECT_EQ(bal.Device().TimeOutMilissegundos(), 1000);
    bal.SetModelo(balFilizola);
    bal.SetPorta(scale.Path());
    bal.SetArqLOG(tmp.File("bal.log"));
    // A start value that no reading here produces, so a callback that never ran is noticed.
    double lido = -99;
    std::string resposta;
    bal.OnLePeso = [&](double p, const std::string& r) { lido = p, resposta = r; };
    std::vector<std::pair<bool, int>> timer;
    bal.OnTimerChange = [&](bool on, int ms) { timer.push_back({on, ms}); };
    bal.SetMonitorarBalanca(true);
    EXPECT_TRUE(timer.empty());  // not active: no polling
    EXPECT_NEAR(bal.LePeso(1500), 1.5, 1e-9);
    EXPECT_FALSE(bal.Ativo());  // inactive before, inactive after
    EXPECT_TRUE(bal.MonitorarBalanca());
    EXPECT_NEAR(lido, 1.5, 1e-9);
    EXPECT_EQ(resposta, STX + "01500" + ETX);
    bal.Ativar();
    // Activation starts the polling that was requested while inactive, at the default interval of
    // 200 ms. Just the last notification is compared, because the reading above also opened and
    // closed the port.
    EXPECT_EQ(timer.back(), (std::pair<bool, int>{true, 200}));
    bal.SetIntervalo(0);
    EXPECT_FALSE(bal.TimerAtivo());  // interval 0 never polls
    bal.SetIntervalo(200);
    EXPECT_TRUE(bal.TimerAtivo());
    // The refusal protects an open port; the model can change again after Desativar.
    try {
        bal.SetModelo(balToledo);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não é possível mudar o Modelo com DAZaBAL Ativo");
    }
    bal.Desativar();
    EXPECT_FALSE(bal.TimerAtivo());
    auto lines = test::LogLines(tmp.File("bal.log"), 3);
    bool header = false, tx = false, rx = false, result = false;
    // Each pattern may match on a different line, so the flags are collected over the whole log
    // and checked together at the end.
    for (const auto& l : lines) {
        header |= l.find("ATIVAR - ") != std::string::npos && l.find(" - Modelo: Filizola - Porta: " + scale.Path()) != std::string::npos;
        tx |= l.find(" TX -> [ENQ]") != std::string::npos;
        rx |= l.find(" RX <- [STX]01500[ETX]") != std::string::npos;
        // The weight is logged with a decimal comma and without trailing zeros, so 1.5 appears as
        // 1,5.
        result |= l == "              UltimoPesoLido: 1,5 - Resposta: [STX]01500[ETX]";
    }
    EXPECT_TRUE(header && tx && rx && result);
}

// The log file, the handler and the slice are set before the model on purpose: choosing a model
// must carry them over to the new driver.
TEST(ScaleComponent, ModelChangeKeepsLogEventAndSlice) {
    test::TempFolder tmp;
    TDAZaBAL bal;
    bal.SetArqLOG(tmp.File("x.log"));
    bal.SetPosIni(2);
    bal.SetPosFim(5);
    int seen = 0;
    // Setting tratado marks the line as handled, which keeps it from being written to the file.
    bal.SetOnGravarLog([&](const std::string&, bool& tratado) { ++seen, tratado = true; });
    bal.SetModelo(balMarte);
    EXPECT_EQ(bal.ArqLOG(), tmp.File("x.log"));
    EXPECT_EQ(bal.PosIni(), 2);
    EXPECT_EQ(bal.PosFim(), 5);
    EXPECT_NEAR(bal.InterpretarRepostaPeso("X01500Y"), 1.5, 1e-9);
    bal.SetPorta("NULL");
    bal.Ativar();
    EXPECT_GT(seen, 0);
    EXPECT_FALSE(tmp.Exists("x.log"));  // handled lines stay out of the file
}

TEST(ScaleComponent, WaitsAtLeastOneSecondForAnUnstableScaleAndReportsFailures) {
    test::PtyPeer scale;
    // The 700 ms pause lies between the 300 ms asked for and the 1000 ms minimum, so the reading
    // succeeds only if the minimum is applied.
    scale.Expect(ENQ).Pause(700).Send(STX + "01500" + ETX);  // answers late
    scale.Start();
    TDAZaBAL bal;
    bal.SetModelo(balFilizola);
    bal.SetPorta(scale.Path());
    EXPECT_NEAR(bal.LePeso(300), 1.5, 1e-9);  // 300 ms asked, the read still waits 1000 ms

    test::PtyPeer silent;
    silent.Start();
    TDAZaBAL quiet;
    quiet.SetModelo(balDigitron);
    quiet.SetPorta(silent.Path());
    EXPECT_EQ(quiet.LePeso(300), -9);  // an empty answer is a failed reading for this model
    // Allowed without Desativar, because LePeso left the component inactive.
    quiet.SetModelo(balFilizola);
    EXPECT_EQ(quiet.LePeso(300), 0);    // nothing in time

    TDAZaBAL fechada;  // a read on a port that is not open gives -9
    fechada.SetModelo(balAlfa);
    // Calls the driver directly, since LePeso would try to open the port first.
    fechada.BAL().LeSerial(100);
    EXPECT_EQ(fechada.UltimoPesoLido(), -9);
}

TEST(ScaleComponent, PollingReadsWhatTheScaleSends) {
    test::PtyPeer scale;
    scale.Pause(50).Send(SOH + " 2,000E" + STX);
    scale.Start();
    TDAZaBAL bal;
    bal.SetModelo(balLider);
    bal.SetPorta(scale.Path());
    bal.SetMonitorarBalanca(true);
    bal.Ativar();
    double visto = 0;
    bal.OnLePeso = [&](double p, const std::string&) { visto = p; };
    // Ends the loop after three seconds if no weight arrives, so a failure cannot hang the test.
    auto deadline = steady_clock::now() + seconds(3);
    // Zero means nothing received yet, which works because the weight sent is 2,000.
    while (visto == 0 && steady_clock::now() < deadline) {
        bal.MonitorarLeitura();  // the host's timer tick
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_NEAR(visto, 2.0, 1e-9);
    // A reading does not end the polling; the timer stays on for the next one.
    EXPECT_TRUE(bal.TimerAtivo());
}

// A driver needs an owning component, so a null owner must make the constructor throw.
TEST(ScaleComponent, DriversBelongToAScale) {
    try {
        TDAZaBALClass d(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Essa Classe deve ser instanciada por TDAZaBAL");
    }
}

}  // namespace
}  // namespace vantre
