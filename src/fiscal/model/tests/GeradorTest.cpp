/*
 * Exercises the XML writer through the exact text it produces and the alerts it collects. Most
 * tests are tables whose rows each use a fresh writer, so no state passes from one row to the
 * next; the others drive one writer through a sequence of groups and fields, where the open groups
 * decide the path shown in alerts and the indentation. A recurring rule is that a bad value raises
 * an alert and is usually written all the same. The last tests cover the text mirror, filled by
 * the same calls that write the XML, and saving to disk.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "support/TempFolder.h"
#include "fiscal/model/pcnGerador.h"

using namespace vantre;

namespace {

struct Escrita {
    std::string xml;
    std::vector<std::string> alertas;
};

// One field written inside <emit> by a fresh writer.
Escrita Campo(TpcnTipoCampo tipo, const std::string& tag, int min, int max, int ocorrencias, const Variant& valor,
              bool parse = true, TGeradorOpcoes opcoes = {}) {
    TGerador g;
    g.Opcoes = opcoes;
    g.wGrupo("emit", "C01");
    // Taken after the group is opened, so that the result holds the field alone, without "<emit>".
    // The group is still needed, because its name appears in the alerts.
    const size_t inicio = g.ArquivoFormatoXML.size();
    g.wCampo(tipo, "C03", tag, min, max, ocorrencias, valor, "Descrição", parse);
    return {g.ArquivoFormatoXML.substr(inicio), g.ListaDeAlertas};
}

// The full text of an alert in the default format, for example "TAG:<emit> ID:C03/xNome(Descrição)
// - Nenhum valor informado.".
std::string Alerta(const std::string& tag, const std::string& msg) {
    return "TAG:<emit> ID:C03/" + tag + "(Descrição) - " + msg + ".";
}

}  // namespace

TEST(Gerador, FieldKindsAndTheirForms) {
    const TDateTime quando = EncodeDateTime(2024, 5, 2, 14, 5, 9);
    TGeradorOpcoes suprimir;
    suprimir.SuprimirDecimais = true;
    TGeradorOpcoes virgula;
    virgula.DecimalChar = ',';
    TGeradorOpcoes longa;
    // Makes an empty field come out as <xNome></xNome> instead of <xNome/>.
    longa.TagVaziaNoFormatoResumido = false;
    struct Caso {
        const char* nome;
        Escrita obtido;
        std::string xml;
    };
    // Rounding works on the decimal digits: 2.675, which binary stores slightly below, still gives
    // 2.68, and -2.345 goes away from zero to -2.35. Padding 1.5 to 5 adds two zeros, matching the
    // 3 characters of "1,5" and not the 4 of "1.50". Suppressing decimals acts only when the
    // fraction is zero: 3.0 gives 3, but 3.25 gives 3.250. 5000000000 does not fit 32 bits, so
    // tcInt writes 0 and tcInt64 the number. An optional time of midnight counts as empty.
    for (const Caso& c : std::vector<Caso>{
             {"de2", Campo(tcDe2, "vProd", 1, 15, 1, 12.5), "<vProd>12.50</vProd>"},
             {"de2 zero required", Campo(tcDe2, "vProd", 1, 15, 1, 0.0), "<vProd>0.00</vProd>"},
             {"de2 zero optional", Campo(tcDe2, "vProd", 1, 15, 0, 0.0), ""},
             {"de2 half on the decimal value", Campo(tcDe2, "v", 1, 15, 1, 2.675), "<v>2.68</v>"},
             {"de2 negative", Campo(tcDe2, "v", 1, 15, 1, -2.345), "<v>-2.35</v>"},
             {"de2 not a number", Campo(tcDe4, "v", 1, 15, 1, "abc"), "<v>0.00</v>"},
             {"de2 text", Campo(tcDe2, "v", 1, 15, 1, "7,5"), "<v>7.50</v>"},
             {"de1", Campo(tcDe1, "v", 1, 15, 1, 3.14159), "<v>3.1</v>"},
             {"de10", Campo(tcDe10, "v", 1, 21, 1, 0.1), "<v>0.1000000000</v>"},
             {"de2 padded", Campo(tcDe2, "v", 5, 15, 1, 1.5), "<v>001.50</v>"},
             {"de3 suppressed", Campo(tcDe3, "qCom", 1, 15, 1, 3.0, true, suprimir), "<qCom>3</qCom>"},
             {"de3 suppressed with fraction", Campo(tcDe3, "qCom", 1, 15, 1, 3.25, true, suprimir), "<qCom>3.250</qCom>"},
             {"de2 comma", Campo(tcDe2, "v", 1, 15, 1, 1.5, true, virgula), "<v>1,50</v>"},
             {"int padded", Campo(tcInt, "cNF", 3, 8, 1, 7), "<cNF>007</cNF>"},
             {"int negative", Campo(tcInt, "n", 1, 8, 1, -5), "<n>-5</n>"},
             {"int not a number", Campo(tcInt, "n", 1, 8, 1, "x"), "<n>0</n>"},
             {"int out of 32 bits", Campo(tcInt, "n", 1, 12, 1, int64_t(5000000000)), "<n>0</n>"},
             {"int64", Campo(tcInt64, "n", 1, 12, 1, int64_t(5000000000)), "<n>5000000000</n>"},
             {"int zero optional", Campo(tcInt, "n", 1, 8, 0, 0), ""},
             {"dat", Campo(tcDat, "dEmi", 10, 10, 1, quando), "<dEmi>2024-05-02</dEmi>"},
             {"datHor", Campo(tcDatHor, "dhEmi", 19, 19, 1, quando), "<dhEmi>2024-05-02T14:05:09</dhEmi>"},
             {"datHorCFe", Campo(tcDatHorCFe, "dh", 14, 14, 1, quando), "<dh>20240502140509</dh>"},
             {"datCFe", Campo(tcDatCFe, "d", 8, 8, 1, quando), "<d>20240502</d>"},
             {"horCFe", Campo(tcHorCFe, "h", 6, 6, 1, quando), "<h>140509</h>"},
             {"hor", Campo(tcHor, "h", 8, 8, 1, quando), "<h>14:05:09</h>"},
             {"datVcto", Campo(tcDatVcto, "d", 10, 10, 1, quando), "<d>02/05/2024</d>"},
             {"datBol", Campo(tcDatBol, "d", 8, 8, 1, quando), "<d>02052024</d>"},
             {"zero date optional", Campo(tcDatHor, "dhSaiEnt", 19, 19, 0, TDateTime(0)), ""},
             {"zero date required", Campo(tcDatHor, "dhEmi", 0, 19, 1, TDateTime(0)), "<dhEmi/>"},
             {"midnight optional", Campo(tcHor, "h", 8, 8, 0, EncodeDate(2024, 5, 2)), ""},
             {"bool", Campo(tcBoolStr, "b", 4, 5, 1, true), "<b>true</b>"},
             {"numStr", Campo(tcNumStr, "nItem", 3, 3, 1, " 7 "), "<nItem>007</nItem>"},
             {"strOrig", Campo(tcStrOrig, "x", 0, 60, 1, " a  b ", false), "<x> a  b </x>"},
             {"str trimmed", Campo(tcStr, "x", 0, 60, 1, "  a  "), "<x>a</x>"},
             {"str filtered", Campo(tcStr, "xNome", 1, 60, 1, "Pão & Cia <b>"), "<xNome>Pao &amp; Cia &lt;b&gt;</xNome>"},
             {"str raw", Campo(tcStr, "xNome", 1, 60, 1, "Pão & Cia <b>", false), "<xNome>Pão & Cia <b></xNome>"},
             {"empty long form", Campo(tcStr, "xNome", 0, 60, 1, "", true, longa), "<xNome></xNome>"},
             {"empty optional", Campo(tcStr, "xFant", 1, 60, 0, "   "), ""},
         })
        EXPECT_EQ(c.obtido.xml, c.xml) << c.nome;
}

TEST(Gerador, AlertsInTheirExactForm) {
    struct Caso {
        const char* nome;
        Escrita obtido;
        std::string xml;
        std::vector<std::string> alertas;
    };
    // One character more than the maximum of 60 used in the table.
    const std::string longo(61, 'x');
    // Sizes are counted in characters, not bytes: "Ação" takes 6 bytes in UTF-8 but fits a maximum
    // of 4. A decimal is measured before its zeros are added: 1234.5 counts as "1234,5", 6
    // characters against a maximum of 4. Values that are too short or too long are still written
    // whole. An empty tcEsp field writes nothing when optional, yet raises its alert.
    for (const Caso& c : std::vector<Caso>{
             {"missing", Campo(tcStr, "xNome", 1, 60, 1, ""), "<xNome/>", {Alerta("xNome", "Nenhum valor informado")}},
             {"missing, min 0", Campo(tcStr, "xNome", 0, 60, 1, ""), "<xNome/>", {}},
             {"short", Campo(tcStr, "xNome", 3, 60, 1, "AB"), "<xNome>AB</xNome>",
              {Alerta("xNome", "Tamanho menor que o mínimo permitido [AB]")}},
             {"long", Campo(tcStr, "xNome", 2, 60, 1, longo), "<xNome>" + longo + "</xNome>",
              {Alerta("xNome", "Tamanho maior que o máximo permitido [" + longo + "]")}},
             {"accents count as one", Campo(tcStr, "x", 1, 4, 1, "Ação"), "<x>Acao</x>", {}},
             {"decimal sizes count the mark", Campo(tcDe2, "vProd", 1, 4, 1, 1234.5), "<vProd>1234.50</vProd>",
              {Alerta("vProd", "Tamanho maior que o máximo permitido [1234,5]")}},
             {"esp not digits", Campo(tcEsp, "cEAN", 0, 14, 1, "12a"), "<cEAN>12a</cEAN>",
              {Alerta("cEAN", "Conteúdo inválido")}},
             {"esp empty", Campo(tcEsp, "cEAN", 0, 14, 0, ""), "", {Alerta("cEAN", "Conteúdo inválido")}},
             {"zero required decimal", Campo(tcDe2, "vProd", 1, 15, 1, 0.0), "<vProd>0.00</vProd>", {}},
         }) {
        EXPECT_EQ(c.obtido.xml, c.xml) << c.nome;
        EXPECT_EQ(c.obtido.alertas, c.alertas) << c.nome;
    }

    TGerador g;
    // Validation alone: the alert is collected while the XML stays empty.
    g.Opcoes.SomenteValidar = true;
    g.wCampo(tcStr, "C03", "xNome", 1, 60, 1, "");
    EXPECT_EQ(g.ArquivoFormatoXML, "");
    EXPECT_EQ(g.ListaDeAlertas.size(), 1u);
    g.wCampo(tcStr, "C03", "xNome", 1, 60, -1, "");  // negative occurrences: nothing at all
    EXPECT_EQ(g.ListaDeAlertas.size(), 1u);
    // Each placeholder is replaced by its part of the alert. %TAGNIVEL% ends up empty because no
    // group is open, and the description loses its outer spaces.
    g.Opcoes.FormatoAlerta = "%ID%|%TAG%|%MSG%|%DESCRICAO%|%TAGNIVEL%";
    g.wAlerta("X1", "tag", "  desc  ", "mensagem");
    // A message of only spaces adds no alert, so the count stops at 2: the missing value and the
    // formatted one.
    g.wAlerta("X1", "tag", "desc", "   ");
    EXPECT_EQ(g.ListaDeAlertas.back(), "X1|tag|mensagem|desc|");
    EXPECT_EQ(g.ListaDeAlertas.size(), 2u);
}

TEST(Gerador, LineBreaksPrefixAndAttributes) {
    TGerador g;
    // "\r\n" counts as a single break and becomes one ";", not two.
    g.Opcoes.QuebraLinha = ";";
    // The prefix goes on fields, on opening groups and, after the slash, on closing ones.
    g.Prefixo = "ds:";
    g.wGrupo("Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"");
    g.wCampo(tcStr, "Z02", "infCpl", 1, 5000, 1, "linha 1\r\nlinha 2");
    // The attributes come last and are trimmed, so exactly one space separates them from the tag
    // name.
    g.wCampo(tcStr, "Z03", "obs", 0, 60, 1, "x", "", true, "  xCampo=\"a\"  ");
    g.wGrupo("/Signature");
    EXPECT_EQ(g.ArquivoFormatoXML,
              "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
              "<ds:infCpl>linha 1;linha 2</ds:infCpl><ds:obs xCampo=\"a\">x</ds:obs></ds:Signature>");
}

TEST(Gerador, GroupPathAndIndentation) {
    TGerador g;
    // Entries stand between bars and hold a group's text up to its first "=". Groups listed here
    // are written as usual but stay out of the path shown in alerts.
    g.FIgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|";
    g.Opcoes.IdentarXML = true;
    g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"", "A01");
    g.wGrupo("det nItem=\"1\"", "H01");
    g.wGrupo("prod", "I01");
    // NFe and infNFe are open too, but they are on the ignore list. det is not, so it appears with
    // its attributes.
    EXPECT_EQ(g.TagNivel(), "<det nItem=\"1\"><prod>");
    g.wCampo(tcStr, "I02", "cProd", 1, 60, 1, "");
    EXPECT_EQ(g.ListaDeAlertas.back(), "TAG:<det nItem=\"1\"><prod> ID:I02/cProd() - Nenhum valor informado.");
    g.wGrupo("/prod");
    g.wGrupo("/det");
    // Closing a group removes it from the path; the path is empty here although infNFe is still
    // open.
    EXPECT_EQ(g.TagNivel(), "");
    g.wGrupo("emit", "C01");
    g.wCampo(tcStr, "C03", "xNome", 1, 60, 1, "Casa");
    g.wGrupo("/emit");
    g.wGrupo("/infNFe");
    g.wGrupo("/NFe");
    EXPECT_EQ(g.TagNivel(), "");
    // Each opening raised the level and each closing lowered it, so it ends at 0. A group left
    // open would indent whatever is written next.
    EXPECT_EQ(g.Opcoes.FNivelIdentacao, 0);
    const std::string esperado =
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
        "   <infNFe versao=\"4.00\" Id=\"NFe1\">\r\n"
        "      <det nItem=\"1\">\r\n"
        "         <prod>\r\n"
        "            <cProd/>\r\n"
        "         </prod>\r\n"
        "      </det>\r\n"
        "      <emit>\r\n"
        "         <xNome>Casa</xNome>\r\n"
        "      </emit>\r\n"
        "   </infNFe>\r\n"
        "</NFe>\r\n";
    // Three spaces per level: cProd sits inside four groups, hence 12 spaces. Each line ends in
    // CRLF, the last one included.
    EXPECT_EQ(g.ArquivoFormatoXML, esperado);

    // An item written as a self-closing group stays at its parent's level.
    TGerador s;
    s.Opcoes.IdentarXML = true;
    // A listed group is written without indentation and does not raise the level. This matters
    // because a self-closing group has no closing call to lower it again; counting it would leave
    // the level at 1.
    s.FIgnorarTagIdentacao = "|Transform Algorithm|";
    s.wGrupo("Transforms");
    s.wGrupo("Transform Algorithm=\"x\" /");
    s.wGrupo("/Transforms");
    EXPECT_EQ(s.ArquivoFormatoXML, "<Transforms>\r\n<Transform Algorithm=\"x\" />\r\n</Transforms>\r\n");
    EXPECT_EQ(s.Opcoes.FNivelIdentacao, 0);
}

TEST(Gerador, CnpjAndCpfFields) {
    struct Caso {
        const char* nome;
        std::string numero;
        bool obrigatorio, zeros;
        std::string xml;
        std::vector<std::string> alertas;
    };
    // Punctuation is removed first, then the length chooses the tag: "529.982.247-25" leaves 11
    // digits and goes to CPF, while other lengths go to CNPJ. With zeros on, 10 digits are padded
    // to 11, but the number then fails its check digits. With zeros off, 13 digits raise two
    // alerts, one for the number and one for the length. A required empty number writes <CNPJ/>
    // without an alert, unless padding turns it into 14 zeros.
    for (const Caso& c : std::vector<Caso>{
             {"cpf formatted", "529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
             {"cnpj", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
             {"cpf short padded", "2998224725", true, true, "<CPF>02998224725</CPF>",
              {"TAG: ID:E03/CPF(CPF) - Conteúdo inválido."}},
             {"empty required", "", true, false, "<CNPJ/>", {}},
             {"empty required padded", "", true, true, "<CNPJ>00000000000000</CNPJ>",
              {"TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido."}},
             {"empty optional", "", false, true, "", {}},
             {"wrong length", "1122233300018", true, false, "<CNPJ>1122233300018</CNPJ>",
              {"TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido.", "TAG: ID:E02-E03/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
             // The alphanumeric CNPJ goes into CNPJ as it is; a number holding a letter is never a CPF.
             {"alphanumeric", "12.ABC.345/01DE-35", true, true, "<CNPJ>12ABC34501DE35</CNPJ>", {}},
             {"alphanumeric wrong", "12ABC34501DE36", true, true, "<CNPJ>12ABC34501DE36</CNPJ>",
              {"TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido."}},
             {"lower case", "12abc34501de35", true, true, "<CNPJ>12abc34501de35</CNPJ>",
              {"TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido."}},
             {"short with a letter", "1A345", true, false, "<CNPJ>1A345</CNPJ>",
              {"TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido.", "TAG: ID:E02-E03/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
         }) {
        TGerador g;
        g.wCampoCNPJCPF("E02", "E03", c.numero, c.obrigatorio, c.zeros);
        EXPECT_EQ(g.ArquivoFormatoXML, c.xml) << c.nome;
        EXPECT_EQ(g.ListaDeAlertas, c.alertas) << c.nome;
    }

    TGerador g;
    g.wCampoCNPJ("C02", "11.222.333/0001-81", 1058, true);
    g.wCampoCNPJ("C02", "11222333000182", 1058, true);
    // With 1600 in place of 1058 the number is not written: the tag stays empty and no alert is
    // raised.
    g.wCampoCNPJ("C02", "11222333000181", 1600, true);
    g.wCampoCPF("C02a", "529.982.247-25", 1058, true);
    g.wCampoCNPJ("#082", "12.ABC.345/01DE-35", 1058, true);
    g.wCampoCNPJ("#082", "12ABC34501DE3A", 1058, true);
    EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ><CNPJ>11222333000182</CNPJ><CNPJ/><CPF>52998224725</CPF>"
                                   "<CNPJ>12ABC34501DE35</CNPJ><CNPJ>12ABC34501DE3A</CNPJ>");
    // Six calls give two alerts: 11222333000182 has a wrong last check digit (81 is right), and
    // 12ABC34501DE3A ends in a letter where a check digit belongs. Both numbers are still written.
    EXPECT_EQ(g.ListaDeAlertas, (std::vector<std::string>{"TAG: ID:C02/CNPJ(CNPJ(MF)) - Conteúdo inválido.",
                                                          "TAG: ID:#082/CNPJ(CNPJ(MF)) - Conteúdo inválido."}));
}

TEST(Gerador, TxtMirrorFillsTheLayout) {
    TGerador g;
    g.LayoutArquivoTXT = {
        "<B01>       NOTA FISCAL|1",
        "<A01>       A|VERSAO\u00A8|^ID^",
        "<C01>       C|XNOME\u00A8|XFANT\u00A8|IE\u00A8",
        "<C02A>      C02A|CPF\u00A8",
        "<C05>       C05|XLGR\u00A8",
    };
    // Opens a record that has no XML group of its own; wGrupo opens the others through the ID it
    // receives.
    g.gtNivel("B01");
    g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe123\"", "A01");
    g.wGrupo("emit", "C01");
    g.wCampo(tcStr, "C03", "xNome", 1, 60, 1, "Casa do Pão");
    g.wCampo(tcStr, "C17", "IE", 0, 14, 1, "123");
    g.wGrupo("/emit");
    g.gtNivel("C02a");
    g.gtCampo("CPF", "52998224725");
    g.wGrupo("/infNFe");
    // Called last, once the records are complete. XFANT was never written, so its slot stays empty
    // between two bars, and C05 was never opened, so it does not appear. Accents survive here,
    // unlike in filtered XML text, and the last record has no line end.
    g.gtAjustarRegistros("NFe123");
    EXPECT_EQ(g.ArquivoFormatoTXT,
              "NOTA FISCAL|1\r\n"
              "A|4.00|NFe123\r\n"
              "C|Casa do Pão||123\r\n"
              "C02a|52998224725");

    TGerador vazio;  // without a layout the mirror does nothing
    vazio.gtNivel("A01");
    vazio.gtCampo("VERSAO", "4.00");
    vazio.gtAjustarRegistros("x");
    EXPECT_EQ(vazio.ArquivoFormatoTXT, "");
}

TEST(Gerador, SavesUtf8WithALineEnd) {
    test::TempFolder pasta;
    TGerador g;
    // The final false turns the text filter off, so the ã reaches the file and shows up as its two
    // UTF-8 bytes.
    g.wCampo(tcStr, "C03", "xNome", 1, 60, 1, "Pão", "", false);
    g.ArquivoFormatoTXT = "A|ç";
    EXPECT_TRUE(g.SalvarArquivo(pasta.File("nota.xml")));
    // Without fgTXT the XML is saved; with it, the text mirror. In both cases CRLF is added at the
    // end of the file.
    EXPECT_TRUE(g.SalvarArquivo(pasta.File("nota.txt"), fgTXT));
    EXPECT_EQ(pasta.Read("nota.xml"), "<xNome>P\xC3\xA3o</xNome>\r\n");
    EXPECT_EQ(pasta.Read("nota.txt"), "A|\xC3\xA7\r\n");
    // Missing folders are not created; the failure comes out as an exception, not as a false
    // result.
    EXPECT_THROW(g.SalvarArquivo(pasta.File("sem/pasta/nota.xml")), EInOutError);
}
