// USB and Bluetooth logic against fake platform layers, and the real layers with no device.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "devices/BlueToothBackend.h"
#include "devices/DAZaDevice.h"
#include "devices/DAZaDeviceBlueTooth.h"
#include "devices/DAZaDeviceWinUSB.h"
#include "devices/DAZaUSB.h"
#include "devices/tests/DeviceTestSupport.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using namespace std::chrono;

// ---------------------------------------------------------------- USB fakes

struct FakeUsbState {
    std::deque<std::string> chunks;  // what the device answers, one chunk per read
    // Collects the bytes of all channels opened on this state in sending order; nothing clears it
    // between connections.
    std::string written;
    std::string openedPath;
    int purges = 0;
};

// Open hands the channel over as a unique_ptr, so the test cannot keep it. The shared state is
// what lets the test queue answers and inspect the written bytes while the device holds the
// channel.
class FakeChannel : public UsbChannel {
public:
    explicit FakeChannel(std::shared_ptr<FakeUsbState> s) : s_(std::move(s)) {}
    // Accepts all the bytes at once and never reports a timeout, so the caller has no remainder to
    // send again.
    int Write(const std::string& bytes, int, bool& timedOut) override {
        timedOut = false;
        s_->written += bytes;
        return int(bytes.size());
    }
    std::string Read(int max, int timeoutMs) override {
        // With nothing queued the fake waits at most 50 ms and returns an empty string, so a
        // caller polling until its own deadline neither spins nor runs far past it.
        if (s_->chunks.empty()) {
            std::this_thread::sleep_for(milliseconds(std::min(timeoutMs, 50)));
            return {};
        }
        // The whole chunk leaves the queue even when it is cut to max, so a scripted chunk has to
        // fit in one read to arrive complete.
        std::string c = s_->chunks.front().substr(0, size_t(max));
        s_->chunks.pop_front();
        return c;
    }
    void PurgeInput() override { ++s_->purges; }
    void PurgeOutput() override {}

private:
    std::shared_ptr<FakeUsbState> s_;
};

class FakeUsb : public UsbBackend {
public:
    // Keyed by interface GUID. Enumerate looks it up with operator[], so a GUID the test did not
    // fill answers with an empty list.
    std::map<std::string, std::vector<UsbInterfaceInfo>> classes;
    std::shared_ptr<FakeUsbState> state = std::make_shared<FakeUsbState>();
    std::vector<UsbInterfaceInfo> Enumerate(const std::string& g) override { return classes[g]; }
    std::unique_ptr<UsbChannel> Open(const std::string& path, int& code) override {
        // Any path opens, enumerated or not. The channel is new on each call but the state is the
        // same, so the last path chosen can be checked after the connection.
        state->openedPath = path;
        code = 0;
        return std::make_unique<FakeChannel>(state);
    }
};

UsbInterfaceInfo Info(const std::string& vid, const std::string& pid, const std::string& where, const std::string& friendly = "") {
    return {"\\\\?\\usb#vid_" + vid + "&pid_" + pid + "#" + where + "#printer", where, "bus " + where,
            "USB\\VID_" + vid, friendly};
}

// The default backend is shared by the whole process, so it is installed before the test body and
// removed after it; left in place, it would answer later tests too. GoogleTest builds a new
// fixture for each test, so no queued chunk passes from one test to the next.
struct UsbFixture : ::testing::Test {
    std::shared_ptr<FakeUsb> fake = std::make_shared<FakeUsb>();
    void SetUp() override { SetDefaultUsbBackend(fake); }
    void TearDown() override { SetDefaultUsbBackend(nullptr); }
};

TEST(UsbTable, BuiltInTableAndItsFileReplacement) {
    test::TempFolder tmp;
    TDAZaUSBIDDataBase db;
    TDAZaUSBHardwareType tipo;
    int protocolo;
    std::string modelo, fabricante;
    struct Case {
        std::string vid, pid, modelo, fabricante;
        TDAZaUSBHardwareType tipo;
        int protocolo;
        bool achou;
    } cases[] = {
        {"04b8", "0e03", "TM-T20", "Epson", htPOSPrinter, 1, true},
        {"04B8", "0E27", "TM-T20X", "Epson", htPOSPrinter, 1, true},  // keys without regard to case
        {"324f", "00d2", "NT312", "Sunmi", htPOSPrinter, 12, true},
        {"0525", "a4a7", "Tanca, TS-1000", "PLX Technology", htFiscal, 2, true},
        {"067b", "2303", "USB-to-Serial Comm Port", "Prolific", htUnknown, 0, true},
        {"1753", "0b00", "G250", "Gertec", htUnknown, 0, true},  // no kind, no protocol
        {"04b8", "ffff", "", "Epson", htUnknown, 0, true},
        {"1234", "5678", "", "", htUnknown, 0, false},
    };
    // The output variables are shared by all rows, so the expectations also prove that a lookup
    // overwrites old results: the last row must return an empty maker although the row before it
    // left "Epson" there. That earlier row also shows that a known vendor with an unknown product
    // counts as found.
    for (const auto& c : cases) {
        EXPECT_EQ(db.FindDeviceByID(c.vid, c.pid, tipo, protocolo, modelo, fabricante), c.achou) << c.vid << c.pid;
        EXPECT_EQ(modelo, c.modelo);
        EXPECT_EQ(fabricante, c.fabricante);
        EXPECT_EQ(tipo, c.tipo);
        EXPECT_EQ(protocolo, c.protocolo);
    }
    // A malformed id raises an error, unlike a well-formed unknown one such as 1234, which just
    // returned false above.
    try {
        db.FindDeviceByID("zz", "0001", tipo, protocolo, modelo, fabricante);
        FAIL();
    } catch (const EDAZaUSBErro& e) {
        EXPECT_EQ(e.Message(), "VendorID inválido [zz]");
    }
    try {
        db.SetFileName(tmp.File("nada.ini"));
        FAIL();
    } catch (const EDAZaUSBErro& e) {
        EXPECT_EQ(e.Message(), "Arquivo: " + tmp.File("nada.ini") + " não encontrado");
    }
    // Written only now, so that db has already answered from the built-in table. The product value
    // holds three parts, model;kind;protocol, and "Modelo X;2;9" comes back below as kind 2 and
    // protocol 9.
    tmp.Write("DAZaUSBID.ini", "[Vendors]\n1234=Minha\n[1234]\n5678=Modelo X;2;9\n");
    TDAZaUSBIDDataBase local;  // the program folder's file replaces the whole table
    EXPECT_TRUE(local.FindDeviceByID("1234", "5678", tipo, protocolo, modelo, fabricante));
    EXPECT_EQ(modelo + "|" + fabricante + "|" + std::to_string(tipo) + "|" + std::to_string(protocolo), "Modelo X|Minha|2|9");
    EXPECT_FALSE(local.FindDeviceByID("04b8", "0e03", tipo, protocolo, modelo, fabricante));
}

TEST(UsbNames, TableNameDeviceNameAndComNeutralMatch) {
    TDAZaUSBWinDeviceList list;
    struct Case {
        std::string vid, pid, friendly, dazaName, deviceName;
    } cases[] = {
        {"04b8", "0e03", "", "Epson, TM-T20", "Epson, TM-T20"},
        {"154f", "1000", "", "Elgin, L42", "Elgin, L42"},       // a model with a comma stands alone
        {"04b8", "abcd", "", "Epson", "Epson"},
        {"9999", "0001", "", "9999, 0001", "9999, 0001"},
        {"9999", "0001", "Impressora USB (COM7)", "9999, 0001", "Impressora USB (COM7)"},  // raw numbers
        {"04b8", "0e03", "Epson, TM-T20 (COM5)", "Epson, TM-T20", "Epson, TM-T20 (COM5)"},
        {"04b8", "0e03", "Serial USB (COM5)", "Epson, TM-T20", "Epson, TM-T20"},
    };
    // The list keeps every device added here, so row numbers serve as the indexes expected by the
    // searches further down. In the rows a friendly name wins when the table knows nothing about
    // the ids or when it already contains the table name; "Serial USB (COM5)" does neither, so
    // "Epson, TM-T20" stays.
    for (const auto& c : cases) {
        TDAZaUSBWinDevice* d = list.New(c.vid, c.pid);
        ASSERT_NE(d, nullptr);
        d->FrendlyName = c.friendly;
        EXPECT_EQ(d->DeviceDAZaName(), c.dazaName);
        EXPECT_EQ(d->DeviceName(), c.deviceName);
    }
    EXPECT_EQ(list.New("xyz1", "0001"), nullptr);
    // Any port in the brackets becomes VCOM, so names that differ only by port compare equal.
    // Searching for "(com3)" therefore finds row 5, stored with "(COM5)"; rows 0 and 6 have the
    // same model but no port in their names.
    EXPECT_EQ(ComNeutral("Epson, TM-T20 (COM17)"), "Epson, TM-T20 (VCOM)");
    EXPECT_EQ(ComNeutral("Epson (/dev/ttyACM0)"), "Epson (VCOM)");
    // A device stored as (COM7) is found when the system renumbered it to COM3.
    EXPECT_EQ(list.FindDeviceByDescription("epson, tm-t20 (com3)"), 5);
    EXPECT_EQ(list.FindDeviceByDescription("Elgin"), 1);
    // An empty description selects the first device, whereas a blank GUID, two lines below, finds
    // none.
    EXPECT_EQ(list.FindDeviceByDescription(""), 0);
    EXPECT_EQ(list.FindDeviceByDescription("Bematech"), -1);
    EXPECT_EQ(list.FindDeviceByGUID(" "), -1);
}

TEST_F(UsbFixture, EnumerationKeepsKnownDevicesOnceAndByKind) {
    // The Epson appears under both classes with the same path and must be listed once. The ids
    // 1d6b and 0002 must not appear at all.
    fake->classes[GUID_USB_PRINT] = {Info("04b8", "0e03", "1-4")};
    fake->classes[GUID_USB_DEVICE] = {Info("04b8", "0e03", "1-4"), Info("0a5f", "00d3", "1-5"), Info("1d6b", "0002", "1-0"),
                                      Info("0b1b", "0003", "1-6")};
    TDAZaDevice d;
    std::vector<std::string> portas;
    d.AcharPortasUSB(portas);
    EXPECT_EQ(portas, (std::vector<std::string>{"USB:Epson, TM-T20", "USB:Zebra, GC420t", "USB:Bematech, MP-4200 TH"}));
    d.WinUSB().HardwareType = htPOSPrinter;  // the receipt printer limits the list to its kind
    // The search rebuilds the list instead of adding to it: the Zebra drops out, and the Bematech
    // moves up to index 1.
    EXPECT_EQ(d.WinUSB().FindUSBPrinters(), 2);
    EXPECT_EQ(d.WinUSB().DeviceList()[1].DeviceName(), "Bematech, MP-4200 TH");
}

TEST_F(UsbFixture, ConnectByNameFirstOrPathAndBufferedReads) {
    fake->classes[GUID_USB_PRINT] = {Info("04b8", "0e03", "1-4"), Info("0b1b", "0007", "1-5")};
    TDAZaDevice d;
    // Part of the name is enough, and the match is the second device enumerated, so the test
    // cannot pass by opening the first one.
    d.SetPorta("USB:Bematech");
    d.Ativar();
    EXPECT_EQ(fake->state->openedPath, "\\\\?\\usb#vid_0b1b&pid_0007#1-5#printer");
    // The first chunk is longer than the first request: 10 of its 15 bytes are returned and
    // "ABCDE" waits in the device's buffer. The "\r" that ends the third read is consumed but not
    // returned.
    fake->state->chunks = {"0123456789ABCDE", "xy\r", "late"};
    EXPECT_EQ(d.LeString(500, 10, ""), "0123456789");
    EXPECT_EQ(d.LeString(500, 5, ""), "ABCDE");         // the rest of the packet came first
    EXPECT_EQ(d.LeString(500, 0, "\r"), "xy");
    EXPECT_EQ(d.LeString(200, 0, "#"), "");             // no terminator in time: nothing ...
    EXPECT_EQ(d.LeString(200, 4, ""), "late");          // ... and the bytes stay for the next read
    // The hex escape ends at "@", which is no hex digit, so two bytes are sent. Comparing the
    // whole of written also proves that connecting sent nothing by itself.
    d.EnviaString("\x1b@");
    EXPECT_EQ(fake->state->written, "\x1b@");
    d.Desativar();

    // Without a name the first enumerated device is opened.
    d.SetPorta("USB");
    d.Ativar();
    EXPECT_EQ(fake->state->openedPath, "\\\\?\\usb#vid_04b8&pid_0e03#1-4#printer");
    d.Desativar();
    // A full path is opened as given, without a search: 9999 and 0001 were never enumerated.
    d.SetPorta("\\\\?\\usb#vid_9999&pid_0001#2-1#printer");
    d.Ativar();
    EXPECT_EQ(fake->state->openedPath, "\\\\?\\usb#vid_9999&pid_0001#2-1#printer");
    d.Desativar();
    d.SetPorta("USB:Daruma");
    try {
        d.Ativar();
        FAIL();
    } catch (const EDAZaUSBErro& e) {
        EXPECT_EQ(e.Message(), "Erro, dispositivo [USB:Daruma] não encontrado");
    }
    // Used without opening a device, so both calls must fail inside the API and not reach a
    // channel.
    TDAZaUSBWinDeviceAPI api;
    try {
        api.SendData("x");
        FAIL();
    } catch (const EDAZaUSBErro& e) {
        EXPECT_EQ(e.Message(), "Dispositivo USB não está aberto");
    }
    try {
        api.SetDeviceIndex(7);
        FAIL();
    } catch (const EDAZaUSBErro& e) {
        EXPECT_EQ(e.Message(), "Dispositivo USB num: 7 não existe");
    }
}

TEST_F(UsbFixture, DetectionMatchesComTtyAndUsbPortsAndRewritesToTheTty) {
    fake->classes[GUID_PORTS] = {Info("04b8", "0e03", "1-4", "Epson, TM-T20 (COM5)"),
                                 Info("20d1", "7008", "1-7", "Elgin, I9 (/dev/ttyACM0)")};
    struct Case {
        std::string porta;
        int tipo, protocolo;
        std::string depois;
    } cases[] = {{"COM5", 1, 1, "COM5"},
                 {"/dev/ttyACM0", 1, 1, "/dev/ttyACM0"},
                 {"USB:Elgin, I9", 1, 1, "/dev/ttyACM0"},  // a USB port becomes its virtual serial port
                 {"USB:Epson, TM-T20 (COM9)", 1, 1, "COM5"},
                 {"COM8", -1, 0, "COM8"}};
    for (const auto& c : cases) {
        // Detection may rewrite the port, so each row needs a device of its own.
        TDAZaDevice d;
        d.SetPorta(c.porta);
        // Starting both at -1 shows what detection writes: for COM8, which matches nothing, the
        // protocol must become 0 while the kind ends at -1 and the port stays.
        int tipo = -1, protocolo = -1;
        d.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
        EXPECT_EQ(tipo, c.tipo) << c.porta;
        EXPECT_EQ(protocolo, c.protocolo) << c.porta;
        EXPECT_EQ(d.Porta(), c.depois) << c.porta;
    }
}

TEST(UsbReal, NoDeviceGivesAnEmptyListAndAClearError) {
    // Passing null brings back the real layer. The machine running the test may have a USB
    // printer, so the exact "none found" message is checked only when the search returned nothing.
    SetDefaultUsbBackend(nullptr);
    auto t0 = steady_clock::now();
    TDAZaDevice d;
    d.WinUSB().HardwareType = htPOSPrinter;
    std::vector<std::string> portas;
    d.AcharPortasUSB(portas);
    d.SetPorta("USB:Impressora que não existe");
    EXPECT_THROW(d.Ativar(), EDAZaUSBErro);
    EXPECT_FALSE(d.Ativo());
    EXPECT_LT(steady_clock::now() - t0, seconds(5));
    if (portas.empty()) {
        d.SetPorta("USB");
        try {
            d.Ativar();
            FAIL();
        } catch (const EDAZaUSBErro& e) {
            EXPECT_EQ(e.Message(), "Nenhum dispositivo USB encontrado");
        }
    }
}

// ---------------------------------------------------------------- Bluetooth fakes

struct FakeLink {
    std::string sent;
    std::deque<std::string> incoming;
    int failIO = 0;  // sends that fail with an input/output error before one works
    // Counts over all sockets made on this link, so tests compare it before and after a step.
    int connects = 0;
};

class FakeSocket : public BlueToothSocket {
public:
    explicit FakeSocket(std::shared_ptr<FakeLink> l) : l_(std::move(l)) {}
    void Connect() override {
        ++l_->connects;
        up_ = true;
    }
    bool Connected() override { return up_; }
    void Close() override { up_ = false; }
    void Send(const std::string& bytes) override {
        // A failing send uses up one failure and records no bytes, so sent holds just what got
        // through.
        if (l_->failIO > 0) {
            --l_->failIO;
            throw EDAZaBlueToothIOErro("Bluetooth: Input/output error");
        }
        l_->sent += bytes;
    }
    std::string Receive(int timeoutMs) override {
        if (l_->incoming.empty()) {
            std::this_thread::sleep_for(milliseconds(std::min(timeoutMs, 50)));
            return {};
        }
        std::string s = l_->incoming.front();
        l_->incoming.pop_front();
        return s;
    }

private:
    std::shared_ptr<FakeLink> l_;
    bool up_ = false;
};

class FakeBlueTooth : public BlueToothBackend {
public:
    // The adapter starts switched off, so finding it on afterwards proves that the code under test
    // called Enable.
    bool enabled = false, stateConnected = true;
    std::vector<BlueToothPairedDevice> paired = {{"MPT-II Impressora", "00:11:22:33:44:55", 0x040680},
                                                 {"Fone JBL", "00:11:22:33:44:66", 0x240404}};
    std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>();
    std::string lastUuid;
    bool Enabled() override { return enabled; }
    void Enable() override { enabled = true; }
    bool StateConnected() override { return stateConnected; }
    std::vector<BlueToothPairedDevice> PairedDevices() override { return paired; }
    std::unique_ptr<BlueToothSocket> CreateSocket(const BlueToothPairedDevice&, const std::string& uuid) override {
        lastUuid = uuid;
        return std::make_unique<FakeSocket>(link);
    }
    bool HasManager() override { return true; }
    int SocketTimeout() override { return timeout; }
    void SetSocketTimeout(int ms) override { timeout = ms; }
    int timeout = 0;
};

struct BlueToothFixture : ::testing::Test {
    std::shared_ptr<FakeBlueTooth> fake = std::make_shared<FakeBlueTooth>();
    std::vector<int> pausas;
    void SetUp() override { SetDefaultBlueToothBackend(fake); }
    void TearDown() override { SetDefaultBlueToothBackend(nullptr); }
};

TEST_F(BlueToothFixture, ListsPairedPrintersOrAllDevices) {
    test::TempFolder tmp;
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("bt.log"));
    std::vector<std::string> impressoras, todos;
    d.AcharPortasBlueTooth(impressoras, false);
    EXPECT_EQ(impressoras, (std::vector<std::string>{"BTH:MPT-II Impressora"}));
    EXPECT_TRUE(fake->enabled);  // the adapter is switched on
    d.AcharPortasBlueTooth(todos, true);
    EXPECT_EQ(todos.size(), 2u);
    // Both devices are still paired; the disconnected state alone must empty the list.
    fake->stateConnected = false;
    std::vector<std::string> nada;
    d.AcharPortasBlueTooth(nada, true);
    EXPECT_TRUE(nada.empty());
    // The log texts are compared as the program writes them, "Desconetado" included.
    EXPECT_TRUE(test::InOrder(test::LogLines(tmp.File("bt.log")),
                              {"AcharPortasBlueTooth", "BlueTooth Conectado!", "AcharPortasBlueTooth", "BlueTooth Desconetado!"}));
}

TEST_F(BlueToothFixture, ConnectsByNamePrefixAndReconnectsOnInputOutputErrors) {
    TDAZaDevice d;
    d.SetPorta("BTH:mpt");
    d.SetTimeOutMilissegundos(2500);
    std::vector<int>* pausasPtr = &pausas;
    // The lambda given to Sleep captures nothing and reaches the vector through this static
    // pointer. The vector belongs to the fixture, so the pointer is good only while this test
    // runs.
    static std::vector<int>* registro;
    registro = pausasPtr;
    d.DeviceBlueTooth().Sleep = [](int ms) { registro->push_back(ms); };
    d.Ativar();
    EXPECT_EQ(fake->lastUuid, "{00001101-0000-1000-8000-00805F9B34FB}");
    EXPECT_EQ(fake->timeout, 2500);
    // The pauses fit one second per 9600 bytes with a floor of 100 ms: 96 bytes would need 10 ms
    // but wait 100, 9600 wait 1000, and the 1920 checked below wait 200. Replacing Sleep records
    // these waits without spending them.
    d.EnviaString(std::string(96, 'a'));
    d.EnviaString(std::string(9600, 'b'));
    EXPECT_EQ(pausas, (std::vector<int>{100, 1000}));
    pausas.clear();
    fake->link->failIO = 2;
    int antes = fake->link->connects;
    d.EnviaString("xyz");
    EXPECT_EQ(fake->link->connects - antes, 2);
    EXPECT_EQ(pausas, (std::vector<int>{100, 100, 100}));  // two reconnection waits, then the send pause
    // The throwing call uses up all six failures, so the link works again afterwards.
    fake->link->failIO = 6;
    EXPECT_THROW(d.EnviaString("w"), EDAZaBlueToothIOErro);  // the sixth failure reaches the caller
    EXPECT_EQ(TDAZaDeviceBlueTooth::PausaEnvio(1920), 200);
    d.Desativar();

    d.SetPorta("BTH:Teclado");
    try {
        d.Ativar();
        FAIL();
    } catch (const EDAZaBlueToothErro& e) {
        EXPECT_EQ(e.Message(), "Dispositivo [BTH:Teclado] não encontrado ou não pareado");
    }
}

TEST_F(BlueToothFixture, BufferedReads) {
    TDAZaDevice d;
    d.SetPorta("BTH:MPT");
    d.Ativar();
    // The first read takes "abc" out of two chunks and leaves "d\r". The failed search for "#"
    // still pulls in "ef", so the buffer is "d\ref" when the next two reads split it. With no
    // length and no terminator, a read returns whatever has arrived.
    fake->link->incoming = {"ab", "cd\r", "ef"};
    EXPECT_EQ(d.LeString(500, 3, ""), "abc");
    EXPECT_EQ(d.LeString(300, 0, "#"), "");  // no terminator in time: nothing, bytes kept
    EXPECT_EQ(d.LeString(300, 0, "\r"), "d");
    EXPECT_EQ(d.LeString(300, 0, ""), "ef");
    EXPECT_EQ(d.LeString(100, 0, ""), "");
}

TEST(BlueToothReal, NoAdapterGivesAClearErrorAtOnce) {
    SetDefaultBlueToothBackend(nullptr);
    auto t0 = steady_clock::now();
    TDAZaDevice d;
    std::vector<std::string> lista;
    // No FAIL here, since a machine with a working adapter may return without an error; in both
    // cases the list has to be empty.
    try {
        d.AcharPortasBlueTooth(lista, true);
    } catch (const EDAZaBlueToothErro& e) {
        EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_TRUE(lista.empty());
    d.SetPorta("BTH:MPT");
    EXPECT_THROW(d.Ativar(), EDAZaBlueToothErro);
    EXPECT_LT(steady_clock::now() - t0, seconds(10));
}

}  // namespace
}  // namespace vantre
