// The NF-e's TXT mirror: the register tables of the four layouts, the golden mirrors of the
// normal-regime NF-e in layouts 4.00, 3.10 and 2.00, a layout without a table, and the edge
// rows of the mirror (fields lost after a sub-group, the dropped weapon register, accents, the
// registers that never appear).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/pcnLayoutTXT.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"

namespace vantre {
namespace {

// Binary mode keeps the CR LF line ends that Registros and Linha split on. A file that can't be
// opened gives an empty text, so a missing golden shows up as a failed comparison in the test.
// VANTRE_SOURCE_DIR must be set, since the result of getenv goes straight into a std::string.
std::string Golden(const std::string& nome) {
    std::ifstream in(std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/model/tests/data/" + nome,
                     std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Both outputs of one writer run, so that a case can check what the XML keeps and the mirror
// loses.
struct Saida {
    std::string xml, txt;
};

// ajustar runs after the common setup and the TXT switch and just before GerarXml, so it can
// override either of them. The note is taken by non-const reference, and the tests that compare
// two runs build a note for each.
Saida Escrever(TNFe& nfe, bool txt, const std::function<void(TNFeW&)>& ajustar = {}) {
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    w.Opcoes.GerarTXTSimultaneamente = txt;
    if (ajustar) ajustar(w);
    w.GerarXml();
    return {w.Gerador.ArquivoFormatoXML, w.Gerador.ArquivoFormatoTXT};
}

// The name of a register is the text before the first separator: "A|4.00|..." gives "A". A line
// without a separator is kept whole, because substr then receives npos.
std::vector<std::string> Registros(const std::string& txt) {
    std::vector<std::string> r;
    for (const std::string& linha : SeparaTexto(txt, "\r\n")) r.push_back(linha.substr(0, linha.find('|')));
    return r;
}

// Compares whole names, so a line of register "LA" does not count as "L".
bool TemRegistro(const std::string& txt, const std::string& nome) {
    const auto r = Registros(txt);
    return std::find(r.begin(), r.end(), nome) != r.end();
}

// The first line of that register, or an empty text when there is none. rfind from place 0 tests
// only the start of the line, and the added separator keeps "I" from matching a line of "I05a".
std::string Linha(const std::string& txt, const std::string& registro) {
    for (const std::string& linha : SeparaTexto(txt, "\r\n"))
        if (linha.rfind(registro + "|", 0) == 0) return linha;
    return "";
}

// The row indexes count from 0 and the R numbers in the remarks from 1, so t[46] is R47 and t[125]
// is R126. A row added or removed in a table moves these places as well as the sizes.
TEST(LayoutTXT, TablesOfTheFourLayoutsWithTheirQuirks) {
    EXPECT_EQ(LayoutTXTNFe("4.00").size(), 130u);
    EXPECT_EQ(LayoutTXTNFe("3.10").size(), 118u);
    EXPECT_EQ(LayoutTXTNFe("2.00").size(), 105u);
    EXPECT_EQ(LayoutTXTNFe("1.10").size(), 87u);
    // An unknown version gives an empty table; it does not fall back to the nearest layout,
    // although 3.00 lies between two that exist.
    EXPECT_TRUE(LayoutTXTNFe("3.00").empty());
    EXPECT_TRUE(LayoutTXTNFe("").empty());

    const auto& t = LayoutTXTNFe("4.00");
    EXPECT_EQ(t[0].substr(0, 3), "<B>");
    EXPECT_NE(t[0].find("NOTA FISCAL|1"), std::string::npos);
    EXPECT_NE(t[1].find("A|4.00|^ID^"), std::string::npos);
    EXPECT_NE(t[2].find("B|CUF\u00A8|CNF\u00A8|NATOP\u00A8"), std::string::npos);  // upper case, "¨" after each tag
    EXPECT_EQ(Trim(t[46].substr(t[46].find('>') + 1)), "N|");  // R47 ends with a separator
    EXPECT_EQ(t[125].substr(0, 4), "<ZC>");                        // R126: register ZB under ZC
    EXPECT_NE(t[125].find("ZB|SAFRA\u00A8"), std::string::npos);
    EXPECT_NE(LayoutTXTNFe("2.00")[0].find("<B01>"), std::string::npos);
    EXPECT_NE(LayoutTXTNFe("2.00")[1].find("A|2.00|^ID^"), std::string::npos);
    EXPECT_NE(LayoutTXTNFe("1.10")[2].find("|DEMI\u00A8|DSAIENT\u00A8|TPNF"), std::string::npos);
}

// One layout: the version set in the note, the golden file to compare with, and the text its
// mirror must begin with.
struct CasoVersao {
    double versao;
    const char* arquivo;
    const char* inicio;
};

class LayoutTXTGolden : public testing::TestWithParam<CasoVersao> {};

// Writes the same note in each layout, compares the whole mirror with its golden file, then checks
// that asking for the mirror left the XML unchanged.
TEST_P(LayoutTXTGolden, NormalRegimeNFeAsItsGoldenMirror) {
    const CasoVersao& caso = GetParam();
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    nfe.infNFe.Versao = caso.versao;
    const Saida s = Escrever(nfe, true);
    EXPECT_EQ(s.txt.rfind(caso.inicio, 0), 0u) << s.txt.substr(0, 40);
    const std::string golden = Golden(caso.arquivo);
    EXPECT_EQ(s.txt, golden);
    // EXPECT_EQ has already failed the test but lets it go on, so the mirror obtained is saved
    // under the golden's file name in TMPDIR, or in /tmp, ready to be compared with it.
    if (s.txt != golden) {
        std::ofstream(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + caso.arquivo,
                      std::ios::binary)
            << s.txt;
    }
    // The XML is the one written without the mirror.
    TNFe outra;
    test::MontarNFeNormal(outra);
    outra.infNFe.Versao = caso.versao;
    EXPECT_EQ(s.xml, Escrever(outra, false).xml);
}

// In 4.00 and 3.10 the mirror opens at register A, though the first row of the 4.00 table holds a
// NOTA FISCAL line; in 2.00 that line is written and comes first.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTXTGolden,
                         testing::Values(CasoVersao{4.00, "nfe-regime-normal-400.txt",
                                                    "A|4.00|NFe3526121122233300018155001000005230"},
                                         CasoVersao{3.10, "nfe-regime-normal-310.txt", "A|3.10|NFe"},
                                         CasoVersao{2.00, "nfe-regime-normal-200.txt", "NOTA FISCAL|1\r\nA|2.00|NFe"}));

// The mirror is asked for here, and the empty table of 3.00 makes it empty without failing the run
// or touching the XML.
TEST(LayoutTXT, ALayoutWithoutTableGivesNoMirrorAndTheSameXml) {
    TNFe a, b;
    test::MontarNFeNormal(a);
    test::MontarNFeNormal(b);
    a.infNFe.Versao = b.infNFe.Versao = 3.00;
    const Saida comTxt = Escrever(a, true);
    EXPECT_TRUE(comTxt.txt.empty());
    EXPECT_EQ(comTxt.xml, Escrever(b, false).xml);
}

// An edge case: ajustar changes the standard note before it is written and conferir checks both
// outputs. They are plain function pointers, so the lambdas below can't capture anything. nome
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CasoBorda {
    const char* nome;
    void (*ajustar)(TNFe&);
    void (*conferir)(const Saida&);
};

class LayoutTXTBorda : public testing::TestWithParam<CasoBorda> {};

// The removal of accents is switched on for each case here; the accent case depends on it.
TEST_P(LayoutTXTBorda, EdgeRowsOfTheMirror) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    GetParam().ajustar(nfe);
    GetParam().conferir(Escrever(nfe, true, [](TNFeW& w) { w.Gerador.Opcoes.RetirarAcentos = true; }));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LayoutTXTBorda,
    testing::Values(
        CasoBorda{"SemGCredOsCamposDoProdutoFicam", [](TNFe&) {},
                  [](const Saida& s) {
                      const std::string i = Linha(s.txt, "I");
                      EXPECT_NE(i.find("|5102|"), std::string::npos) << i;  // CFOP, after NCM
                  }},
        CasoBorda{"ComGCredOsCamposDepoisDeleSePerdem",
                  [](TNFe& n) {
                      auto& c = n.Det[0].Prod.CredPresumido.New();
                      c.cCredPresumido = "SP000001";
                      c.pCredPresumido = 1;
                      c.vCredPresumido = 1;
                  },
                  [](const Saida& s) {
                      const std::string i = Linha(s.txt, "I");
                      // Needed before the next check, since a search in an empty line finds
                      // nothing and would pass for the wrong reason.
                      ASSERT_FALSE(i.empty());
                      EXPECT_EQ(i.find("|5102|"), std::string::npos) << i;
                      EXPECT_NE(s.xml.find("<CFOP>5102</CFOP>"), std::string::npos);
                  }},
        CasoBorda{"CombustivelSemArmaNaoDeixaRegistroL",
                  [](TNFe& n) {
                      TComb& c = n.Det[0].Prod.comb;
                      c.cProdANP = 320102001;
                      c.descANP = "GASOLINA C COMUM";
                      c.UFcons = "SP";
                  },
                  [](const Saida& s) {
                      // Shows that the fuel data did reach the writer, so the missing L and LA
                      // come from the mirror and not from an empty group.
                      EXPECT_NE(s.xml.find("<comb><cProdANP>320102001</cProdANP>"), std::string::npos);
                      EXPECT_FALSE(TemRegistro(s.txt, "L"));
                      EXPECT_FALSE(TemRegistro(s.txt, "LA"));
                  }},
        CasoBorda{"AcentosComoNoModelo",
                  [](TNFe& n) { n.Det[0].Prod.xProd = "PÃO DE QUEIJO CONGELADO"; },
                  [](const Saida& s) {
                      // The removal of accents acts on the XML alone: the same product name keeps
                      // its "Ã" in the mirror.
                      EXPECT_NE(s.txt.find("|PÃO DE QUEIJO CONGELADO|"), std::string::npos);
                      EXPECT_NE(s.xml.find("<xProd>PAO DE QUEIJO CONGELADO</xProd>"), std::string::npos);
                  }},
        CasoBorda{"PrefixosQueNuncaAparecem",
                  [](TNFe& n) {
                      // These values give the writer something to write; without them a missing
                      // register would prove nothing.
                      n.Ide.NFref.New().refNFe = "35261211222333000181550010000052291123456785";
                      n.Det[0].Prod.CEST = "1703100";
                      n.Det[0].Prod.NVE.New().NVE = "AA0001";
                  },
                  [](const Saida& s) {
                      EXPECT_NE(s.xml.find("<refNFe>35261211222333000181550010000052291123456785</refNFe>"),
                                std::string::npos);
                      for (const char* r : {"BA02", "I05a", "I05c", "NA", "W04c", "W04e", "W04g", "ZD01", "ZD07"})
                          EXPECT_FALSE(TemRegistro(s.txt, r)) << r;
                      // Finding these two also shows that TemRegistro works on this mirror, so the
                      // misses above mean something.
                      EXPECT_TRUE(TemRegistro(s.txt, "C02"));  // a register of the same kind that does
                      EXPECT_TRUE(TemRegistro(s.txt, "E02"));
                  }}),
    [](const testing::TestParamInfo<CasoBorda>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace vantre
