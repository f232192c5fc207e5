// The E1 service set: one JSON document per job, through command files answered by a fake service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "devices/DAZaPosE1.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/tests/PosPrinterTestSupport.h"
#include "support/TcpPeer.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

namespace fs = std::filesystem;

// A stand-in of the service: takes every command file from the input folder and answers it in the
// output folder with `resposta`. Bounded to the life of the test.
class ServicoE1 {
public:
    // The folders are made before the thread starts, so Run can list them at once. The thread is
    // started in the body and not in the initialiser list, because stop_, the mutex and the lists
    // are declared partly after thread_ and must exist before Run touches them.
    ServicoE1(std::string in, std::string out, std::string resposta)
        : in_(std::move(in)), out_(std::move(out)), resposta_(std::move(resposta)) {
        fs::create_directories(in_);
        fs::create_directories(out_);
        thread_ = std::thread([this] { Run(); });
    }
    // Raises the flag and waits for Run to finish its pass, including its 20 ms sleep. Without the
    // join, destroying a joinable std::thread would end the process.
    ~ServicoE1() {
        stop_ = true;
        thread_.join();
    }
    // Returns a copy made under the lock, since Run may be appending at the same moment.
    std::vector<std::string> Comandos() {
        std::lock_guard<std::mutex> l(m_);
        return comandos_;
    }
    std::vector<std::string> Nomes() {
        std::lock_guard<std::mutex> l(m_);
        return nomes_;
    }

private:
    void Run() {
        // A second way out of the loop: the thread ends after 20 seconds even if the flag is not
        // raised.
        auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop_ && std::chrono::steady_clock::now() < fim) {
            for (const auto& e : fs::directory_iterator(in_)) {
                std::string nome = e.path().filename().string();
                std::string json = test::LerArquivo(e.path().string());
                // Removed before the answer is written, so that the next pass does not take the
                // same command again.
                fs::remove(e.path());
                {
                    // Recorded before answering: a client that has seen its answer will find its
                    // command in both lists. The lock ends before the file is written.
                    std::lock_guard<std::mutex> l(m_);
                    comandos_.push_back(json);
                    nomes_.push_back(nome);
                }
                // The first ten characters tie the answer to its command: "Comando001.txt" gives
                // "Comando001_resp.txt". The stream is a temporary, so the file is closed at the
                // end of this statement.
                std::ofstream(out_ + "/" + nome.substr(0, 10) + "_resp.txt") << resposta_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::string in_, out_, resposta_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<std::string> comandos_, nomes_;
};

TEST(PosE1, TicketBecomesOneDocumentPerCopy) {
    test::TempFolder tmp;
    // An answer left by an earlier run under the first number must not be taken for this job's.
    tmp.Write("E1/pathOUT/Comando001_velho.txt", "{\"StatusImpressora\":-1}");
    // Declared after the temporary folder and therefore destroyed before it, so the thread has
    // stopped by then.
    ServicoE1 servico(tmp.File("E1/pathIN"), tmp.File("E1/pathOUT"), "{\"StatusImpressora\":7}");
    TDAZaPosPrinter pp;
    TDAZaPosPrinterElginE1Service e1(&pp);
    e1.Modelo = prnI9;
    pp.SetModeloExterno(&e1);
    EXPECT_EQ(pp.Porta(), "NULL");
    // The centring below depends on this width: "OLÁ" has 3 characters, which leaves 8 of the 11
    // columns, 4 spaces on each side.
    pp.ColunasFonteNormal = 11;
    pp.LinhasEntreCupons = 3;
    pp.Ativar();
    // The last argument asks for two copies, hence the two numbered command files with equal
    // content.
    pp.Imprimir("<ce><n>OLÁ</n></ce></corte_total>", false, true, true, 2);
    // ASSERT and not EXPECT, as the lines below index the first two entries.
    ASSERT_EQ(servico.Nomes(), (std::vector<std::string>{"Comando001.txt", "Comando002.txt"}));
    EXPECT_EQ(servico.Comandos()[0], servico.Comandos()[1]);
    // Each command reached the service whole (written beside its folder, then moved in), and
    // nothing of the writing is left behind.
    for (const auto& e : fs::directory_iterator(tmp.File("E1")))
        EXPECT_TRUE(e.is_directory()) << e.path();
    // The bold tag leaves no mark on the text command, whose style stays 0. The cut tag yields two
    // commands: a feed of the 3 lines set above, then the cut.
    EXPECT_EQ(servico.Comandos()[0],
              "{\"Modulo\":\"Impressor\",\"Comando\":["
              "{\"Funcao\":\"AbreConexaoImpressora\",\"Parametros\":[{\"tipo\":1,\"modelo\":\"i9\",\"conexao\":\"USB\","
              "\"parametro\":0}]},"
              "{\"Funcao\":\"ImpressaoTexto\",\"Parametros\":[{\"dados\":\"    OLÁ    \",\"posicao\":0,\"stilo\":0,"
              "\"tamanho\":0}]},"
              "{\"Funcao\":\"AvancaPapel\",\"Parametros\":[{\"linhas\":3}]},"
              "{\"Funcao\":\"Corte\",\"Parametros\":[{\"avanco\":0}]},"
              "{\"Funcao\":\"FechaConexaoImpressora\"}]}");
    EXPECT_EQ(e1.REspostaE1, "{\"StatusImpressora\":7}");

    // Status: 7 is "no paper"; the drawer query of the i9 answers 7 too (bits 0, 1, 2).
    EXPECT_EQ(StatusNames(pp.LerStatusImpressora(1)), "stPoucoPapel, stSemPapel, stGavetaAberta, stTampaAberta, ");
    pp.Desativar();

    TE1Json lido;
    // Reads the generated text back. A parsed number comes out as a double, and std::get with
    // another type would throw.
    lido.SetJSON(servico.Comandos()[0]);
    ASSERT_EQ(lido.Comandos.size(), 5u);
    EXPECT_EQ(std::get<double>(lido.Comandos[2].Parametros[0].second), 3.0);
}

TEST(PosE1, BlocksAndMissingAnswer) {
    test::TempFolder tmp;
    TDAZaPosPrinter pp;
    TDAZaPosPrinterElginE1Service e1(&pp);
    // Nobody answers in this test, so the wait is kept to 300 ms.
    e1.TempoRespostaMs = 300;
    pp.SetModeloExterno(&e1);
    pp.ConfigQRCode.SetLarguraModulo(16);
    std::string doc;
    // Starts the document with one command of its own, which is why the four tags below bring the
    // count to five and the first drawer sits at index 1.
    e1.AntesDecodificar(doc);
    std::string r;
    // The drawer number is sent counting from zero: "2" becomes 1, while "0" stays 0 and does not
    // turn into -1.
    e1.TraduzirTagBloco("<abre_gaveta>", "2", r);
    e1.TraduzirTagBloco("<abre_gaveta>", "0", r);
    e1.TraduzirTagBloco("<qrcode>", "X", r);
    e1.TraduzirTagBloco("<ean13>", "123", r);
    const auto& c = e1.E1JSon.Comandos;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(std::get<int64_t>(c[1].Parametros[0].second), 1);
    EXPECT_EQ(std::get<int64_t>(c[2].Parametros[0].second), 0);
    // The module width of 16 set above is limited to 6 for this command.
    EXPECT_EQ(std::get<int64_t>(c[3].Parametros[1].second), 6);  // tamanho
    EXPECT_EQ(std::get<int64_t>(c[3].Parametros[2].second), 1);  // nivelCorrecao
    // Short EAN-13 data is filled with zeros on the left up to 12 digits, so "123" gets nine of
    // them.
    EXPECT_EQ(std::get<std::string>(c[4].Parametros[1].second), "000000000123");
    pp.Ativar();
    try {
        pp.Imprimir("x");
        FAIL();
    } catch (const EDAZaPosPrinterElginE1Service& e) {
        EXPECT_EQ(e.Message(), "TimeOut");
    }
}

TEST(PosE1, TcpServiceOnPort) {
    test::TcpPeer peer;
    // The answer is keyed on the closing bytes of a document, whose last command closes the
    // printer connection.
    peer.Answer("\"FechaConexaoImpressora\"}]}", "{\"StatusImpressora\":6}");
    TDAZaPosPrinter pp;
    TDAZaPosPrinterElginE1Service e1(&pp);
    e1.IPePortaE1 = "127.0.0.1:" + std::to_string(peer.Port());
    pp.SetModeloExterno(&e1);
    // Status 6 reports low paper alone, where the 7 of the first test also reported that paper had
    // run out.
    EXPECT_EQ(StatusNames(pp.LerStatusImpressora(1)), "stPoucoPapel, ");
}

}  // namespace
}  // namespace vantre
