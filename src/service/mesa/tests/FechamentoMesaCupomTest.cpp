// The table closing's receipt on the receipt printer (48 and 42 columns): the table's name, the
// service charge with the cover's caption, the persons, the advance payment among the payment
// lines, and equal lines without options grouped into one row when the workstation asks for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FechamentoMesaTeste.h"
#include "support/CupsTestServer.h"
#include "support/Golden.h"
#include "service/mesa/CupomMesa.h"

namespace vantre::test {
namespace {

// Prints receipts of tables that were really closed and checks the text that reaches the printer.
// Each test seeds a sale, pays it on a TelaMesaTeste and closes it with TEncerraVendaMesa before
// calling ImprimeCupomMesa with the same screen's data. One test compares the printer's text with
// golden files; the other extracts the text from the PDF that arrives at a CUPS test queue.
class FechamentoMesaCupom : public FechamentoMesaTeste {
protected:
    static std::string GoldenMesa(const std::string& nome, const std::string& atual) {
        return ::vantre::test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
    }
    // The search resumes one character after each hit, so overlapping matches count too: "aa" in
    // "aaa" gives 2.
    static int Ocorrencias(const std::string& texto, const std::string& parte) {
        int n = 0;
        for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
        return n;
    }
};

TEST_F(FechamentoMesaCupom, TheReceiptOfAClosedTable) {
    Chave("TAXAADICIONAL", true);
    Numero("EDTXMESA", 10);
    Chave("CKCOUVERTMESA", true);
    Numero("EDVALORCOUVERTMASC", 10);
    GravaTextoXML("EDMENSAGEMCOUVERTMESA", "Couvert artistico", ArquivoConfiguracao());
    GravaTextoXML("EDMENSAGEMTXSERVICO", "TAXA DE SERVICO OPCIONAL", ArquivoConfiguracao());
    struct Caso {
        const char* golden;
        int colunas;
        bool agrupa;
    };
    // The ungrouped case has no golden file; only its count of item names is checked.
    const Caso casos[] = {
        {"cupom_mesa_48.txt", 48, true},
        {"cupom_mesa_42.txt", 42, true},
        {nullptr, 48, false},
    };
    int mesa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colunas);
        Chave("CKAGRUPARITENSIGUAISIMPRESSAOMESA", c.agrupa);
        // The equal X-BURGUER lines are split by a drink, so grouping must also join lines that
        // are not adjacent. The items come to 3 x 20.00 + 2 x 6.00 = 72.00.
        const int venda = Conta("M", ++mesa, 8, {{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kXBurguer, 1, 20.00},
                                                  {kXBurguer, 1, 20.00}});
        // A fixed opening time keeps the golden text the same on every run. It is set before Abre,
        // together with the persons and the cover, so that the screen reads them.
        Sql("update venda set ven_004 = '2026-12-15 19:02:00', nro_pessoas = 2, nro_couvert_m = 1 where ven_001 = " +
            std::to_string(venda));
        Antecipado(venda, kDinheiro, 30.00);
        TelaMesaTeste tela;
        ASSERT_TRUE(tela.Abre(venda));
        // 72.00 + 7.20 of service + 10.00 of cover = 89.20; less the 30.00 in advance, 59.20 is
        // due and the change is 40.80.
        tela.Paga(kDinheiro, 100.00);
        ASSERT_TRUE(TEncerraVendaMesa(tela).Executa()) << dialogs.LastMessage();
        ImpressoraTexto(c.colunas);
        // Emptied after the closing and just before printing, so that the name counts below see
        // this receipt alone.
        pasta.Write("caixa.prn", "");
        ImprimeCupomMesa(tela.d, tela.m, 1);
        const std::string texto = TextoImpressora();
        if (c.golden) {
            EXPECT_EQ(texto, GoldenMesa(c.golden, texto)) << c.golden;
            EXPECT_EQ(Ocorrencias(texto, "X-BURGUER"), 1);
        } else {
            EXPECT_EQ(Ocorrencias(texto, "X-BURGUER"), 3);
        }
    }
}

TEST_F(FechamentoMesaCupom, TheReceiptAsAReportOnTheCashPrintersQueue) {
    // The template of the program folder's Relatorios.
    const auto origem = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                        "sales" / "Relatorios" / "RepFechaMesa.fr3";
    std::ifstream f(origem, std::ios::binary);
    std::stringstream modelo;
    modelo << f.rdbuf();
    pasta.Write("Relatorios/RepFechaMesa.fr3", modelo.str());
    Chave("TAXAADICIONAL", true);
    Numero("EDTXMESA", 10);
    Chave("CKCOUVERTMESA", true);
    Numero("EDVALORCOUVERTMASC", 10);
    const int venda = Conta("M", 4, 8, {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}});
    Sql("update venda set ven_004 = '2026-12-15 19:02:00', nro_pessoas = 2, nro_couvert_m = 1 where ven_001 = " +
        std::to_string(venda));
    Antecipado(venda, kDinheiro, 10.00);
    TelaMesaTeste tela;
    ASSERT_TRUE(tela.Abre(venda));
    // 60.60 less the 10.00 in advance leaves 50.60, so 60.00 in cash gives the 9.40 of change
    // expected below.
    tela.Paga(kDinheiro, 60.00);
    ASSERT_TRUE(TEncerraVendaMesa(tela).Executa()) << dialogs.LastMessage();
    CupsTestServer& cups = CupsTestServer::Instance();
    tela.m.impressora_modo_pos = false;
    tela.m.sCamImpCaixa = cups.Queue();
    // The server is a shared instance whose output may already hold other documents; this size
    // marks where the new one starts.
    const size_t antes = cups.Output().size();
    ImprimeCupomMesa(tela.d, tela.m, 1);
    const std::string saida = cups.WaitDocument(antes);
    // Searching from the mark keeps an earlier document's trailer from matching. The 5 added below
    // is the length of "%%EOF", so the saved slice includes it.
    const size_t fim = saida.find("%%EOF", antes);
    ASSERT_NE(fim, std::string::npos) << dialogs.LastMessage();
    pasta.Write("cupom.pdf", saida.substr(antes, fim + 5 - antes));
    // The service line expected below is 14,60 because it carries the cover as well: 4.60 + 10.00.
    // The cover's own line repeats its 10,00.
    const std::string texto = PdfText(pasta.File("cupom.pdf"));
    // 46.00 + 4.60 of service + 10.00 of cover = 60.60; 10.00 in advance, (60.60 - 10.00) / 2 each.
    for (const char* parte : {"MESA 4", "Abertura: 15/12/2026 19:02", "Taxa de Serviço (+): 14,60", "Couvert (+): 10,00",
                              "Total: 60,60", "Qtde. de Pessoas: 2", "Total por pessoa: 25,30",
                              "DINHEIRO (ANTECIPADO) 10,00", "Dinheiro 60,00", "Troco 9,40"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    EXPECT_EQ(texto.find("Vendedor:"), std::string::npos);
}

}  // namespace
}  // namespace vantre::test
