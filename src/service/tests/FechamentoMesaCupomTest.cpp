// The table closing's receipt on the receipt printer (48 and 42 columns): the table's name, the
// service charge with the cover's caption, the persons, the advance payment among the payment
// lines, and equal lines without options grouped into one row when the workstation asks for it.

#include <gtest/gtest.h>

#include <filesystem>

#include "FechamentoMesaTeste.h"
#include "support/Golden.h"
#include "service/CupomMesa.h"

namespace vantre::test {
namespace {

// Closes tables through the closing screen and reads back what the receipt printer was sent. One
// helper compares that text with a stored file in "golden" beside this source; the other counts
// rows naming a product, which shows grouping without a stored file.
class FechamentoMesaCupom : public FechamentoMesaTeste {
protected:
    static std::string GoldenMesa(const std::string& nome, const std::string& atual) {
        return ::vantre::test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
    }
    // The search resumes one character after each hit, so overlapping matches count too: "AA" is
    // found twice in "AAA".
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
    // A null golden marks the case that is judged by its row count alone.
    const Caso casos[] = {
        {"cupom_mesa_48.txt", 48, true},
        {"cupom_mesa_42.txt", 42, true},
        {nullptr, 48, false},
    };
    int mesa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colunas);
        Chave("CKAGRUPARITENSIGUAISIMPRESSAOMESA", c.agrupa);
        // The burger lines are not all neighbours: the soft drink stands between the first and the
        // other two. Grouping adjacent lines alone would print two burger rows, not one.
        const int venda = Conta("M", ++mesa, 8, {{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kXBurguer, 1, 20.00},
                                                  {kXBurguer, 1, 20.00}});
        // ven_004 gets a fixed time so that the text can match a stored file on any day.
        Sql("update venda set ven_004 = '2026-12-15 19:02:00', nro_pessoas = 2, nro_couvert_m = 1 where ven_001 = " +
            std::to_string(venda));
        Antecipado(venda, kDinheiro, 30.00);
        TelaMesaTeste tela;
        ASSERT_TRUE(tela.Abre(venda));
        tela.Paga(kDinheiro, 100.00);
        ASSERT_TRUE(TEncerraVendaMesa(tela).Executa()) << dialogs.LastMessage();
        ImpressoraTexto(c.colunas);
        // Emptied right before printing, so the text read back holds this case's receipt and
        // nothing earlier.
        pasta.Write("caixa.prn", "");
        ImprimeCupomMesa(tela.d, tela.m, 1);
        const std::string texto = TextoImpresso();
        if (c.golden) {
            EXPECT_EQ(texto, GoldenMesa(c.golden, texto)) << c.golden;
            EXPECT_EQ(Ocorrencias(texto, "X-BURGUER"), 1);
        } else {
            EXPECT_EQ(Ocorrencias(texto, "X-BURGUER"), 3);
        }
    }
}

}  // namespace
}  // namespace vantre::test
