// The device component: port grammar, port and type writes, time-outs, parameter text, log form.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>


#include "devices/DAZaDevice.h"
#include "devices/DAZaDeviceSerial.h"
#include "devices/DeviceLog.h"
#include "devices/PortMap.h"
#include "devices/PrinterQueue.h"
#include "devices/tests/DeviceTestSupport.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// A printer queue with a fixed list of names that records jobs instead of printing, so results do
// not depend on the printers installed on the machine.
class FixedQueue : public PrinterQueue {
public:
    explicit FixedQueue(std::vector<std::string> names, std::string def = "") : names_(std::move(names)), def_(std::move(def)) {}
    std::vector<std::string> Printers() override { return names_; }
    std::string DefaultPrinter() override { return def_; }
    void PrintRaw(const std::string& p, const std::string& job, const std::string& bytes) override {
        jobs.push_back({p, job, bytes});
    }
    struct Job {
        std::string printer, name, bytes;
    };
    std::vector<Job> jobs;

private:
    std::vector<std::string> names_;
    std::string def_;
};

// Checks the type deduced from the port text alone; nothing is opened. The queue matters for the
// bare names: "cozinha-epson" is a raw printer because the list holds "Cozinha-Epson", while
// "Impressora" is not listed and gives dtNenhum.
TEST(DeviceGrammar, EveryRuleInOrder) {
    TDAZaDevice d;
    d.SetPrinterQueue(std::make_shared<FixedQueue>(std::vector<std::string>{"Cozinha-Epson", "Balcao"}));
    struct Case {
        std::string porta;
        TDAZaDeviceType tipo;
    } cases[] = {
        {"*", dtRawPrinter},
        {"NULL", dtNenhum},
        {"null:x", dtNenhum},
        {"TCP:192.168.0.10:9100", dtTCP},
        {"tcp:impressora", dtTCP},
        {"RAW:Balcao", dtRawPrinter},
        {"BTH:MPT-II", dtBlueTooth},
        {"LPT1.txt", dtFile},        // rule 6 before rules 8 and 9
        {"com1.TXT", dtFile},
        {"FILE:/tmp/a.prn", dtFile},
        {"LPT1", dtParallel},
        {"COM3", dtSerial},
        {"\\\\.\\COM12", dtSerial},
        {"DLL", dtHook},
        {"DLL:EPSON", dtHook},
        {"usb", dtUSB},
        {"USB:Epson, TM-T20", dtUSB},
        {"\\\\?\\USB#vid_04b8&pid_0e03#1-4#printer", dtUSB},
        {"/dev/ttyS0", dtSerial},
        {"/dev/ttyUSB1", dtSerial},
        {"/dev/ttyACM0", dtSerial},
        {"/dev/ttyAMA0", dtSerial},
        {"/dev/rfcomm0", dtSerial},
        {"/dev/pts/7", dtSerial},
        {"/dev/serial/by-id/usb-Prolific-if00", dtSerial},
        {"/dev/lp0", dtParallel},
        {"/dev/usb/lp1", dtParallel},
        {"/dev/sda", dtNenhum},      // any other device is no port
        {"/dev/null", dtNenhum},
        {"/home/caixa/cupom.prn", dtFile},
        {"cozinha-epson", dtRawPrinter},  // an installed printer, any case
        {"\\\\servidor\\Balcao2", dtFile},
        {"Impressora", dtNenhum},
        {"", dtNenhum},
    };
    // The port text is added to the message so that a failing row can be told from the others.
    for (const auto& c : cases) EXPECT_EQ(d.DeduzirTipoPorta(c.porta), c.tipo) << c.porta;
}

// The log keeps the text as it was passed, blanks included, while the stored port is trimmed.
// Upper-casing applies to " com1 " but not to "tcp:host:9101", which keeps its case.
TEST(DevicePort, StoresTrimmedUpperCaseComAndLptAndLogsOnce) {
    test::TempFolder tmp;
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("dev.log"));
    d.SetPorta(" com1 ");
    EXPECT_EQ(d.Porta(), "COM1");
    EXPECT_TRUE(d.IsSerialPort());
    d.SetPorta("COM1");  // the value it holds: nothing
    d.SetPorta("COM1");
    d.SetPorta("tcp:host:9101");
    EXPECT_EQ(d.Porta(), "tcp:host:9101");
    EXPECT_EQ(d.DeviceType(), dtTCP);
    auto lines = test::LogLines(tmp.File("dev.log"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetPorta( com1 )"), 1);
    // Zero entries prove that writing the value already held returns before logging.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetPorta(COM1)"), 0);
    EXPECT_TRUE(test::InOrder(lines, {"SetPorta( com1 )", "DeduzirTipoPorta(COM1)", "  dtSerial", "SetDeviceType(dtSerial)"}));
}

// Covers two refusals, a type that does not fit the port and a port change while open, and checks
// after each that the old value is still there.
TEST(DevicePort, TypeMustSuitThePortAndPortCannotChangeWhileOpen) {
    TDAZaDevice d;
    d.SetPorta("COM2");
    d.SetDeviceType(dtFile);  // file and serial are interchangeable
    EXPECT_EQ(d.DeviceType(), dtFile);
    try {
        d.SetDeviceType(dtTCP);
        // Reached when the call above did not throw; FAIL ends the test there.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Tipo de dispositivo informado não condiz com o valor da Porta");
    }
    EXPECT_EQ(d.DeviceType(), dtFile);
    d.SetDeviceType(dtParallel);
    d.SetDeviceType(dtNenhum);

    // The "NULL" port opens without hardware, discards what is written and reads back an empty
    // text, which makes it handy for testing the open state.
    d.SetPorta("NULL");
    d.Ativar();
    EXPECT_TRUE(d.Ativo());
    d.EnviaString("descartado");
    EXPECT_EQ(d.LeString(10), "");
    try {
        d.SetPorta("COM1");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não é possível mudar a Porta com o Dispositivo Ativo");
    }
    EXPECT_EQ(d.Porta(), "NULL");
    d.Desativar();
}

// The type dtNenhum alone does not cause this error, since "NULL" has the same type and opens. The
// empty queue keeps a printer named "Impressora" on the test machine from making that port valid.
TEST(DevicePort, OpeningWithoutAUsablePortFails) {
    for (std::string porta : {"", "Impressora", "/dev/sda"}) {
        TDAZaDevice d;
        d.SetPrinterQueue(std::make_shared<FixedQueue>(std::vector<std::string>{}));
        d.SetPorta(porta);
        try {
            d.Ativar();
            FAIL() << porta;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Porta não definida");
        }
        EXPECT_FALSE(d.Ativo());
    }
}

// The time-out has a floor of one second: 0 seconds becomes 1000 ms and 250 ms reads as 1 second.
// Whole seconds are cut, not rounded, so 1500 ms also reads as 1.
TEST(DeviceTimeOut, SecondsAndMilliseconds) {
    TDAZaDevice d;
    EXPECT_EQ(d.TimeOutMilissegundos(), 3000);
    d.SetTimeOut(0);
    EXPECT_EQ(d.TimeOutMilissegundos(), 1000);
    d.SetTimeOutMilissegundos(1500);
    EXPECT_EQ(d.TimeOut(), 1);
    d.SetTimeOutMilissegundos(250);
    EXPECT_EQ(d.TimeOut(), 1);
    d.SetTimeOut(5);
    EXPECT_EQ(d.TimeOutMilissegundos(), 5000);
}

// Reading back gives a normalised text: upper case, no blanks around "=", and settings equal to
// their defaults left out. Unknown values are ignored without an error, so "PARITY=X STOP=3" reads
// back empty.
TEST(DeviceParams, ParamsStringReadAndWrite) {
    struct Case {
        std::string escrito, lido;
    } cases[] = {
        {"baud=19200 parity=e", "BAUD=19200 PARITY=E"},
        {"BAUD = 4800", "BAUD=4800"},
        {"HARDFLOW", "HANDSHAKE=RTS/CTS HARDFLOW"},
        {"SOFTFLOW HARDFLOW HANDSHAKE=XON/XOFF", "HANDSHAKE=XON/XOFF SOFTFLOW"},
        {"BAUD=abc", ""},
        {"BAUD=250000 DATA=7 STOP=1,5 HANDSHAKE=DTR/DSR", "BAUD=250000 DATA=7 STOP=1,5 HANDSHAKE=DTR/DSR"},
        {"PARITY=X STOP=3", ""},
        {"SENDBYTESCOUNT=10 SENDBYTESINTERVAL=5", "SENDBYTESCOUNT=10 SENDBYTESINTERVAL=5"},
    };
    for (const auto& c : cases) {
        // A fresh device for each row, so that settings of one case cannot leak into the next.
        TDAZaDevice d;
        d.SetParamsString(c.escrito);
        EXPECT_EQ(d.ParamsString(), c.lido) << c.escrito;
    }
    TDAZaDevice d;
    d.SetParamsString("BAUD=19200 PARITY=E");
    EXPECT_EQ(d.Baud(), 19200);
    EXPECT_EQ(d.Parity(), pEven);
    EXPECT_EQ(d.Data(), 8);
    EXPECT_EQ(d.Stop(), s1);
    EXPECT_EQ(d.HandShake(), hsNenhum);
    // Unlike ParamsString, this form also lists the settings that are at their defaults.
    EXPECT_EQ(d.DeviceToString(false), "BAUD=19200 DATA=8 PARITY=E STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0");
    // An empty text restores the line defaults but keeps the component's block size.
    d.SetSendBytesCount(10);
    d.SetParamsString("");
    EXPECT_EQ(d.ParamsString(), "SENDBYTESCOUNT=10");
}

// A number outside the range throws, whereas text that is no number, such as BAUD=abc in the test
// above, is ignored.
TEST(DeviceParams, RangeChecksAndFlowLinks) {
    TDAZaDevice d;
    try {
        d.SetParamsString("BAUD=20");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600");
    }
    try {
        d.SetData(9);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8");
    }
    // The flow flags and the handshake are two views of one setting: choosing software flow
    // replaces RTS/CTS, and clearing hardware flow while RTS/CTS is set returns to no handshake.
    d.SetHandShake(hsRTS_CTS);
    EXPECT_TRUE(d.HardFlow());
    EXPECT_FALSE(d.SoftFlow());
    d.SetSoftFlow(true);
    EXPECT_EQ(d.HandShake(), hsXON_XOFF);
    d.SetHandShake(hsRTS_CTS);
    d.SetHardFlow(false);
    EXPECT_EQ(d.HandShake(), hsNenhum);
}

TEST(DeviceLogForm, ControlBytesByName) {
    // The literal is split because "A" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(LogForm(std::string("\x1b" "A", 2)), "[ESC]A");
    // The length of 17 is given explicitly because the text begins with a zero byte, at which a
    // plain C string would end. Bytes without a name appear in decimal, so 0x7f is [127] and 0xc3
    // is [195].
    EXPECT_EQ(LogForm(std::string("\x00\x01\x02\x03\x05\x06\x08\x09\x0a\x0c\x0d\x11\x15\x1c\x1d\x7f\xc3", 17)),
              "[NUL][SOH][STX][ETX][ENQ][ACK][BS][TAB][LF][FF][CR][WAK][NAK][FS][GS][127][195]");
    test::TempFolder tmp;
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("dev.log"));
    d.SetPorta("NULL");
    d.Ativar();
    d.EnviaString("\x1b" "A");
    d.SetArqLOG(tmp.File("missing-folder/dev.log"));  // a log that cannot be written is ignored
    d.EnviaString("x");
    auto lines = test::LogLines(tmp.File("dev.log"));
    EXPECT_TRUE(test::InOrder(lines, {"Ativar - Porta Nenhum: NULL", "   TDAZaDeviceClass.Conectar(NULL, 3000)",
                                      "EnviaString([ESC]A)"}));
}

TEST(DeviceLogForm, ALogNamedWithoutAFolderIsUnderTheProgramFolder) {
    test::TempFolder programa;
    // The process id makes the name unique to this run, so a file left in the working folder by
    // another run cannot fail the last check.
    const std::string nome = "dev_" + std::to_string(::getpid()) + ".log";
    TDAZaDevice d;
    d.SetArqLOG(nome);
    d.SetPorta("NULL");
    d.Ativar();
    d.EnviaString("x");
    EXPECT_TRUE(programa.Exists(nome));
    EXPECT_FALSE(std::filesystem::exists(nome));  // the working folder
}

// A device's log is created for this user alone, as the program's other logs, and is never
// written through a link planted under its name: the device goes on, the log's line is lost, and
// the file the link points to is left as it was.
TEST(DeviceLogForm, TheLogIsPrivateAndNeverWrittenThroughALink) {
    // With a umask of 022 a file created with the usual 0666 would end up as 0644, so finding 0600
    // shows that the log itself asks for the narrow mode.
    const mode_t umaskAnterior = ::umask(022);
    test::TempFolder tmp;
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("dev.log"));
    d.SetPorta("NULL");
    d.Ativar();
    d.EnviaString("um");
    struct stat st {};
    ASSERT_EQ(::stat(tmp.File("dev.log").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission and special bits, so a stray setuid or
    // sticky bit would fail too.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    tmp.Write("vitima.txt", "alheio");
    std::filesystem::remove(tmp.File("dev.log"));
    std::filesystem::create_symlink(tmp.File("vitima.txt"), tmp.File("dev.log"));
    EXPECT_NO_THROW(d.EnviaString("dois"));
    EXPECT_EQ(tmp.Read("vitima.txt"), "alheio");
    ::umask(umaskAnterior);
}

// Both devices are given different values for what must not be copied: b keeps COM7, its default
// 3000 ms instead of a's 9 seconds, and its own log. The message-processing flag does travel with
// the line settings.
TEST(DeviceAssign, CopiesLineSettingsNotPortTimeOutOrLog) {
    TDAZaDevice a, b;
    a.SetParamsString("BAUD=38400 DATA=7 PARITY=O STOP=2 HANDSHAKE=DTR/DSR SENDBYTESCOUNT=64");
    a.SetPorta("COM4");
    a.SetTimeOut(9);
    a.SetProcessMessages(false);
    b.SetPorta("COM7");
    b.SetArqLOG("/tmp/b.log");
    b.Assign(a);
    EXPECT_EQ(b.ParamsString(), "BAUD=38400 DATA=7 PARITY=O STOP=2 HANDSHAKE=DTR/DSR SENDBYTESCOUNT=64");
    EXPECT_FALSE(b.ProcessMessages());
    EXPECT_EQ(b.Porta(), "COM7");
    EXPECT_EQ(b.TimeOutMilissegundos(), 3000);
    EXPECT_EQ(b.ArqLOG(), "/tmp/b.log");
}

// Sends through the hook of the "DLL" port, so the exact bytes can be compared. Lines and columns
// count from zero, and each call starts where the one before left the head.
TEST(DevicePrintPosition, MovesTheHeadWithFeedsReturnsAndBlanks) {
    TDAZaDevice d;
    std::string sent;
    d.HookEnviaString = [&](const std::string& cmd) { sent += cmd; };
    d.SetPorta("DLL");
    d.Ativar();
    d.ImprimePos(2, 3, "AB");
    EXPECT_EQ(sent, "\n\n   AB");
    sent.clear();
    // Column 1 lies left of the head on the same line, so a carriage return comes first and then
    // one blank.
    d.ImprimePos(2, 1, "C");
    EXPECT_EQ(sent, "\r C");
    sent.clear();
    d.ImprimePos(1, 0, "D");  // a line above: form feed, then down again
    EXPECT_EQ(sent, std::string("\f") + "\n\rD");
    sent.clear();
    // A negative line or an empty text sends nothing at all.
    d.ImprimePos(-1, 0, "x");
    d.ImprimePos(1, 0, "");
    EXPECT_EQ(sent, "");
}

// COM numbers start at 1 and ttyS numbers at 0, so COM12 becomes /dev/ttyS11. A path that is
// already a device passes unchanged, and a name without a number gives 0.
TEST(DevicePortMap, ComAndLptNumbersReachDevices) {
    EXPECT_EQ(DispositivoSerial("COM1"), "/dev/ttyS0");
    EXPECT_EQ(DispositivoSerial("\\\\.\\COM12"), "/dev/ttyS11");
    EXPECT_EQ(DispositivoSerial("/dev/ttyUSB0"), "/dev/ttyUSB0");
    // Only the folder is compared, so the test does not fix which parallel device is chosen.
    EXPECT_EQ(DispositivoParalelo("LPT2").substr(0, 5), "/dev/");
    EXPECT_EQ(NumeroDaPorta("COMX", "COM"), 0);
}

// A driver reads its settings from the device that owns it, so creating one without an owner is
// refused in the constructor.
TEST(DeviceDriver, NeedsADeviceOwner) {
    try {
        TDAZaDeviceSerial s(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Dono de TDAZaDeviceClass deve ser TDAZaDevice");
    }
}

}  // namespace
}  // namespace vantre
