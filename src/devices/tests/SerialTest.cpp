// The serial driver against a pseudo-terminal whose far end plays the device.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>

#include "base/SettingsStore.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "devices/tests/DeviceTestSupport.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using namespace std::chrono;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(Serial, SendsAndReadsWithTimeOutsAndLogsEachCall) {
    test::TempFolder tmp;
    test::PtyPeer peer;
    // The steps run in order: a reply to two bytes, then, after X, two halves 150 ms apart and a Z
    // directly behind them.
    peer.Respond("\x05" "A", "OK\r").Expect("X").SendSplit({"12", "34"}, 150).Send("Z");
    peer.Start();
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("serial.log"));
    d.SetPorta(peer.Path());
    d.SetParamsString("BAUD=19200 PARITY=E");
    d.Ativar();
    d.EnviaString("\x05" "A");
    // The terminator ends the read and is removed from the result.
    EXPECT_EQ(d.LeString(1000, 0, "\r"), "OK");
    d.EnviaByte('X');
    EXPECT_EQ(d.LeString(1000, 4, ""), "1234");  // a count waits across the idle gap
    // The read of four bytes must leave the Z that follows them for this call.
    EXPECT_EQ(d.LeByte(1000), 'Z');
    auto t0 = steady_clock::now();
    EXPECT_THROW(d.LeString(300, 0, ""), ESerialTimeout);
    // Ten milliseconds below the limit leave room for timer rounding.
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 290);
    // Closing comes before the log is read, because its own lines are the last ones expected.
    d.Desativar();
    EXPECT_TRUE(peer.Finish()) << peer.Failure();

    // The log writes control characters by name, as in [ENQ], but single bytes as decimal numbers:
    // X is 88 and Z is 90.
    auto lines = test::LogLines(tmp.File("serial.log"));
    std::string missing;
    EXPECT_TRUE(test::InOrder(lines,
                              {"SetPorta(" + peer.Path() + ")", "SetParamsString(BAUD=19200 PARITY=E)", "SetBaud(19200)",
                               "Ativar - Porta Serial: " + peer.Path(),
                               "   TDAZaDeviceSerial.Conectar(" + peer.Path() + ", 3000)", "  ConfigurarSerial",
                               "EnviaString([ENQ]A)", "  TDAZaDeviceSerial.EnviaString", "  BytesToSend:2",
                               "LeString(1000, 0, [CR])", "  OK", "EnviaByte(88)", "LeString(1000, 4, )", "  1234",
                               "LeByte(1000)", "  90", "LeString(300, 0, )", "Desativar",
                               "   TDAZaDeviceSerial.Desconectar(True)"},
                              &missing))
        << missing;
}

TEST(Serial, AReadTimeOutUsesTheDeviceDefaultAndSilenceCostsNoCpu) {
    test::PtyPeer peer;
    peer.Start();
    TDAZaDevice d;
    d.SetPorta(peer.Path());
    d.SetTimeOutMilissegundos(800);
    d.Ativar();
    double cpu0 = CpuSeconds();
    auto t0 = steady_clock::now();
    EXPECT_THROW(d.LeString(0, 5, ""), ESerialTimeout);       // below 1: the device's 800 ms
    EXPECT_THROW(d.LeByte(-5), ESerialTimeout);               // 0 or less: the same
    auto waited = duration_cast<milliseconds>(steady_clock::now() - t0).count();
    double cpu = CpuSeconds() - cpu0;
    // Two waits of 800 ms make 1600 ms, less 10 ms of tolerance.
    EXPECT_GE(waited, 1590);
    // Waiting in poll(): well under 5 % of the wall time on a silent line.
    EXPECT_LT(cpu, 0.08) << "cpu " << cpu << " s for " << waited << " ms of waiting";
}

// The second open must fail with the busy message, leave b inactive and not disturb a. Once a
// closes the port, the same b can open it.
TEST(Serial, APortOpenTwiceIsRefusedAsBusy) {
    test::PtyPeer peer;
    TDAZaDevice a, b;
    a.SetPorta(peer.Path());
    b.SetPorta(peer.Path());
    a.Ativar();
    try {
        b.Ativar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Porta " + peer.Path() + " em uso por outro programa");
    }
    EXPECT_FALSE(b.Ativo());
    a.Desativar();
    b.Ativar();  // free again
    EXPECT_TRUE(b.Ativo());
}

// Both a missing USB adapter and a missing pseudo-terminal must give the not-found message and
// leave the device inactive.
TEST(Serial, AMissingPortIsNotFound) {
    TDAZaDevice d;
    for (std::string porta : {"/dev/ttyUSB97", "/dev/pts/99999"}) {
        d.SetPorta(porta);
        try {
            d.Ativar();
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Porta " + porta + " não encontrada");
        }
        EXPECT_FALSE(d.Ativo());
    }
    // A file that is no tty opens as no serial line.
    test::TempFolder tmp;
    // The file exists, so the error comes from its not being a terminal and not from a missing
    // path.
    tmp.Write("x", "x");
    TSerialPort p;
    EXPECT_THROW(p.Connect(tmp.File("x")), ESerialError);
}

TEST(Serial, SendsInBlocksWithPauses) {
    test::TempFolder tmp;
    test::PtyPeer peer;
    peer.Expect(std::string(25, 'a'));
    peer.Start();
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("s.log"));
    d.SetPorta(peer.Path());
    // 25 bytes in blocks of 10 go out as 10, 10 and 5.
    d.SetParamsString("SENDBYTESCOUNT=10 SENDBYTESINTERVAL=20");
    d.Ativar();
    auto t0 = steady_clock::now();
    d.EnviaString(std::string(25, 'a'));
    // The pause also follows the last block, so three pauses of 20 ms make 60 ms, less a small
    // tolerance.
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 58);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    auto lines = test::LogLines(tmp.File("s.log"));
    // The log gives the configured block size, so the last block of 5 bytes is also logged as 10.
    EXPECT_TRUE(test::InOrder(lines, {"  BytesToSend:10", "  Sleep(20)", "  BytesToSend:10", "  Sleep(20)",
                                      "  BytesToSend:10", "  Sleep(20)"}));
}

TEST(Serial, ALineThatAcceptsNothingFailsAfterTenTries) {
    test::TempFolder tmp;
    test::PtyPeer peer;  // never started: nobody reads the far end
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("s.log"));
    d.SetPorta(peer.Path());
    // Keeps each failed try short, as ten of them have to pass before the error.
    d.SetTimeOutMilissegundos(20);
    d.Ativar();
    try {
        // One mebibyte is far more than a pseudo-terminal buffers, so writing stalls when nobody
        // reads.
        d.EnviaString(std::string(1 << 20, 'x'));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Erro ao enviar dados para a porta: " + peer.Path());
    }
    auto lines = test::LogLines(tmp.File("s.log"));
    // Each count from 1 to 10 must appear exactly once, which shows that the tries are neither
    // repeated nor skipped.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "  FailCount:" + std::to_string(i)), 1) << i;
    EXPECT_EQ(lines.back(), "Exception: Erro ao enviar dados para a porta: " + peer.Path());
}

TEST(Serial, EmLinhaFollowsTheHandshakeSignal) {
    test::PtyPeer peer;
    // Shared, so the test can still change the signals after handing the object to the driver.
    auto lines = std::make_shared<test::SerialLinesStandIn>();
    TDAZaDevice d;
    d.SetPorta(peer.Path());
    EXPECT_FALSE(d.EmLinha(1));  // closed
    d.Serial().SetLines(lines);
    d.Ativar();
    EXPECT_TRUE(d.EmLinha(1));  // no handshake: at once
    d.SetHandShake(hsRTS_CTS);
    // Choosing a handshake on an open port raises its output signal at once: RTS here, DTR further
    // down.
    EXPECT_TRUE(lines->RTS());
    auto t0 = steady_clock::now();
    EXPECT_FALSE(d.EmLinha(0));  // 0 seconds waits 1000 ms
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 990);
    lines->SetCTS(true);
    EXPECT_TRUE(d.EmLinha(1));
    d.SetHandShake(hsDTR_DSR);
    EXPECT_TRUE(lines->DTR());
    // CTS is still set from before, but this handshake looks at DSR alone.
    EXPECT_FALSE(d.EmLinha(1));
    lines->SetDSR(true);
    EXPECT_TRUE(d.EmLinha(1));
    EXPECT_TRUE(d.Serial().CTS());
}

TEST(Serial, TheFiscalPrintersSerialObject) {
    test::PtyPeer peer;
    peer.Expect("\x06").Send("ABCDEFG").Expect("FIM").Pause(100).Send("late");
    peer.Start();
    TDAZaDevice d;
    d.SetPorta(peer.Path());
    d.SetParamsString("BAUD=14400 DATA=7 PARITY=M");  // a rate without a B constant, mark parity
    d.Ativar();
    TSerialPort& s = d.Serial();
    s.DeadlockTimeout = 2000;
    s.SendByte(6);
    EXPECT_EQ(s.RecvByte(1000), 'A');
    // After the A, six of the seven bytes remain. Waiting until they have all arrived makes the
    // counts below exact; the two-second limit prevents an endless loop.
    auto t0 = steady_clock::now();
    while (s.WaitingData() < 6 && steady_clock::now() - t0 < seconds(2)) std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(s.RecvBufferStr(2, 500), "BC");
    // BC has been taken from the six, which leaves DEFG.
    EXPECT_EQ(s.WaitingDataEx(), 4);  // held by the object and waiting in the port
    EXPECT_EQ(s.RecvPacket(500), "DEFG");
    s.SendBlock("FIM");
    // The packet starts 100 ms late, well inside the limit of 2000 ms.
    EXPECT_EQ(s.RecvPacket(2000), "late");
    EXPECT_THROW(s.RecvPacket(50), ESerialTimeout);
    EXPECT_EQ(s.RecvBufferStr(3, 50), "");  // fewer on a time-out, no error
    s.Purge();
    EXPECT_EQ(s.WaitingDataEx(), 0);
}

TEST(Serial, OneAndAHalfStopBitsNeedFiveDataBits) {
    test::PtyPeer peer;
    TDAZaDevice d;
    d.SetPorta(peer.Path());
    d.SetParamsString("STOP=1,5");
    // The combination is refused on opening, not when the parameters are set. The same device then
    // opens once five data bits are chosen.
    EXPECT_THROW(d.Ativar(), Exception);
    EXPECT_FALSE(d.Ativo());
    d.SetParamsString("STOP=1,5 DATA=5");
    d.Ativar();
    EXPECT_TRUE(d.Ativo());
}

TEST(Serial, ComNamesReachTheirMappedDeviceAndTheScanSkipsBusyOnes) {
    test::TempFolder tmp;  // the program folder of the workstation settings
    test::PtyPeer livre, ocupada;
    // ASSERT stops the test here, since the port mappings below are written to this file.
    ASSERT_TRUE(CriaArquivoConfiguracao(ArquivoConfiguracao(), "1"));
    GravaTextoXML("PORTACOM5", livre.Path(), ArquivoConfiguracao());
    GravaTextoXML("PORTACOM6", ocupada.Path(), ArquivoConfiguracao());
    // COM7 is mapped to a device that does not exist, so the scan must leave it out.
    GravaTextoXML("PORTACOM7", "/dev/ttyUSB98", ArquivoConfiguracao());
    TDAZaDevice busy;
    busy.SetPorta("COM6");
    // Stays open during the scan, which is what makes COM6 busy.
    busy.Ativar();
    EXPECT_EQ(busy.Porta(), "COM6");
    TDAZaDevice d;
    std::vector<std::string> lista;
    d.AcharPortasSeriais(lista, 8);
    EXPECT_NE(std::find(lista.begin(), lista.end(), "COM5"), lista.end());
    EXPECT_EQ(std::find(lista.begin(), lista.end(), "COM6"), lista.end());
    EXPECT_EQ(std::find(lista.begin(), lista.end(), "COM7"), lista.end());
    // The Windows form with its prefix finds the same mapping. Porta() keeps the name as given,
    // while Device() shows the path really opened.
    d.SetPorta("\\\\.\\COM5");
    d.Ativar();
    EXPECT_EQ(d.Porta(), "\\\\.\\COM5");
    EXPECT_EQ(d.Serial().Device(), livre.Path());
}

}  // namespace
}  // namespace vantre
