// The driver base's tables: loaded through the component on first use, and the look-ups by rate,
// code and description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ecf/DAZaECFClass.h"
#include "support/ecf/DAZaECFGravador.h"
#include "support/ecf/DonoECFTeste.h"

namespace vantre {
namespace {

using test::TDAZaECFGravador;
using test::TDonoECFTeste;

// Checks how the driver base loads its tables and finds rows in them. The recording driver hands
// out the rows that a test puts in its Tabela vectors; a table is fetched through the owning
// component when it is first read and kept afterwards, so the vectors must be filled before that
// first read. Look-ups return a pointer to a row or null, and the look-up of a rate by text can
// also rewrite its argument or throw.
TDAZaECFAliquota Aliquota(const char* indice, double valor, char tipo) {
    TDAZaECFAliquota a;
    a.Indice = indice;
    a.Aliquota = valor;
    a.SetTipo(tipo);
    return a;
}

class ECFTabelas : public ::testing::Test {
protected:
    ECFTabelas() : driver(dono.Cria<TDAZaECFGravador>()) {
        // 18 appears with both types and 12.004 is a fraction away from 12.00, which lets the
        // tests tell type matching and rounding apart.
        driver.TabelaAliquotas = {Aliquota("01", 18, 'T'), Aliquota("02", 7, 'S'), Aliquota("03", 18, 'S'),
                                  Aliquota("04", 5.5, 'T'), Aliquota("05", 12.004, 'T')};
    }
    // driver refers to an object made by dono, so dono has to stay declared before it.
    TDonoECFTeste dono{false};
    TDAZaECFGravador& driver;
};

TEST_F(ECFTabelas, ATableLoadsThroughTheComponentOnFirstUse) {
    EXPECT_EQ(driver.Aliquotas().Count(), 5);
    EXPECT_EQ(driver.Aliquotas()[4].Sequencia, 5);
    driver.Aliquotas();
    EXPECT_EQ(dono.Chamadas, (std::vector<std::string>{"CarregaAliquotas"}));
    EXPECT_EQ(driver.Chamadas, (std::vector<std::string>{"CarregaAliquotas"}));

    // A load that fails leaves the table unloaded: the next read asks again.
    driver.Falhas["CarregaFormasPagamento"] = "sem resposta";
    EXPECT_THROW(driver.FormasPagamento(), EDAZaECFSemResposta);
    driver.Falhas.clear();
    driver.TabelaFormas.resize(2);
    EXPECT_EQ(driver.FormasPagamento().Count(), 2);
    EXPECT_EQ(std::count(dono.Chamadas.begin(), dono.Chamadas.end(), "CarregaFormasPagamento"), 2);

    // The base loaders give an empty table; units of measure have no driver loader here.
    EXPECT_TRUE(driver.UnidadesMedida().Vazia());
}

TEST_F(ECFTabelas, NonTaxedTotalizersAndTheirFamilies) {
    EXPECT_EQ(driver.TotalizadoresNaoTributados().Count(), 3);  // F1 I1 N1, no fiscal tape
    driver.TotalizadoresNaoTributados()[2].Total = 1.25;
    auto& n2 = driver.TotalizadoresNaoTributados().New();
    n2.Indice = "N2";
    n2.Total = 2.5;
    auto& ns1 = driver.TotalizadoresNaoTributados().New();
    ns1.Indice = "NS1";
    ns1.SetTipo('S');
    ns1.Total = 100;
    auto& ns2 = driver.TotalizadoresNaoTributados().New();
    ns2.Indice = "ns2";
    ns2.Total = 0.004;
    // 1.25 of N1 plus 2.5 of N2 gives 3.75: the letter matches in either case, and the NS rows are
    // a family of their own although they begin with N.
    EXPECT_DOUBLE_EQ(driver.SomaTotalizadorNaoTributadoIndice("n"), 3.75);
    EXPECT_DOUBLE_EQ(driver.SomaTotalizadorNaoTributadoIndice("NS"), 100);
    EXPECT_DOUBLE_EQ(driver.SomaTotalizadorNaoTributadoIndice("I"), 0);

    driver.Valores = {{"TotalDescontos", 9}};
    driver.LerTotaisTotalizadoresNaoTributados();  // the base readers answer 0
    EXPECT_DOUBLE_EQ(driver.TotalizadoresNaoTributados()[2].Total, 0);
    EXPECT_DOUBLE_EQ(driver.TotalizadoresNaoTributados()[3].Total, 2.5);  // not one of the six
}

TEST_F(ECFTabelas, RateByText) {
    // Reading the table first makes it load, so Clear then empties loaded rows and no later load
    // brings F1, I1 and N1 back.
    auto& tot = driver.TotalizadoresNaoTributados();
    tot.Clear();
    for (const char* i : {"F1", "F3", "FS1", "NS2", "N1"}) tot.New().Indice = i;
    struct Caso {
        const char* texto;
        const char* indice;  // the rate found (empty: none)
        const char* reescrito;
        const char* erro;    // empty: no error
    };
    // A totalizer code rewrites the text and returns no row: F7 settles on F3, and SN2 is
    // reordered to NS2. A plain 18 takes the first row of that value, 18S the row of type S. T03
    // is an index and ignores the type of row 03, while T09 leaves 09 in the text without an error
    // although there is no such row.
    const Caso casos[] = {
        {"F", "", "F1", ""},
        {"F7", "", "F3", ""},
        {"F0", "", "F1", ""},
        {"FS", "", "FS1", ""},
        {"SN2", "", "NS2", ""},
        {"SF", "", "FS1", ""},
        {"I", "", "", "Aliquota inválida: I1"},
        {"SI", "", "", "Aliquota inválida: IS1"},
        {"18", "01", "01", ""},
        {"18S", "03", "03", ""},
        {"18T", "01", "01", ""},
        {"5,5", "04", "04", ""},
        {"5.5", "04", "04", ""},
        {"1.005,5", "", "", "Aliquota não encontrada: 1.005,5"},
        {"12", "05", "05", ""},
        {"7T", "", "", "Aliquota não encontrada: 7T"},
        {"abc", "", "", "Aliquota inválida: abc"},
        {"99", "", "", "Aliquota não encontrada: 99"},
        {"T03", "03", "03", ""},
        {"t03", "", "", "Aliquota inválida: t03"},
        {"T09", "", "09", ""},
        {"S02", "02", "02", ""},
        {"", "", "", "Aliquota inválida: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // A copy is needed because the look-up writes the resolved code back into its argument.
        std::string texto = c.texto;
        try {
            TDAZaECFAliquota* a = driver.AchaICMSAliquota(texto);
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            EXPECT_EQ(std::string(c.erro), "");
            EXPECT_EQ(a ? a->Indice : "", c.indice);
            EXPECT_EQ(texto, c.reescrito);
        } catch (const EDAZaECFCMDInvalido& e) {
            EXPECT_EQ(e.Message(), c.erro);
        }
    }
}

TEST_F(ECFTabelas, RateByValue) {
    // A blank type accepts either, and the first 18 in table order wins.
    EXPECT_EQ(driver.AchaICMSAliquota(18, ' ')->Indice, "01");
    EXPECT_EQ(driver.AchaICMSAliquota(18, 'S')->Indice, "03");
    EXPECT_EQ(driver.AchaICMSAliquota(7, 'T'), nullptr);
    EXPECT_EQ(driver.AchaICMSAliquota(12.005, 'x'), nullptr);  // 12.01 against 12.00
    // 11.995 rounds up to 12.00 and 12.004 down to 12.00, so the two meet.
    EXPECT_EQ(driver.AchaICMSAliquota(11.995, 'x')->Indice, "05");
    EXPECT_EQ(driver.AchaICMSIndice("03")->Aliquota, 18);
}

TEST_F(ECFTabelas, RowsByCodeAndDescription) {
    TDAZaECFFormaPagamento f;
    f.Indice = "01";
    f.Descricao = "CARTAO CREDITO";
    driver.TabelaFormas.push_back(f);
    f.Indice = "02";
    f.Descricao = "  Cartão ";
    driver.TabelaFormas.push_back(f);
    f.Indice = "03";
    f.Descricao = "CARTAO";
    driver.TabelaFormas.push_back(f);
    struct Caso {
        const char* descricao;
        bool exata, ignoraCase, ignoraAcentos;
        const char* indice;  // empty: none
    };
    // A partial search stops at the first row that fits, so Cart finds CARTAO CREDITO. Outer
    // blanks are ignored on both sides. CARTÃO with case kept skips Cartão and reaches row 03.
    const Caso casos[] = {
        {"Cart", false, true, false, "01"},
        {"Cart", true, true, false, ""},
        {"cartão", true, true, false, "02"},
        {"Cartão", true, true, true, "02"},
        {"CARTÃO", true, false, true, "03"},
        {"Cartao", true, true, false, "03"},  // accents count: not the "Cartão" row
        {"CARTAO", true, false, false, "03"},
        {"cartao", true, false, false, ""},
        {"  CARTAO CREDITO  ", true, false, false, "01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        TDAZaECFFormaPagamento* achado = driver.AchaFPGDescricao(c.descricao, c.exata, c.ignoraCase, c.ignoraAcentos);
        EXPECT_EQ(achado ? achado->Indice : "", c.indice);
    }
    EXPECT_EQ(driver.AchaFPGIndice("02")->Descricao, "  Cartão ");
    EXPECT_EQ(driver.AchaFPGIndice("2"), nullptr);

    TDAZaECFComprovanteNaoFiscal cnf;
    cnf.Indice = "AB";
    cnf.Descricao = "Sangria";
    cnf.FormaPagamento = "03";
    driver.TabelaCNF.push_back(cnf);
    EXPECT_EQ(driver.AchaCNFIndice("ab"), nullptr);  // codes other than rates are case-sensitive
    EXPECT_NE(driver.AchaCNFIndice("AB"), nullptr);
    EXPECT_NE(driver.AchaCNFFormaPagamento("03"), nullptr);
    EXPECT_EQ(driver.AchaCNFFormaPagamento("3"), nullptr);
    EXPECT_NE(driver.AchaCNFDescricao("SANG", false, true), nullptr);
    EXPECT_EQ(driver.AchaCNFDescricao("SANG", false, false), nullptr);
    EXPECT_NE(driver.AchaTotalizadorNaoTributadoIndice("f1"), nullptr);  // rates and totalizers ignore the case

    driver.UnidadesMedida().New().Descricao = " kg ";
    EXPECT_NE(driver.AchaUMDDescricao("KG"), nullptr);
    // Without flags the description must match whole, though case and outer blanks do not count.
    EXPECT_EQ(driver.AchaUMDDescricao("K"), nullptr);
}

}  // namespace
}  // namespace vantre
