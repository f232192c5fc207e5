// TCP, file and parallel, printer queue and host-callback ports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

#include "base/TravaArquivo.h"
#include "devices/DAZaDevice.h"
#include "devices/DAZaDeviceLPT.h"
#include "devices/DAZaDeviceTCP.h"
#include "devices/DAZaDeviceRaw.h"
#include "devices/PrinterQueue.h"
#include "devices/tests/DeviceTestSupport.h"
#include "support/CupsTestServer.h"
#include "support/TcpPeer.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Reads in binary and opens the file anew on each call, so tests can compare exact bytes while a
// device still holds the port. A file that cannot be opened gives an empty string, the same result
// as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(TcpPort, SendsReadsStatusAndLogsBlocks) {
    test::TempFolder tmp;
    test::TcpPeer peer;
    peer.Answer("\x10\x04\x01", "\x16");  // a receipt printer's status request
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("tcp.log"));
    d.SetPorta("TCP:127.0.0.1:" + std::to_string(peer.Port()));
    // Splits each send into blocks of at most 4 bytes: "Linha 1\n" has 8 bytes, hence the two
    // "BytesToSend:4" lines expected below.
    d.SetSendBytesCount(4);
    d.Ativar();
    d.EnviaString("Linha 1\n");
    d.EnviaString("\x10\x04\x01");
    EXPECT_EQ(d.LeString(2000, 1, ""), "\x16");
    // The single status byte was consumed by the read before, so nothing is left. A TCP read that
    // gets no byte within its 200 ms throws instead of returning an empty string.
    EXPECT_THROW(d.LeString(200, 0, ""), ESocketTimeout);
    // 11 is the 8 bytes of the text plus the 3 of the status request. The peer must see them
    // joined, in order, with no trace of the splitting into blocks.
    EXPECT_EQ(peer.WaitFor(11), "Linha 1\n\x10\x04\x01");
    d.Desativar();
    auto lines = test::LogLines(tmp.File("tcp.log"));
    // InOrder moves past a line once it matches, so the repeated "BytesToSend:4" needs two
    // separate log lines. The log shows the control byte 0x16 in decimal, as [22].
    EXPECT_TRUE(test::InOrder(lines, {"Ativar - Porta TCP: TCP:127.0.0.1:" + std::to_string(peer.Port()),
                                      "  IP:127.0.0.1, Porta:" + std::to_string(peer.Port()) + ")",
                                      "EnviaString(Linha 1[LF])", "  TDAZaDeviceTCP.EnviaString", "  BytesToSend:4",
                                      "  BytesToSend:4", "LeString(2000, 1, )", "  [22]"}));
}

TEST(TcpPort, AFailedConnectionIsLoggedAndLeavesThePortClosed) {
    test::TempFolder tmp;
    int port;
    { test::TcpPeer gone; port = gone.Port(); }  // a port nobody listens on any more
    TDAZaDevice d;
    d.SetArqLOG(tmp.File("tcp.log"));
    d.SetPorta("TCP:127.0.0.1:" + std::to_string(port));
    EXPECT_THROW(d.Ativar(), ESocketError);
    EXPECT_FALSE(d.Ativo());
    auto lines = test::LogLines(tmp.File("tcp.log"));
    // rfind with start 0 is a "begins with" test: the text after the port number may differ
    // between systems and is left free.
    EXPECT_EQ(lines.back().rfind("ESocketError: Erro ao conectar em 127.0.0.1:" + std::to_string(port), 0), 0u) << lines.back();
}

// A missing or empty port number becomes 9100, and a longer one keeps its first five digits:
// 91011234 gives 91011. The values are read after a failed opening, so the driver object must
// outlive the failure.
TEST(TcpPort, HostAndPortOfThePortName) {
    struct Case {
        std::string porta, ip, port;
    } cases[] = {{"TCP:127.0.0.1", "127.0.0.1", "9100"}, {"TCP:127.0.0.1:", "127.0.0.1", "9100"},
                 {"TCP:127.0.0.1:91011234", "127.0.0.1", "91011"}};
    for (const auto& c : cases) {
        TDAZaDevice d;
        d.SetPorta(c.porta);
        d.SetTimeOutMilissegundos(300);
        EXPECT_THROW(d.Ativar(), ESocketError) << c.porta;  // nothing listens there, or nothing routes
        // The cast to a reference throws if the port name selected another driver class, so it
        // also checks the choice made from the "TCP:" prefix.
        auto& drv = dynamic_cast<TDAZaDeviceTCP&>(d.DeviceAtivo());
        EXPECT_EQ(drv.IP(), c.ip);
        EXPECT_EQ(drv.PortaTCP(), c.port);
    }
}

TEST(FilePort, OpeningEmptiesTheFileAndSendsAppend) {
    test::TempFolder tmp;
    for (std::string prefixo : {"", "FILE:", "file:"}) {
        std::string arq = tmp.File("cupom.prn");
        // Old content is written again for each prefix; without it, a later round would find no
        // "antigo" whose removal could be checked.
        tmp.Write("cupom.prn", "antigo");
        TDAZaDevice d;
        d.SetPorta(prefixo + arq);
        // The type is known from the port name alone, before the port is opened, and a plain path
        // counts as a file just as one with the prefix in either case.
        EXPECT_EQ(d.DeviceType(), dtFile);
        d.Ativar();
        EXPECT_EQ(ReadFile(arq), "");
        d.EnviaString("um ");
        d.EnviaString("dois");
        // Read while the port is still open: each send must have reached the file by the time
        // EnviaString returns, and the second must follow the first.
        EXPECT_EQ(ReadFile(arq), "um dois") << prefixo;
        d.Desativar();
    }
}

TEST(FilePort, OnlyARegularFileIsDeletedAtOpening) {
    test::TempFolder tmp;
    TDAZaDevice d;
    d.SetPorta("FILE:/dev/null");
    d.Ativar();  // never unlinked
    d.EnviaString("x");
    d.Desativar();
    struct stat st {};
    EXPECT_EQ(::stat("/dev/null", &st), 0);
    // Existence alone would not be enough: a process with the rights to unlink /dev/null could
    // leave a regular file under that name. The node must still be a character device.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The folder "sem" does not exist, so the file cannot be created, and the error must leave the
    // device inactive.
    d.SetPorta("FILE:" + tmp.File("sem/pasta.prn"));
    try {
        d.Ativar();
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message().rfind("EInOutError: ", 0), 0u) << e.Message();
    }
    EXPECT_FALSE(d.Ativo());
}

// An exclusive device (a fiscal printer's) holds its file or parallel port from opening to closing:
// another window's device on that port, by any name of it, is refused before the file is emptied,
// with the message that says why, and gets it once the first closes. A device that is not
// exclusive (a receipt printer's) shares the port as before.
TEST(FilePort, AnExclusiveDeviceHoldsItsPortUntilItCloses) {
    test::TempFolder tmp;
    // The wait is a static setting shared by every device in the process. At 50 ms each refused
    // opening fails quickly; the last line of the test sets it to 3000 for the tests that follow.
    TravaArquivo::EsperaPadraoMs = 50;
    const std::string arq = tmp.File("ecf.prn");
    struct Caso {
        std::string porta;
        TDAZaDeviceType tipo;
    };
    // The second case names the same file through "./", so the hold must follow the file and not
    // the spelling of its name. The third repeats the rule for the parallel type.
    for (const Caso& c : {Caso{arq, dtFile}, Caso{"FILE:" + tmp.File("./ecf.prn"), dtFile}, Caso{arq, dtParallel}}) {
        SCOPED_TRACE(c.porta);
        TDAZaDevice primeira, segunda, recibo;
        primeira.SetPorta(arq);
        for (TDAZaDevice* d : {&segunda, &recibo}) d->SetPorta(c.porta);
        // The type is set after the port name, because a plain path by itself is taken as a file
        // and the third case needs it to be parallel.
        for (TDAZaDevice* d : {&primeira, &segunda, &recibo}) d->SetDeviceType(c.tipo);
        primeira.SetExclusivo(true);
        segunda.SetExclusivo(true);
        primeira.Ativar();
        primeira.EnviaString("COO:000001");
        try {
            segunda.Ativar();
            ADD_FAILURE() << "opened";
        } catch (const EInOutError& e) {
            // Both devices live in this process, so the holder named is the test's own pid. The
            // lock must therefore also work between two devices of one process, which POSIX record
            // locks from fcntl would not do.
            EXPECT_EQ(e.Message(), "A porta " + c.porta + " está em uso por outra janela do programa nesta estação"
                                   " (processo " + std::to_string(getpid()) + "). Aguarde o fim do documento dela e"
                                   " tente novamente.");
        }
        EXPECT_FALSE(segunda.Ativo());
        // The first device's text is still there, which shows that the refusal came before the
        // step that empties the file.
        EXPECT_EQ(ReadFile(arq), "COO:000001");
        recibo.Ativar();  // not exclusive: as before
        recibo.Desativar();
        primeira.Desativar();
        segunda.Ativar();
        EXPECT_TRUE(segunda.Ativo());
        segunda.Desativar();
    }
    TravaArquivo::EsperaPadraoMs = 3000;
}

// A file port's file replaced by a link while the port is open (a folder others may write): a
// send is refused, with or without the stream, and the file the link points to is left as it was;
// a link to a printer's device is the device.
TEST(FilePort, ASendNeverGoesThroughALinkToAFile) {
    test::TempFolder tmp;
    tmp.Write("vitima.txt", "alheio");
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "arquivo");
        const std::string arq = tmp.File(stream ? "s.prn" : "a.prn");
        TDAZaDevice d;
        d.SetPorta("FILE:" + arq);
        d.Ativar();
        // The flag belongs to the driver, not to TDAZaDevice, so it is reached through the active
        // driver once the port is open. Both ways of writing must obey the same rule on links.
        dynamic_cast<TDAZaDeviceLPT&>(d.DeviceAtivo()).UsarStream = stream;
        d.EnviaString("um");
        // The swap happens after opening and after one good send, so a check made only in Ativar
        // would miss it; the name has to be examined at each send.
        std::filesystem::remove(arq);
        std::filesystem::create_symlink(tmp.File("vitima.txt"), arq);
        try {
            d.EnviaString("dois");
            ADD_FAILURE() << "sent through the link";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("\"" + arq + "\": o nome é um link simbólico"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(ReadFile(tmp.File("vitima.txt")), "alheio");
        // remove deletes the link itself and not its target. The new link leads to a character
        // device, which the rule on links lets through.
        std::filesystem::remove(arq);
        std::filesystem::create_symlink("/dev/null", arq);
        EXPECT_NO_THROW(d.EnviaString("tres"));
        d.Desativar();
    }
}

TEST(ParallelPort, RewrittenOnEverySend) {
    test::TempFolder tmp;
    TDAZaDevice d;
    d.SetPorta(tmp.File("lp.txt"));
    // Without this the plain path would be a file port, and sends would append. As a parallel port
    // each send replaces the content, so only "segundo" remains.
    d.SetDeviceType(dtParallel);  // a printer device written as a parallel port
    d.Ativar();
    d.EnviaString("primeiro");
    d.EnviaString("segundo");
    EXPECT_EQ(ReadFile(tmp.File("lp.txt")), "segundo");
}

TEST(ParallelPort, TheSendThreadWritesTheWholeText) {
    test::TempFolder tmp;
    TDAZaDevice d;
    d.SetPorta(tmp.File("t.txt"));
    d.Ativar();
    // No type is set here, so this is a file port; the cast works because file and parallel ports
    // share the TDAZaDeviceLPT driver.
    auto& lpt = dynamic_cast<TDAZaDeviceLPT&>(d.DeviceAtivo());
    lpt.UsarThread = true;
    std::string texto(600, 'z');
    d.EnviaString(texto);
    // Read straight after the send: EnviaString may return only when its thread has written all
    // 600 characters.
    EXPECT_EQ(ReadFile(tmp.File("t.txt")), texto);
}

TEST(ParallelPort, AThreadedSendThatMakesNoProgressFails) {
    test::TempFolder tmp;
    std::string fifo = tmp.File("lp.fifo");  // a printer that takes nothing: a pipe nobody reads
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TDAZaDevice d;
    d.SetPorta(fifo);
    d.SetDeviceType(dtParallel);
    // Opening a pipe for writing blocks until it has a reader, so this must come before Ativar.
    // O_NONBLOCK lets the reading end open at once with no writer present. It is closed again
    // before the send under test.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the opening's trial send through
    d.Ativar();
    ::close(reader);
    auto& lpt = dynamic_cast<TDAZaDeviceLPT&>(d.DeviceAtivo());
    lpt.UsarThread = true;
    auto t0 = std::chrono::steady_clock::now();
    try {
        d.EnviaString("cupom");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Erro gravando em: " + fifo + " ");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    // The printer comes back: the blocked write ends and the thread finishes on its own.
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    std::string got;
    // Polls for up to about two seconds. A read gives 0 while no writer is connected and -1 while
    // one has sent nothing yet; both simply mean another try.
    for (int i = 0; i < 200 && got.size() < 5; ++i) {
        char buf[16];
        ssize_t n = ::read(reader, buf, sizeof buf);
        if (n > 0) got.append(buf, size_t(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(reader);
    EXPECT_EQ(got, "cupom");
    // Gives the send thread time to end before the device and the temporary folder are destroyed
    // at the end of the scope.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(PrinterQueue, TheRawQueueOfThePrivateCupsdReceivesAJob) {
    auto& cups = test::CupsTestServer::Instance();
    // The server instance is shared and its output accumulates, so only what comes after this
    // offset belongs to this job.
    size_t before = cups.Output().size();
    TDAZaDevice d;
    d.SetPrinterQueue(CupsPrinterQueue(cups.Server()));
    std::vector<std::string> portas;
    d.AcharPortasRAW(portas);
    EXPECT_NE(std::find(portas.begin(), portas.end(), "RAW:" + cups.Queue()), portas.end());
    EXPECT_EQ(d.DeduzirTipoPorta("VANTRE_RAW"), dtRawPrinter);  // an installed name, any case
    d.SetPorta("RAW:" + cups.Queue());
    d.SetNomeDocumento("  Cupom 12 ");
    d.Ativar();
    std::string bytes = "\x1b@Pedido 12\n\x1dV\x00";
    // Building a string from a literal stops at the first NUL, so the \x00 above is not in it and
    // is added here. The job then has 15 bytes and ends in a NUL, which the queue must not cut
    // off.
    bytes.push_back('\0');
    d.EnviaString(bytes);
    EXPECT_EQ(cups.WaitOutput(before + bytes.size()).substr(before), bytes);
    // The spaces around the document name are trimmed.
    EXPECT_EQ(d.NomeDocumento(), "Cupom 12");

    TDAZaDevice outra;
    outra.SetPrinterQueue(CupsPrinterQueue(cups.Server()));
    outra.SetPorta("RAW:naoexiste");
    try {
        outra.Ativar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Impressora não encontrada [naoexiste]");
    }
}

// A queue held in memory: it lists the names it was given and records each job as
// "printer|job|bytes" instead of printing. Its fields are public so that a test can change the
// default printer while a device is already using the queue.
class ListQueue : public PrinterQueue {
public:
    ListQueue(std::vector<std::string> n, std::string d) : names(std::move(n)), def(std::move(d)) {}
    std::vector<std::string> Printers() override { return names; }
    std::string DefaultPrinter() override { return def; }
    void PrintRaw(const std::string& p, const std::string& job, const std::string& bytes) override { printed.push_back(p + "|" + job + "|" + bytes); }
    std::vector<std::string> names, printed;
    std::string def;
};

TEST(PrinterQueue, TheDefaultPrinterAndSharedNames) {
    {
        auto queue = std::make_shared<ListQueue>(std::vector<std::string>{}, "");
        // With no default and an empty list there is nothing to fall back on, so both spellings of
        // the default printer must fail at opening.
        for (std::string porta : {"*", "RAW:*"}) {
            TDAZaDevice d;
            d.SetPrinterQueue(queue);
            d.SetPorta(porta);
            try {
                d.Ativar();
                FAIL();
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), "Erro Nenhuma impressora Padrão foi detectada");
            }
        }
    }
    auto q = std::make_shared<ListQueue>(std::vector<std::string>{"Caixa", "\\\\servidor\\Cozinha"}, "");
    TDAZaDevice d;
    d.SetPrinterQueue(q);
    d.SetPorta("*");  // no default but printers: the first
    d.Ativar();
    d.EnviaString("A");
    d.Desativar();
    d.SetPorta("RAW:cozinha");  // the share part of a network printer
    d.Ativar();
    d.EnviaString("B");
    // Must stop the test if it fails, since the next lines index both entries. With no document
    // name set, the job is called "TDAZaDevice".
    ASSERT_EQ(q->printed.size(), 2u);
    EXPECT_EQ(q->printed[0], "Caixa|TDAZaDevice|A");
    EXPECT_EQ(q->printed[1], "\\\\servidor\\Cozinha|TDAZaDevice|B");
    q->def = "\\\\servidor\\Cozinha";
    // Taken while the port is active and used after it is closed and renamed, so the driver object
    // must survive a change from one raw port to another.
    auto& raw = dynamic_cast<TDAZaDeviceRaw&>(d.DeviceAtivo());
    d.Desativar();
    d.SetPorta("*");
    // The default is now the second name in the list, hence index 1. The port is not reopened: the
    // index follows the current port name and the current default.
    EXPECT_EQ(raw.GetPrinterIndex(), 1);
    EXPECT_EQ(raw.GetLabelPrinterIndex("CAIXA"), 0);
    // Names are compared without regard to case, and one that is not in the list gives -1 rather
    // than an error.
    EXPECT_EQ(raw.GetLabelPrinterIndex("Bar"), -1);
}

TEST(PrinterQueue, CupsWithNoServerListsNothing) {
    auto q = CupsPrinterQueue("127.0.0.1:1");  // a closed port: refused at once
    // An unreachable server gives an empty list and no exception, so opening "*" ends in the same
    // message as a machine without printers.
    EXPECT_TRUE(q->Printers().empty());
    TDAZaDevice d;
    d.SetPrinterQueue(q);
    d.SetPorta("*");
    try {
        d.Ativar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Erro Nenhuma impressora Padrão foi detectada");
    }
}

TEST(HookPort, CallbacksCarryTheBytes) {
    TDAZaDevice d;
    std::string aberta, params, enviado, fechada;
    std::vector<std::string> pedacos = {"AB\r", "zz", "123", "45"};
    size_t proximo = 0;
    int pedidos = 0;
    d.HookAtivar = [&](const std::string& p, const std::string& pr) { aberta = p, params = pr; };
    d.HookDesativar = [&](const std::string& p) { fechada = p; };
    d.HookEnviaString = [&](const std::string& c) { enviado += c; };
    // The hook ignores the timeout and count it is asked for and hands out one piece per call, so
    // gathering, cutting at the terminator and stopping are left to LeString.
    d.HookLeString = [&](int, int, std::string& r) {
        ++pedidos;
        r = proximo < pedacos.size() ? pedacos[proximo++] : "";
    };
    d.SetPorta("DLL:EPSON");
    EXPECT_TRUE(d.IsDLLPort());
    d.Ativar();
    EXPECT_EQ(aberta, "DLL:EPSON");
    // No serial setting was changed, so this pins the defaults passed to the host, including the
    // empty HANDSHAKE.
    EXPECT_EQ(params, "BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0");
    d.EnviaString("\x1b@");
    EXPECT_EQ(enviado, "\x1b@");
    EXPECT_EQ(d.LeString(500, 0, "\r"), "AB");     // the terminator is cut from the piece
    EXPECT_EQ(d.LeString(500, 0, ""), "zz");       // count 0 and no terminator: the first piece
    // Takes two calls: "123" is short of 5, and "45" completes it.
    EXPECT_EQ(d.LeString(500, 5, ""), "12345");    // pieces gathered up to the count
    auto t0 = std::chrono::steady_clock::now();
    // All four pieces are used up, so the hook now answers with empty strings. Unlike the TCP read
    // above, running out of time here returns an empty string and does not throw.
    EXPECT_EQ(d.LeString(200, 5, ""), "");       // a host that answers nothing: bounded, no spin
    // The count includes the four calls that delivered pieces, which leaves at most 35 for the 200
    // ms wait; a loop without pauses would far exceed that.
    EXPECT_LT(pedidos, 40);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(190));
    d.Desativar();
    EXPECT_EQ(fechada, "DLL:EPSON");
}

TEST(HookPort, LimparEndsOnADeviceThatKeepsSending) {
    TDAZaDevice d;
    // The hook never returns an empty string, so a Limpar that reads until nothing is left would
    // not end. It has to stop by elapsed time, within the 3.5 seconds checked below.
    d.HookLeString = [&](int, int, std::string& r) { r = std::string(512, 'w'); };  // a listen-mode scale
    d.SetPorta("DLL");
    d.Ativar();
    auto t0 = std::chrono::steady_clock::now();
    d.Limpar();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3500));
}

}  // namespace
}  // namespace vantre
