// Production runs on the real database: the tickets per sale and role, what gets marked and what
// keeps waiting when a printer fails, two workstations at once, the run's own thread with its
// message boxes on the screen's thread, and the mobile pre-bills.

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <thread>

#include "BalcaoTeste.h"
#include "base/Text.h"
#include "shell/printing/ImpressaoProducao.h"
#include "shell/printing/PortaImpressora.h"
#include "support/CupsTestServer.h"
#include "support/PtyPeer.h"
#include "support/TcpPeer.h"

namespace vantre::test {
namespace {

// Gives each production role its own printer file and offers short helpers to open a sale, queue a
// line and read its marks back. The tests then start runs and compare the files with the marks in
// the database.
class ImpressaoProducaoTest : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        // Materials 20 and 21 are added for roles 4 and 5, the two that the counter's own data is
        // not relied on to cover.
        Sql("delete from usuarios where usu_001 = 9;"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (7, 1, 'MESA 07', 7);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021)"
            " values (20, 1, 'CAFE EXPRESSO', 20, 5, 2, 1, 1, 4), (21, 1, 'DRINK DA CASA', 21, 25, 2, 1, 1, 5)");
        cfg = ArquivoConfiguracao();
        GravaLogicoXML("CKIMPRIMEPEDIDOSCOZINHA", true, cfg);
        // Text mode is chosen for three roles only; SALAO and AMBIENTE are left without the
        // setting because they print as text regardless.
        for (const char* papel : {"BALCAO", "COZINHA", "BAR"}) GravaNumeroXML(std::string("CXMODOIMP") + papel, 1, cfg);
        for (const char* papel : {"BALCAO", "COZINHA", "BAR", "SALAO", "AMBIENTE"}) {
            GravaTextoXML(std::string("CAMIMP") + papel, std::string("FILA_") + papel, cfg);
            Papel(papel, pasta.File(LowerCase(papel) + ".prn"));
        }
        // Set on the class, not on an instance, so it also reaches the printers that Run() creates
        // for itself.
        TDAZaPosPrinter::SetPausaMs(0);
    }

    // The role's receipt printer: Epson commands into `porta`, 32 columns.
    void Papel(const std::string& papel, const std::string& porta) {
        const std::string arq = ArquivoConfigImpressoraPOS(papel);
        // Called again in the middle of a test, this points the role to another port or brings
        // back a settings file that was removed.
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", porta, arq);
        GravaNumeroXML("COLUNAS", 32, arq);
        GravaNumeroXML("PAGINADECODIGO", int(pc850), arq);
        GravaLogicoXML("TRADUZIRTAGS", true, arq);
    }
    std::string Saida(const std::string& papel) {
        const std::string f = LowerCase(papel) + ".prn";
        return pasta.Exists(f) ? pasta.Read(f) : std::string();
    }
    // The search moves on by one character, so overlapping matches count too: "aa" is found twice
    // in "aaa".
    static int Vezes(const std::string& s, const std::string& parte) {
        int n = 0;
        for (size_t p = s.find(parte); p != std::string::npos; p = s.find(parte, p + 1)) ++n;
        return n;
    }

    // An open sale of company `emp` (a table without a table row unless `mesa` is given).
    int Venda(int emp = 1, const std::string& tipo = "M", const std::string& nome = "", int mesa = 0) {
        // Numbers are counted per company and start again at 1 once its sales are deleted; the
        // printed sale number is 300 more, so sale 1 is 301.
        const int id = Inteiro("select coalesce(max(ven_001), 0) + 1 from venda where emp_001 = " + std::to_string(emp));
        // A `mesa` of 0 is stored as null by nullif, which gives a sale without a table row.
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_025, ven_027, ven_023)"
                             " values (:id, :emp, :nro, :tipo, 8, nullif(:mesa, 0), :nome, 'N')",
                             VariantArray{id, emp, 300 + id, tipo, mesa, nome});
        return id;
    }
    // A line waiting for production (ite_011 'S') on `papel`.
    void Linha(int venda, int item, int mat, double qtd, int papel, int emp = 1, const char* espera = "S") {
        // `qtd` is bound twice, as the quantity sold and as the quantity still to print, so a new
        // line has its full quantity waiting.
        ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005,"
                             " sit_001, ite_011, ite_008, quantidade_impressao, ite_013) values (:emp, :v, :i, :m, :q,"
                             " 10, 10, 4, :espera, 'N', :q2, :p)",
                             VariantArray{emp, venda, item, mat, qtd, std::string(espera), qtd, papel});
    }
    // Packs the state of a line into one string: "SN|1" is a line still waiting with quantity 1,
    // "NS|0" one that was printed with nothing left. trim_scale removes trailing zeros, so the
    // column's scale does not matter in the comparison.
    std::string Marcas(int venda, int item, int emp = 1) {
        return Texto("select ite_011 || ite_008 || '|' || trim_scale(quantidade_impressao)::text from vendaitem"
                     " where emp_001 = " + std::to_string(emp) + " and ven_001 = " + std::to_string(venda) +
                     " and ite_001 = " + std::to_string(item));
    }

    // One run on a connection and printer of its own, as the run's thread has them.
    int Run() {
        // The connection and the printer are declared before the run that uses them, so they are
        // destroyed after it. The result is the number of tickets printed, not of lines.
        TConexao c;
        ConectaTeste(c);
        TDAZaPosPrinter p;
        TImpressaoProducao run(c, p);
        run.ImprimePedidoProducao(1);
        return run.Impressos();
    }

    std::string cfg;
};

// One sale with a line for role 2 and one for role 3 gives two tickets, and neither may carry the
// other's line.
TEST_F(ImpressaoProducaoTest, CozinhaEBarRecebemCadaUmSeuTicket) {
    const int v = Venda(1, "M", "aniversário", 7);
    Linha(v, 1, kXBurguer, 2, 2);
    Linha(v, 2, kRefri, 1, 3);
    EXPECT_EQ(Run(), 2);
    const std::string cozinha = Saida("COZINHA"), bar = Saida("BAR");
    EXPECT_EQ(Vezes(cozinha, "X-BURGUER"), 1);
    EXPECT_EQ(Vezes(cozinha, "REFRIGERANTE"), 0);
    EXPECT_EQ(Vezes(bar, "REFRIGERANTE"), 1);
    EXPECT_EQ(Vezes(bar, "X-BURGUER"), 0);
    // The name was stored in lower case, so this checks the upper-casing of accented letters and
    // the printer's code page together. The escape ends before "R", which is not a hexadecimal
    // digit.
    EXPECT_NE(cozinha.find("MESA 07 NOME : ANIVERS\xB5RIO"), std::string::npos);  // "Á" in CP850
    EXPECT_EQ(Marcas(v, 1), "NS|0");
    EXPECT_EQ(Marcas(v, 2), "NS|0");
    EXPECT_TRUE(dialogs.Messages().empty());
    // Nothing waits any more: the next run prints nothing.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Vezes(Saida("COZINHA"), "X-BURGUER"), 1);
}

// With replication the kitchen's ticket also carries the bar's line, while the bar still prints
// its own ticket. The line is therefore on paper twice and yet marked once.
TEST_F(ImpressaoProducaoTest, ComReplicacaoOPrimeiroTicketLevaAsDuasFuncoes) {
    GravaLogicoXML("CKREPLICAIMPRESSAOCOZINHA", true, cfg);
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    Linha(v, 2, kRefri, 1, 3);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Vezes(Saida("COZINHA"), "X-BURGUER"), 1);
    EXPECT_EQ(Vezes(Saida("COZINHA"), "REFRIGERANTE"), 1);
    EXPECT_EQ(Vezes(Saida("BAR"), "REFRIGERANTE"), 1);
    EXPECT_EQ(Vezes(Saida("BAR"), "X-BURGUER"), 0);
    EXPECT_EQ(Marcas(v, 2), "NS|0");
}

TEST_F(ImpressaoProducaoTest, SalaoEAmbienteSempreEmTextoEViasPorTicket) {
    // Mode 0 for the other three roles must not affect roles 4 and 5. Copies below one count as
    // one, so 0 and -2 both print a single ticket.
    for (const char* papel : {"BALCAO", "COZINHA", "BAR"}) GravaNumeroXML(std::string("CXMODOIMP") + papel, 0, cfg);
    const struct {
        int vias;
        int esperado;
    } casos[] = {{0, 1}, {1, 1}, {3, 3}, {-2, 1}};
    for (const auto& c : casos) {
        GravaNumeroXML("edQtdeViasProducao", c.vias, cfg);
        const int v = Venda();
        Linha(v, 1, 20, 1, 4);
        Linha(v, 2, 21, 1, 5);
        Run();  // a file port holds the last job only
        EXPECT_EQ(Vezes(Saida("SALAO"), "CAFE EXPRESSO"), c.esperado) << c.vias;
        EXPECT_EQ(Vezes(Saida("AMBIENTE"), "DRINK DA CASA"), c.esperado) << c.vias;
        EXPECT_EQ(Marcas(v, 1), "NS|0");
        EXPECT_EQ(Marcas(v, 2), "NS|0");
        // Clears the lines before the sales they belong to, so the next number of copies is
        // counted on a new sale alone.
        Sql("delete from vendaitem; delete from venda");
    }
}

// The ticket takes its quantity from quantidade_impressao, not from the quantity sold: with 4 sold
// and 2.5 pending it has to say 2,5.
TEST_F(ImpressaoProducaoTest, LinhaQueCresceuImprimeSoOQueFaltaImprimir) {
    const int v = Venda();
    Linha(v, 1, kXBurguer, 2, 2);
    Run();
    // Two more launched on the same line: only those print.
    Sql("update vendaitem set ite_002 = 4, quantidade_impressao = 2.5, ite_011 = 'S', ite_008 = 'N' where ven_001 = " +
        std::to_string(v));
    Run();
    const std::string segundo = Saida("COZINHA");
    // "2,5" and four spaces fill the seven characters of the quantity column, so this also pins
    // where the name begins.
    EXPECT_NE(segundo.find("2,5    X-BURGUER"), std::string::npos) << segundo;
    EXPECT_EQ(Marcas(v, 1), "NS|0");
}

// A role whose printer cannot be prepared must not stop the others: the bar's ticket prints, and
// the kitchen's line keeps its marks and its quantity.
TEST_F(ImpressaoProducaoTest, ImpressoraQueNaoPodeSerPreparadaDeixaOsItensEsperando) {
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    Linha(v, 2, kRefri, 1, 3);
    std::filesystem::remove(ArquivoConfigImpressoraPOS("COZINHA"));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "Erro ao iniciar a impressora! Detalhes:\r\nConfiguração do modo ESC/POS da impressora COZINHA não "
                  "encontrada!"});
    EXPECT_EQ(Marcas(v, 1), "SN|1");
    EXPECT_EQ(Marcas(v, 2), "NS|0");
    // The role's file is back: the waiting line prints at the next tick.
    Papel("COZINHA", pasta.File("cozinha.prn"));
    // One ticket and not two, because the bar's line was marked by the first run.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Vezes(Saida("COZINHA"), "X-BURGUER"), 1);
    EXPECT_EQ(Marcas(v, 1), "NS|0");
}

// In report mode the ticket needs a template, and this test puts none in place. The failure is
// reported with the role's queue name, and the line goes on waiting.
TEST_F(ImpressaoProducaoTest, ModoRelatorioSemModeloDeixaOsItensEsperando) {
    GravaNumeroXML("CXMODOIMPCOZINHA", 0, cfg);
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage().rfind("Não foi possível imprimir os pedidos na impressora FILA_COZINHA\r\n"
                                          "Detalhes do erro: ",
                                          0),
              0u)
        << dialogs.LastMessage();
    EXPECT_EQ(Marcas(v, 1), "SN|1");
}

// The same mode with its template in place, printed through a test print server and read back as
// text from the resulting PDF.
TEST_F(ImpressaoProducaoTest, ModoRelatorioImprimeNaFilaDaFuncao) {
    CupsTestServer& cups = CupsTestServer::Instance();
    GravaNumeroXML("CXMODOIMPCOZINHA", 0, cfg);
    GravaTextoXML("CAMIMPCOZINHA", cups.Queue(), cfg);
    GravaLogicoXML("CKIMPRIMIRINGREDIENTESCOZINHAMESA", true, cfg);
    // The template is taken from the source tree, one folder above the tests, and copied to where
    // the run looks for it.
    const auto modelo = std::filesystem::path(__FILE__).parent_path().parent_path() / "Relatorios" / "repImpressaoCozinha.fr3";
    std::filesystem::create_directories(pasta.File("Relatorios"));
    std::filesystem::copy_file(modelo, pasta.File("Relatorios/repImpressaoCozinha.fr3"));
    Sql("insert into composicao (id_composicao, id_empresa, descricao, id_unidade) values (1, 1, 'PAO BRIOCHE', 1);"
        "insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values (1, 1, 1, 1);"
        "update clientes set cep_004 = 'RUA DAS PALMEIRAS 45' where cli_001 = 2");
    const int v = Venda(1, "M", "varanda", 7);
    Sql("update venda set cli_001 = 2 where ven_001 = " + std::to_string(v));
    Linha(v, 1, kXBurguer, 2, 2);
    Sql("update vendaitem set ite_006 = 'SEM CEBOLA' where ven_001 = " + std::to_string(v));
    // The server is one shared instance whose output accumulates; the size taken here marks where
    // this ticket's document begins.
    const size_t antes = cups.Output().size();
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    const std::string saida = cups.WaitDocument(antes);
    ASSERT_GT(saida.size(), antes);
    pasta.Write("ticket.pdf", saida.substr(antes));
    const std::string texto = PdfText(pasta.File("ticket.pdf"));
    for (const char* esperado : {"MESA 07 NOME : VARANDA", "EMISSÃO: 15/12/2026 19:30", "X-BURGUER", "2,",
                                 "OBS.: SEM CEBOLA", "INGREDIENTES: 1,000 UN PAO BRIOCHE", "CLIENTE: MARIA DA SILVA"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_EQ(Marcas(v, 1), "NS|0");
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_008 = 'N'"), 0);
    // The rows that link materials to ingredients go first, then the ingredients they point to.
    Sql("delete from materiais_composicao; delete from composicao");
}

// A refused connection leaves the line waiting, and the next run prints it once something listens
// on the port again.
TEST_F(ImpressaoProducaoTest, ImpressoraTcpFechadaImprimeQuandoVolta) {
    int porta = 0;
    {
        // Opening and closing a peer yields a port number that was free a moment ago and on which
        // nobody listens now. The same number is reused below, so the role's settings need no
        // change.
        TcpPeer fechada;
        porta = fechada.Port();
    }
    Papel("COZINHA", "TCP:127.0.0.1:" + std::to_string(porta));
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Marcas(v, 1), "SN|1");

    TcpPeer impressora(porta);
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(impressora.WaitFor(100).find("X-BURGUER"), std::string::npos);
    EXPECT_EQ(Marcas(v, 1), "NS|0");
}

// The same rule for a serial port: a missing device gives one message and leaves the marks alone.
// A pseudo-terminal then takes the place of the printer that came back.
TEST_F(ImpressaoProducaoTest, ImpressoraSerialDesligadaDeixaOsItensEsperando) {
    Papel("BAR", "/dev/ttyUSB97");  // a serial printer that is not there
    const int v = Venda();
    Linha(v, 1, kRefri, 1, 3);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Marcas(v, 1), "SN|1");

    PtyPeer volta;
    volta.Expect("REFRIGERANTE");  // the peer drains in the background: wait until the ticket came
    volta.Start();
    Papel("BAR", volta.Path());
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(volta.Finish(3000)) << volta.Failure();
    EXPECT_NE(volta.Received().find("REFRIGERANTE"), std::string::npos);
}

// Marking has to cover the lines that were read for the ticket, not whatever waits on the sale and
// role when printing ends; otherwise the late line would be marked without having been printed.
TEST_F(ImpressaoProducaoTest, LinhaLancadaEntreALeituraEAMarcaImprimeNaProximaVez) {
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    // While the ticket prints another workstation launches a line on the same sale and role.
    TConexao outra;
    ConectaTeste(outra);
    TConexao c;
    ConectaTeste(c);
    TDAZaPosPrinter p;
    // The hook runs when data is sent to the device, which is after the lines were read and before
    // they are marked. Leaving `tratado` false lets the printer write as usual, and the count
    // keeps a second send from inserting the line again.
    p.OnEnviarStringDevice = [&](const std::string&, bool& tratado) {
        tratado = false;
        if (Inteiro("select count(*) from vendaitem where ite_001 = 2") == 0)
            outra.Executa("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, sit_001, ite_011,"
                          " ite_008, quantidade_impressao, ite_013) values (1, " +
                          std::to_string(v) + ", 2, 6, 1, 4, 'S', 'N', 1, 2)");
    };
    TImpressaoProducao run(c, p);
    run.ImprimePedidoProducao(1);
    EXPECT_EQ(Marcas(v, 1), "NS|0");
    EXPECT_EQ(Marcas(v, 2), "SN|1");
    EXPECT_EQ(Vezes(Saida("COZINHA"), "SUCO NATURAL"), 0);
    EXPECT_EQ(Run(), 1);  // a file port holds the last job only
    EXPECT_EQ(Vezes(Saida("COZINHA"), "SUCO NATURAL"), 1);
    EXPECT_EQ(Vezes(Saida("COZINHA"), "X-BURGUER"), 0);
}

// Six sales with two roles each make twelve tickets for two runs to share. How they are divided is
// left open; what must hold is that the two outputs together show each line once.
TEST_F(ImpressaoProducaoTest, DuasEstacoesImprimemCadaLinhaUmaVez) {
    for (int i = 0; i < 6; ++i) {
        const int v = Venda();
        Linha(v, 1, kXBurguer, 1, 2);
        Linha(v, 2, kRefri, 1, 3);
    }
    // Each workstation prints into what it keeps of its own.
    auto estacao = [&] {
        TConexao c;
        ConectaTeste(c);
        TDAZaPosPrinter p;
        std::string saida;
        p.OnEnviarStringDevice = [&](const std::string& s, bool& tratado) {
            saida += s;
            // Setting `tratado` keeps the bytes out of the role's file, which both stations would
            // otherwise write to. The short sleep stretches each ticket so that the two runs
            // really overlap.
            tratado = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        TImpressaoProducao run(c, p);
        run.ImprimePedidoProducao(1);
        return saida;
    };
    std::string a, b;
    // Each thread writes its own string, and the strings are read after both joins, so they need
    // no lock.
    std::thread t1([&] { a = estacao(); });
    std::thread t2([&] { b = estacao(); });
    t1.join();
    t2.join();
    EXPECT_EQ(Vezes(a + b, "X-BURGUER"), 6);
    EXPECT_EQ(Vezes(a + b, "REFRIGERANTE"), 6);
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_008 = 'N'"), 0);
}

// The other company has a material and a table with numbers that company 1 uses as well, so a
// query that left out the company would find the line and print it.
TEST_F(ImpressaoProducaoTest, LinhaDeOutraEmpresaNuncaImprime) {
    CriaEmpresa(2, "OUTRA CASA");
    Sql("insert into mesa (mes_001, emp_001, mes_002, mes_003) values (7, 2, 'MESA 07', 7);"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_021) values"
        " (1, 2, 'PASTEL DA OUTRA', 1, 5, 2)");
    const int v = Venda(2);
    Linha(v, 1, 1, 1, 2, 2);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Vezes(Saida("COZINHA"), "PASTEL"), 0);
    EXPECT_EQ(Marcas(v, 1, 2), "SN|1");
    Sql("delete from vendaitem where emp_001 = 2; delete from venda where emp_001 = 2;"
        " delete from materiais where emp_001 = 2; delete from mesa where emp_001 = 2");
}

// Covers the automatic run as a whole: a timer starts it, the work happens on its own thread, and
// messages and pre-bills come back to the thread that owns the screen.
TEST_F(ImpressaoProducaoTest, OTimerAcordaAThreadEAsMensagensVemNaTela) {
    std::filesystem::remove(ArquivoConfigImpressoraPOS("COZINHA"));
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    Linha(v, 2, kRefri, 1, 3);
    std::vector<int> prefechamentos;
    // The flag is still set while the handler runs and is cleared after it returns, so a pre-bill
    // that fails can be tried again. The handler captures local variables by reference and is
    // therefore removed before the test ends.
    DefinePrefechamentoMobile([&](int id) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_TRUE(Texto("select imprimir_prefechamento_mobile::text from venda where ven_001 = " +
                          std::to_string(id)) == "true");
        prefechamentos.push_back(id);
    });
    const int pre = Venda();
    Sql("update venda set sit_001 = 21, imprimir_prefechamento_mobile = true where ven_001 = " + std::to_string(pre));
    QTimer timer;
    timer.setInterval(4000);
    ProjetoAtual().iEmp = 1;
    {
        // While this object exists ExecutaImpressaoProducao() has something to start; after the
        // block it returns false.
        TImpressaoProducaoAutomatica automatica(&timer, conexao);
        // Switched off: nothing at all, the pre-bill included.
        GravaLogicoXML("CKIMPRIMEPEDIDOSCOZINHA", false, cfg);
        // Holds in both acceptable cases: the call starts nothing, or it starts a run that is
        // already idle again.
        EXPECT_FALSE(ExecutaImpressaoProducao() && automatica.Ocupada());
        ASSERT_TRUE(automatica.AguardaOciosa(5000));
        EXPECT_TRUE(prefechamentos.empty());
        EXPECT_EQ(Marcas(v, 2), "SN|1");

        GravaLogicoXML("CKIMPRIMEPEDIDOSCOZINHA", true, cfg);
        timer.start();
        EXPECT_TRUE(ExecutaImpressaoProducao());
        // With the timer stopped during the run, a slow printer cannot make the ticks pile up; it
        // is active again once the run is idle.
        EXPECT_FALSE(timer.isActive());  // off while the run works
        ASSERT_TRUE(automatica.AguardaOciosa(10000));
        EXPECT_TRUE(timer.isActive());
        // The single message is the kitchen's, whose settings file was removed at the start; the
        // bar's line still prints.
        EXPECT_EQ(dialogs.Messages().size(), 1u);  // shown on this thread, waited for
        EXPECT_EQ(Marcas(v, 1), "SN|1");
        EXPECT_EQ(Marcas(v, 2), "NS|0");
        EXPECT_EQ(prefechamentos, std::vector<int>{pre});
        EXPECT_EQ(Texto("select imprimir_prefechamento_mobile::text from venda where ven_001 = " + std::to_string(pre)),
                  "false");
    }
    EXPECT_FALSE(ExecutaImpressaoProducao());
    DefinePrefechamentoMobile(nullptr);
}

// Each pre-bill has its own flag, cleared on its own success: the failure of one sale reaches the
// caller without undoing the other.
TEST_F(ImpressaoProducaoTest, PrefechamentoQueFalhaFicaMarcado) {
    const int a = Venda(), b = Venda();
    Sql("update venda set sit_001 = 21, imprimir_prefechamento_mobile = true");
    DefinePrefechamentoMobile([&](int id) {
        if (id == b) throw Exception("sem papel");
    });
    EXPECT_THROW(ImprimePrefechamentoMobile(1), Exception);
    EXPECT_EQ(Texto("select imprimir_prefechamento_mobile::text from venda where ven_001 = " + std::to_string(a)),
              "false");
    EXPECT_EQ(Texto("select imprimir_prefechamento_mobile::text from venda where ven_001 = " + std::to_string(b)),
              "true");
    DefinePrefechamentoMobile(nullptr);
    // Without the pre-bill printer the flags stay.
    Sql("update venda set imprimir_prefechamento_mobile = true");
    // Without a handler the call returns quietly and both flags remain for a later attempt.
    ImprimePrefechamentoMobile(1);
    EXPECT_EQ(Inteiro("select count(*) from venda where imprimir_prefechamento_mobile"), 2);
}

// The lock is held per port, so a production run on another thread has to wait for the coupon that
// is using the same printer.
TEST_F(ImpressaoProducaoTest, ACozinhaEsperaOCupomNaMesmaPorta) {
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    std::atomic<bool> terminou{false};
    // The thread is declared outside the block and joined after it. Joining inside would wait for
    // ever, since the run cannot finish before `cupom` releases the port.
    std::thread run;
    {
        // The port is given exactly as SetUp wrote it for the kitchen; the run has to arrive at
        // the same one to be held back.
        TTravaPortaImpressora cupom(pasta.File("cozinha.prn"));
        run = std::thread([&] {
            Run();
            terminou = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(terminou);  // waits for the coupon's job
    }
    run.join();
    EXPECT_EQ(Vezes(Saida("COZINHA"), "X-BURGUER"), 1);
    // With a limit of 50 the second claim gives up and throws while the first is held. It is
    // checked inside the thread, because an exception leaving a thread's function would end the
    // process.
    EXPECT_THROW(
        {
            TTravaPortaImpressora a("TCP:1.2.3.4:9100");
            std::thread([] { EXPECT_THROW(TTravaPortaImpressora("TCP:1.2.3.4:9100", 50), EPosPrinterException); })
                .join();
            throw Exception("fim");
        },
        Exception);
}

TEST_F(ImpressaoProducaoTest, AEsperaOciosaEUmaSoConsultaIndexada) {
    // One question answers for both kinds of work: lines to print and pre-bills to print. It
    // starts with neither, then one line and one flagged sale turn both on.
    EsperaProducao e = AguardandoProducao(conexao, 1);
    EXPECT_FALSE(e.linhas);
    EXPECT_FALSE(e.prefechamentos);
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    Sql("update venda set sit_001 = 21, imprimir_prefechamento_mobile = true");
    e = AguardandoProducao(conexao, 1);
    EXPECT_TRUE(e.linhas);
    EXPECT_TRUE(e.prefechamentos);
    // The waiting line belongs to company 1, so company 2 sees nothing.
    EXPECT_FALSE(AguardandoProducao(conexao, 2).linhas);
    // Both halves come from their partial indexes, whatever the planner would do on tiny tables:
    // without sequential scans, and without the wider index of the sales in service, which on a
    // table this small costs the same and may be picked instead (dropped only inside the rollback).
    Sql("begin");
    Sql("set local enable_seqscan = off");
    Sql("drop index venda_em_servico_idx");
    // The query is written out here, so a change to the one behind AguardandoProducao does not
    // reach this check by itself; the two have to be kept in step.
    const PgResult r = conexao.Executa(
        "explain select exists (select 1 from vendaitem where emp_001 = 1 and ite_011 = 'S' and ite_008 = 'N'"
        " and sit_001 = 4 and ite_013 between 1 and 5)::int,"
        " exists (select 1 from venda where emp_001 = 1 and imprimir_prefechamento_mobile and sit_001 = 21)::int");
    std::string plano;
    for (int i = 0; i < PQntuples(r.get()); ++i) plano += std::string(PQgetvalue(r.get(), i, 0)) + "\n";
    // Ends the transaction before the checks, so the dropped index and the planner setting are
    // back whether they pass or not.
    Sql("rollback");
    EXPECT_NE(plano.find("vendaitem_producao_idx"), std::string::npos) << plano;
    EXPECT_NE(plano.find("venda_prefechamento_mobile_idx"), std::string::npos) << plano;
    EXPECT_EQ(Inteiro("select count(*) from pg_indexes where indexname = 'venda_prefechamento_mobile_idx'"), 1);
}

// The function lists the options by name, not by number: BACON has the number 2 and still comes
// before QUEIJO. With quantities it writes 2.5 with a point, and a line without options reads as
// empty.
TEST_F(ImpressaoProducaoTest, OpcoesDaLinhaEmUmTexto) {
    const int v = Venda();
    Linha(v, 1, kXBurguer, 1, 2);
    Linha(v, 2, kRefri, 1, 3);
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'QUEIJO', 2), (2, 1, 'BACON', 3);"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde) values (" +
        std::to_string(v) + ", 1, 1, 1, 1), (" + std::to_string(v) + ", 1, 1, 2, 2.5)");
    const std::string venda = std::to_string(v);
    EXPECT_EQ(Texto("select fn_string_opcionais(" + venda + ", 1, 1, false)"), "BACON, QUEIJO");
    EXPECT_EQ(Texto("select fn_string_opcionais(" + venda + ", 1, 1, true)"), "2.5 - BACON, 1 - QUEIJO");
    EXPECT_EQ(Texto("select fn_string_opcionais(" + venda + ", 2, 1, true)"), "");
    EXPECT_EQ(Texto("select fn_string_opcionais(" + venda + ", 1, 2, false)"), "");  // another company
    // On the ticket: the quantity with the decimal comma.
    const TicketProducao t = LeTicketProducao(conexao, 1, v, {2}, false);
    ASSERT_EQ(t.itens.size(), 1u);
    EXPECT_EQ(t.itens[0].observacoes, (std::vector<std::string>{"OPC.: 2,5 - BACON", "OPC.: 1 - QUEIJO"}));
    Sql("delete from vendaitemopcional");
}

// Needs no database: the ingredient switches and print modes are plain values in the structure.
TEST(ConfigProducaoTest, IngredientesPorTipoDeVenda) {
    ConfigProducao c;
    c.ingredientes_mesa = true;
    c.ingredientes_comanda = false;
    c.ingredientes_delivery = true;
    EXPECT_TRUE(c.Ingredientes("M"));
    EXPECT_FALSE(c.Ingredientes("C"));
    EXPECT_TRUE(c.Ingredientes("D"));
    EXPECT_FALSE(c.Ingredientes("B"));  // counter sales have no ingredient switch
    c.modo_cozinha = 2;
    // Mode 2 turns text off for role 2, while roles 4 and 5 answer true without looking at a mode
    // set here.
    EXPECT_FALSE(c.TextoMarcado(2));
    EXPECT_TRUE(c.TextoMarcado(4));
    EXPECT_TRUE(c.TextoMarcado(5));
    EXPECT_EQ(NomePapelProducao(3), "BAR");
    // A number that is not a production role gives an empty name, not an error.
    EXPECT_EQ(NomePapelProducao(0), "");
}

}  // namespace
}  // namespace vantre::test
