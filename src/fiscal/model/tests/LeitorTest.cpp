/*
 * Checks how TLeitor turns XML text into typed values. Loading puts the normal form of a document
 * in Arquivo, rExtrai picks a group of it by level, tag and item and leaves it in Grupo, and
 * rCampo and rAtributo read from Grupo, so a group has to be extracted, or assigned, before its
 * fields are read. Many cases assign Arquivo or Grupo directly to test one step alone. Strict
 * reading, which works by elements and namespace, is checked beside the plain one, and the last
 * test compares the index made during a parse with the one built from the finished text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <tuple>

#include "base/Exception.h"
#include "fiscal/model/IndiceXml.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnLeitor.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {
// Each call uses a new reader with Grupo assigned directly, so nothing is extracted or normalised
// first and no state passes from one check to the next.
Variant Ler(const std::string& grupo, TpcnTipoCampo tipo, const std::string& tag, const std::string& parada = "",
            bool inteiroComCasas = false) {
    TLeitor l;
    l.Grupo = grupo;
    l.FloatIsIntString = inteiroComCasas;
    return l.rCampo(tipo, tag, parada);
}
}  // namespace

TEST(Leitor, TypedReads) {
    EXPECT_EQ(Ler("<ide><cUF>35</cUF></ide>", tcInt, "cUF").AsInteger(), 35);
    // The tag asked for is trimmed and matched without regard to letter case.
    EXPECT_EQ(Ler("<ide><cUF>35</cUF></ide>", tcInt, " cuf ").AsInteger(), 35);
    EXPECT_EQ(Ler("<x><n>-5</n></x>", tcInt, "n").AsInteger(), -5);
    // Outer spaces and points are dropped, so the point counts as a thousands mark: " -1.234 " is
    // -1234.
    EXPECT_EQ(Ler("<x><n> -1.234 </n></x>", tcInt, "n").AsInteger(), -1234);
    // A hyphen is a sign only in front; inside the number it is dropped.
    EXPECT_EQ(Ler("<x><n>12-3</n></x>", tcInt, "n").AsInteger(), 123);
    EXPECT_EQ(Ler("<x><n>-</n></x>", tcInt, "n").AsInteger(), 0);
    EXPECT_EQ(Ler("<x><n>-5000000000</n></x>", tcInt64, "n").AsInt64(), -5000000000LL);
    // 5000000000 is beyond the 32-bit limit of 2147483647 and gives 0, not the 705032704 that
    // cutting off the high bits would leave. The row above reads a number of that size through
    // tcInt64.
    EXPECT_EQ(Ler("<x><n>5000000000</n></x>", tcInt, "n").AsInt64(), 0);
    EXPECT_EQ(Ler("<x><n>abc</n></x>", tcInt, "n").AsInteger(), 0);

    // Point and comma may both appear, and the later one is the decimal mark: "1.234,56" and
    // "1,234.56" are both 1234.56. With implicito the digits carry no mark and the type sets the
    // places, so "67890" as tcDe2 is 678.90 and "5" as tcDe3 is 0.005.
    struct Decimal { std::string texto; TpcnTipoCampo tipo; bool implicito; double valor; };
    for (const Decimal& d : std::vector<Decimal>{{"12.50", tcDe2, false, 12.5},  {"1.234,56", tcDe2, false, 1234.56},
                                                 {"1,234.56", tcDe2, false, 1234.56}, {"-0,5", tcDe4, false, -0.5},
                                                 {"x", tcDe2, false, 0},        {"67890", tcDe2, true, 678.90},
                                                 {"5", tcDe3, true, 0.005},     {"0.0000000001", tcDe10, false, 1e-10}})
        EXPECT_DOUBLE_EQ(Ler("<a><v>" + d.texto + "</v></a>", d.tipo, "v", "", d.implicito).AsFloat(), d.valor)
            << d.texto;

    const TDateTime quando = EncodeDateTime(2024, 5, 2, 14, 5, 9);
    struct Data { std::string texto; TpcnTipoCampo tipo; TDateTime valor; };
    // The date and the time may be joined by a space, a T or nothing at all. The offset "-03:00"
    // is passed over, not applied: the hour stays 14. A tcDatHor field holding only a date reads
    // as midnight of that day.
    for (const Data& d : std::vector<Data>{
             {"2024-05-02T14:05:09-03:00", tcDatHor, quando},
             {"02/05/2024 14:05:09", tcDatHor, quando},
             {"02/05/2024T14:05:09", tcDatHor, quando},
             {"02/05/202414:05:09", tcDatHor, quando},
             {"2024-05-02", tcDatHor, EncodeDate(2024, 5, 2)},
             {"2024-05-02", tcDat, EncodeDate(2024, 5, 2)},
             {"20240502", tcDatCFe, EncodeDate(2024, 5, 2)},
             {"20240502140509", tcDatHorCFe, quando},
             {"14:05:09", tcHor, EncodeTime(14, 5, 9)},
             {"140509", tcHorCFe, EncodeTime(14, 5, 9)},
             {"02/05/2024", tcDatVcto, EncodeDate(2024, 5, 2)},
             {"02052024", tcDatBol, EncodeDate(2024, 5, 2)},
         })
        EXPECT_EQ(Ler("<a><d>" + d.texto + "</d></a>", d.tipo, "d").AsDateTime(), d.valor) << d.texto;
    // A date or time that can't exist raises an error, unlike a bad number, which reads as 0
    // above.
    EXPECT_THROW(Ler("<a><d>2024-13-02</d></a>", tcDat, "d"), EConvertError);
    EXPECT_THROW(Ler("<a><d>25:00:00</d></a>", tcHor, "d"), EConvertError);
    EXPECT_THROW(Ler("<a><d>abcd-05-02</d></a>", tcDat, "d"), EConvertError);

    // Absent tags give empty values.
    EXPECT_EQ(Ler("<a></a>", tcStr, "x").AsString(), "");
    EXPECT_EQ(Ler("<a></a>", tcInt, "x").AsInteger(), 0);
    EXPECT_EQ(Ler("<a></a>", tcDe2, "x").AsFloat(), 0.0);
    EXPECT_EQ(Ler("<a></a>", tcDatHor, "x").AsDateTime(), TDateTime(0));
    // An opening tag without its end counts as an absent field; the rest of the group is not taken
    // as its value.
    EXPECT_EQ(Ler("<a><x>sem fim</a>", tcStr, "x").AsString(), "");
}

// A field is found wherever it lies in the group, past near misses of its tag (the same first and
// last character, a name one letter shorter or longer), in the text read and in the strict one.
TEST(Leitor, FindsAFieldAtEveryPlaceOfItsGroup) {
    for (bool estrito : {false, true})
        for (size_t recuo = 0; recuo < 40; ++recuo) {
            // The padding moves the field through 40 successive places and lengthens its value
            // too, so that a search that goes wrong at some offset or length is caught.
            const std::string enchimento(recuo, 'x');
            const std::string grupo = "<g>" + enchimento + "<cProdX>1</cProdX><cPro>2</cPro><cprod-a>3</cprod-a><cProd>" +
                                      enchimento + "4</cProd></g>";
            TLeitor l;
            l.Estrito = estrito;
            l.Grupo = grupo;
            EXPECT_EQ(l.rCampo(tcStr, "cProd").AsString(), enchimento + "4") << recuo << " " << estrito;
            EXPECT_EQ(l.rCampo(tcInt, "cPro").AsInteger(), 2) << recuo << " " << estrito;
            // One letter longer than a name that is there: a match on the first letters alone
            // would return the value of cProd.
            EXPECT_EQ(l.rCampo(tcStr, "cProdY").AsString(), "") << recuo << " " << estrito;
            // The tag at the very end of the group, without a closing group.
            l.Grupo = enchimento + "<v>" + enchimento + "</v>";
            // The same reader must now answer from the new Grupo and keep nothing of the old one.
            // When recuo is 0 the value is empty, just as for an absent tag, so this check tells
            // something only from 1 on.
            EXPECT_EQ(l.rCampo(tcStr, "v").AsString(), enchimento) << recuo << " " << estrito;
        }
    // Many names: every one found by its own element, whatever the letter case asked for.
    std::string grupo = "<g>";
    // c0 to c299 hold seven times their number, so a wrong match shows in the value: c2 is 14 and
    // c20 is 140.
    for (int i = 0; i < 300; ++i) grupo += "<c" + std::to_string(i) + ">" + std::to_string(i * 7) + "</c" + std::to_string(i) + ">";
    grupo += "</g>";
    TLeitor l;
    l.Estrito = true;
    l.Grupo = grupo;
    for (int i = 0; i < 300; ++i) EXPECT_EQ(l.rCampo(tcInt, "C" + std::to_string(i)).AsInteger(), i * 7) << i;
    // c300 is absent, although c30, the start of its name, is there with 210.
    EXPECT_EQ(l.rCampo(tcInt, "c300").AsInteger(), 0);
}

// A strict group is read from one walk of its elements when it is small, and name by name when
// it is large: both give the first element of a name in document order at any depth, refuse a
// name twice among one element's children, and pass over foreign elements.
TEST(Leitor, StrictGroupsSmallAndLargeReadAlike) {
    // No filler makes the small group and 300 empty elements the large one, so the same
    // expectations run through both ways of reading.
    for (int enchimento : {0, 300}) {
        std::string extra;
        for (int i = 0; i < enchimento; ++i) extra += "<f" + std::to_string(i) + "/>";
        // The filler comes before the tested elements inside g, and g is extracted here, so the
        // caller can read its fields at once.
        auto ler = [&](const std::string& corpo) {
            TLeitor l;
            l.Estrito = true;
            l.NamespaceLido = "urn:n";
            l.CarregarXML("<r xmlns=\"urn:n\"><g>" + extra + corpo + "</g></r>");
            l.rExtrai(1, "g");
            return l;
        };
        // The first v in document order is the one inside a, so 1 wins although 2 lies nearer to
        // g. Neither v nor w counts as repeated, because their parents differ: a and g for v, two
        // separate b elements for w.
        TLeitor l = ler("<a><v>1</v></a><v>2</v><x xmlns=\"urn:o\"><w>9</w></x><b><w>3</w></b><b><w>4</w></b>");
        EXPECT_EQ(l.rCampo(tcInt, "v").AsInteger(), 1) << enchimento;
        EXPECT_EQ(l.rCampo(tcInt, "W").AsInteger(), 3) << enchimento;  // the foreign one passed over
        EXPECT_EQ(l.rCampo(tcStr, "y").AsString(), "") << enchimento;
        EXPECT_EQ(l.rCampo(tcStr, "vv").AsString(), "") << enchimento;
        // v and V are children of the same a and count as one name, since names are matched
        // without regard to case.
        TLeitor dobrado = ler("<a><v>1</v><V>2</V></a>");
        try {
            dobrado.rCampo(tcInt, "v");
            // ADD_FAILURE records the missing error without leaving the test, so the other size
            // still runs.
            ADD_FAILURE() << enchimento;
        } catch (const ELeitorErro& e) {
            EXPECT_EQ(e.Message(), "O elemento <v> aparece mais de uma vez em <a>.") << enchimento;
        }
        // Only a read of the repeated name is refused. The reader stays usable after the error,
        // and a field that has child elements comes back as their markup.
        EXPECT_EQ(dobrado.rCampo(tcStr, "a").AsString(), "<v>1</v><V>2</V>") << enchimento;
    }
    // Repeated groups item by item, and an earlier item asked for again.
    TLeitor l;
    l.Estrito = true;
    l.CarregarXML("<r><i><v>1</v></i><o><v>x</v></o><i><v>2</v></i><i><v>3</v></i></r>");
    l.rExtrai(1, "r");
    // The order runs forwards, past the end and back again, so a reader that remembers where the
    // last item ended must also be able to start over. The o between the first two items is not
    // counted, and the missing fourth item does not spoil the reads after it.
    for (int item : {1, 2, 3, 4, 2, 1, 3}) {
        const bool achou = !l.rExtrai(2, "i", "", item).empty();
        EXPECT_EQ(achou, item <= 3) << item;
        if (achou) {
            EXPECT_EQ(l.rCampo(tcInt, "v").AsInteger(), item) << item;
        }
    }
}

TEST(Leitor, TextEntitiesAttributesAndStopTags) {
    EXPECT_EQ(Ler("<a><x> Pao &amp; Cia &lt;b&gt; </x></a>", tcStr, "x").AsString(), "Pao & Cia <b>");
    // Entities are decoded once: "&amp;lt;" becomes "&lt;" and not "<".
    EXPECT_EQ(Ler("<a><x>&amp;lt;</x></a>", tcStr, "x").AsString(), "&lt;");
    EXPECT_EQ(Ler("<a><x>caf&#xE9;</x></a>", tcStr, "x").AsString(), "café");
    // The content of a CDATA section is literal, so its "&amp;" is not decoded.
    EXPECT_EQ(Ler("<a><x><![CDATA[a &amp; <b>]]></x></a>", tcStr, "x").AsString(), "a &amp; <b>");
    // tcEsp trims the value like tcStr but leaves its entities as written.
    EXPECT_EQ(Ler("<a><x> &amp; </x></a>", tcEsp, "x").AsString(), "&amp;");
    EXPECT_EQ(Ler("<a><x attr=\"1\">valor</x></a>", tcStr, "x").AsString(), "valor");

    const std::string prod = "<prod><cProd>1</cProd><DI><nDI>55</nDI><cProd>9</cProd></DI></prod>";
    // With a stop tag the search ends where that group begins: nDI lies inside DI and is not
    // found, while the cProd before it is. This keeps a field of a sub-group from being read as
    // one of its parent.
    EXPECT_EQ(Ler(prod, tcStr, "nDI", "DI").AsString(), "");
    EXPECT_EQ(Ler(prod, tcStr, "cProd", "DI").AsString(), "1");
    EXPECT_EQ(Ler(prod, tcStr, "nDI", "adi").AsString(), "55");  // stop tag absent

    // rCampo refuses these four types. The message gives the tag in capitals, whatever the case
    // asked for, and ends with the value found.
    for (TpcnTipoCampo tipo : {tcBoolStr, tcStrOrig, tcNumStr, tcDe1}) {
        try {
            Ler("<a><flag>true</flag></a>", tipo, "flag");
            FAIL() << int(tipo);
        } catch (const ELeitorErro& e) {
            EXPECT_EQ(e.Message(), "Tag <FLAG> com conteúdo inválido. true");
        }
    }

    TLeitor l;
    l.Grupo = "<infNFe versao=\"4.00\" Id=\"NFe35\"><ide/><x Id='simples'/></infNFe>";
    EXPECT_EQ(l.rAtributo("Id").AsString(), "NFe35");
    // The name may be given with its equals sign.
    EXPECT_EQ(l.rAtributo("Id=").AsString(), "NFe35");
    EXPECT_EQ(l.rAtributo("versao").AsString(), "4.00");
    // Given an element name, the read goes to that element and not to the first Id of the group;
    // single quotes are accepted.
    EXPECT_EQ(l.rAtributo("Id", "x").AsString(), "simples");
    EXPECT_EQ(l.rAtributo("nItem").AsString(), "");
    EXPECT_EQ(l.rAtributo(" ").AsString(), "");
    // A start tag alone is enough for reading attributes. Spaces around the equals sign are
    // allowed, and entities in the value are decoded.
    l.Grupo = "<det nItem = \"3\" obs=\"a&amp;b\">";
    EXPECT_EQ(l.rAtributo("nItem").AsString(), "3");
    EXPECT_EQ(l.rAtributo("obs").AsString(), "a&b");

    l.Grupo = "<dest><CPF>52998224725</CPF></dest>";
    EXPECT_EQ(l.rCampoCNPJCPF(), "52998224725");
    l.Grupo = "<dest><CNPJ>11222333000181</CNPJ><CPF>1</CPF></dest>";
    // When both are present, the CNPJ wins.
    EXPECT_EQ(l.rCampoCNPJCPF(), "11222333000181");
    // Places count from 1, so the last "ab" of "abxab" is at 4, and 0 means not found.
    EXPECT_EQ(TLeitor::PosLast("ab", "abxab"), 4);
    EXPECT_EQ(TLeitor::PosLast("zz", "abxab"), 0);
}

TEST(Leitor, ExtractsGroupsByLevel) {
    TLeitor l;
    l.Arquivo = "<NFe><infNFe><det nItem=\"1\"><prod><cProd>A</cProd></prod><imposto><ICMSTot>x</ICMSTot>"
                "<ICMS><ICMS00><CST>00</CST></ICMS00></ICMS></imposto></det><det nItem=\"2\"><prod><cProd>B</cProd>"
                "</prod></det></infNFe></NFe>\r\n";
    EXPECT_NE(l.rExtrai(1, "infNFe"), "");
    // Level 2 is searched within the group last extracted at level 1, and the fourth argument
    // picks the item, counted from 1.
    EXPECT_EQ(l.rExtrai(2, "det", "", 2), "<det nItem=\"2\"><prod><cProd>B</cProd></prod></det>");
    EXPECT_EQ(l.rCampo(tcStr, "cProd").AsString(), "B");
    // Asking past the last item returns an empty text and empties Grupo too; loops over items end
    // on this.
    EXPECT_EQ(l.rExtrai(2, "det", "", 3), "");
    EXPECT_EQ(l.Grupo, "");
    // Level 3 searches the current level 2 group, which the miss above left empty, so the first
    // det has to be extracted again.
    l.rExtrai(2, "det", "", 1);
    EXPECT_EQ(l.rExtrai(3, "ICMS"), "<ICMS><ICMS00><CST>00</CST></ICMS00></ICMS>");  // not ICMSTot
    EXPECT_EQ(l.rCampo(tcStr, "CST").AsString(), "00");
    // Another level 3 read starts again from det, not from the ICMS group just extracted.
    EXPECT_EQ(l.rExtrai(3, "prod"), "<prod><cProd>A</cProd></prod>");
    EXPECT_EQ(l.rExtrai(1, "semGrupo"), "");
    EXPECT_THROW(l.rExtrai(11, "det"), ELeitorErro);
    // A level outside the list is refused by the strict reads too, by place or not.
    TLeitor estrito;
    estrito.Estrito = true;
    estrito.CarregarXML("<a><det>1</det></a>");
    // Zero, a negative level and 11 raise an error instead of returning an empty text, so a wrong
    // level can't pass for an absent group.
    for (int nivel : {0, -1, 11}) {
        EXPECT_THROW(estrito.rExtrai(nivel, "det"), ELeitorErro) << nivel;
        EXPECT_THROW(estrito.ExtraiGrupo(nivel, TNomeLido(std::string_view("det"))), ELeitorErro) << nivel;
    }

    // Items read one after another, out of order, and from a replaced text of the same length.
    l.Arquivo = "<a><i>1</i><i>2</i><i>3</i></a>";
    EXPECT_EQ(l.rExtrai(1, "i", "", 1), "<i>1</i>");
    EXPECT_EQ(l.rExtrai(1, "i", "", 2), "<i>2</i>");
    EXPECT_EQ(l.rExtrai(1, "i", "", 1), "<i>1</i>");
    EXPECT_EQ(l.rExtrai(1, "i", "", 3), "<i>3</i>");
    EXPECT_EQ(l.rExtrai(1, "i", "", 4), "");
    // Leaves item 1 of the old text as the last one read. The new text has the same length and its
    // items lie at the same places, so a remembered position checked by length alone would go
    // unnoticed; the answer must be 5, not 2.
    l.rExtrai(1, "i", "", 1);
    l.Arquivo = "<a><i>4</i><i>5</i><i>6</i></a>";
    EXPECT_EQ(l.rExtrai(1, "i", "", 2), "<i>5</i>");

    l.Grupo = "um";
    l.GroupStore();
    l.Grupo = "dois";
    // With false the stored group is restored but kept, so the next call can restore it again.
    // That call removes it, and with nothing left the third falls back to the whole Arquivo.
    l.GroupRestore(false);
    EXPECT_EQ(l.Grupo, "um");
    l.GroupRestore();
    EXPECT_EQ(l.Grupo, "um");
    l.GroupRestore();
    EXPECT_EQ(l.Grupo, l.Arquivo);
}

TEST(Leitor, LoadsFilesByTheirMarkElseThroughTheDecoder) {
    test::TempFolder pasta;
    struct Caso { const char* nome; std::string bytes; };
    // One document in four encodings, with LF, CR LF and CR as line breaks, must give one normal
    // form. The UTF-16 text has its length spelt out because it holds zero bytes: 2 bytes of mark
    // plus 22 characters of 2 bytes make 46.
    for (const Caso& c : std::vector<Caso>{
             {"utf8", "<r><a>P\xC3\xA3o</a>\n<b/></r>"},
             {"utf8 bom", "\xEF\xBB\xBF<r><a>P\xC3\xA3o</a>\r\n<b/></r>"},
             {"cp1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><a>P\xE3o</a>\r<b/></r>"},
             {"utf16le bom", std::string("\xFF\xFE<\0r\0>\0<\0a\0>\0P\0\xE3\0o\0<\0/\0a\0>\0\n\0<\0b\0/\0>\0<\0/\0r\0>\0", 46)},
         }) {
        pasta.Write(c.nome, c.bytes);
        TLeitor l;
        EXPECT_TRUE(l.CarregarArquivo(pasta.File(c.nome)));
        // The normal form: line breaks as the parser gives them, every element with its end tag.
        EXPECT_EQ(l.Arquivo, "<r><a>P\xC3\xA3o</a>\n<b></b></r>") << c.nome;
        EXPECT_EQ(l.Raiz().Nome, "r");
    }
    TLeitor l;
    // A file that can't be opened and a content that can't be parsed raise different errors, so a
    // caller can tell them apart.
    EXPECT_THROW(l.CarregarArquivo(pasta.File("nao-existe.xml")), EInOutError);
    std::istringstream s("<a>1</a>");
    EXPECT_TRUE(l.CarregarArquivo(s));
    EXPECT_EQ(l.Arquivo, "<a>1</a>");
    std::istringstream truncado("<a>1</a");
    EXPECT_THROW(l.CarregarArquivo(truncado), ELeitorErro);
}

// The normal form a reader scans: what an XML parser reads, so no comment, CDATA section, prefix
// or character reference can make the scan read another value than the document holds.
TEST(Leitor, ReadsTheDocumentAParserReads) {
    struct Caso {
        const char* nome;
        const char* xml;
        const char* normal;
    } casos[] = {
        {"comment and processing instruction", "<?xml version=\"1.0\"?><a><!--<v>1</v>--><?pi x?><v>2</v></a>",
         "<a><v>2</v></a>"},
        {"cdata as escaped text", "<a><v><![CDATA[<b>&amp;</b>]]></v></a>", "<a><v>&lt;b&gt;&amp;amp;&lt;/b&gt;</v></a>"},
        {"references decoded once", "<a><v>&amp;lt; &#233; &#x41;&#13;</v></a>", "<a><v>&amp;lt; \xC3\xA9 A&#13;</v></a>"},
        {"prefixes and namespaces", "<n:a xmlns:n=\"urn:x\" xmlns:s=\"urn:s\"><n:v n:k='1'>2</n:v><s:w/><u xmlns=\"\"/></n:a>",
         "<a xmlns=\"urn:x\"><v k=\"1\">2</v><w xmlns=\"urn:s\"></w><u xmlns=\"\"></u></a>"},
        {"start tag spelt oddly", "<a><v\n>3</v\n ><w  k = \"a&quot;b\"/></a>", "<a><v>3</v><w k=\"a&quot;b\"></w></a>"},
        {"doctype in a comment", "<!-- <!DOCTYPE a> --><a>1</a>", "<a>1</a>"},
        {"attribute references", "<a k=\"x&amp;y&#38;z&lt;&#9;&quot;\" j='\"'/>",
         "<a k=\"x&amp;y&amp;z&lt;&#9;&quot;\" j=\"&quot;\"></a>"},
    };
    // The normal form writes xmlns only where the namespace differs from the parent's: v inherits
    // urn:x, while w and u declare their own. Text is decoded and escaped again, so "&#233;"
    // becomes the letter itself, but "&#13;" stays a reference, because a parser reads a bare
    // carriage return as a line feed.
    for (const Caso& c : casos) {
        TLeitor l;
        l.CarregarXML(c.xml);
        EXPECT_EQ(l.Arquivo, c.normal) << c.nome;
    }
    TLeitor l;
    l.CarregarXML("<n:a xmlns:n=\"urn:x\"><n:b><n:c>1</n:c></n:b><d/></n:a>");
    ASSERT_EQ(l.Raiz().Filhos.size(), 2u);
    EXPECT_EQ(l.Raiz().Namespace, "urn:x");
    EXPECT_EQ(l.Raiz().Filhos[0].Filhos[0].Nome, "c");
    const TElementoXml& d = l.Raiz().Filhos[1];
    // Inicio and Fim are places in Arquivo, with Fim just past the end tag. Since d has no
    // namespace inside a parent that has one, its text carries an empty xmlns.
    EXPECT_EQ(l.Arquivo.substr(d.Inicio, d.Fim - d.Inicio), "<d xmlns=\"\"></d>");

    // Refused: a document type, a text that is no XML (with the parser's line), an empty text.
    for (const char* recusado : {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a>\n<b>1</a>", "", "texto"}) {
        TLeitor r;
        EXPECT_THROW(r.CarregarXML(recusado), ELeitorErro) << recusado;
    }
    try {
        TLeitor r;
        r.CarregarXML("<a>\n<b>1</a>");
    } catch (const ELeitorErro& e) {
        // Only the start of the message is compared, as the rest is the parser's own wording. This
        // text is also in the list above, which proves that it raises the error, so the missing
        // failure after the call hides nothing.
        EXPECT_EQ(e.Message().rfind("O XML não pôde ser lido (linha 2): ", 0), 0u) << e.Message();
    }

    // An Arquivo assigned by the caller is parsed by NormalizarArquivo, once.
    TLeitor n;
    n.Arquivo = "<a><!--x--><b>1</b></a>";
    n.NormalizarArquivo();
    EXPECT_EQ(n.Arquivo, "<a><b>1</b></a>");
    // The second call finds the text already normal and must leave it as it is.
    n.NormalizarArquivo();
    EXPECT_EQ(n.Arquivo, "<a><b>1</b></a>");
}

TEST(Leitor, ReadsBackWhatTheWriterWrote) {
    const TDateTime emissao = EncodeDateTime(2024, 5, 2, 14, 5, 9);
    // Writes a small NF-e with TGerador and reads it back with TLeitor, so the two must agree on
    // each format used here.
    TGerador g;
    g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe35240511222333000181550010000001231123456780\"");
    g.wGrupo("ide", "B01");
    g.wCampo(tcInt, "B02", "cUF", 2, 2, 1, 35);
    g.wCampo(tcStr, "B04", "natOp", 1, 60, 1, "Venda de mercadoria & serviço");
    g.wCampo(tcDatHor, "B09", "dhEmi", 19, 19, 1, emissao);
    // An optional field with a zero date must read back as zero, the value an absent date gives.
    g.wCampo(tcDat, "B10", "dSaiEnt", 10, 10, 0, TDateTime(0));
    g.wGrupo("/ide");
    g.wGrupo("dest", "E01");
    g.wCampoCNPJCPF("E02", "E03", "529.982.247-25");
    g.wGrupo("/dest");
    for (int item = 1; item <= 3; ++item) {
        g.wGrupo("det nItem=\"" + std::to_string(item) + "\"", "H01");
        g.wGrupo("prod", "I01");
        g.wCampo(tcStr, "I02", "cProd", 1, 60, 1, "P" + std::to_string(item));
        g.wCampo(tcDe4, "I10", "qCom", 1, 15, 1, 1.5 * item);
        g.wCampo(tcDe10, "I10a", "vUnCom", 1, 21, 1, 2.0 / 3.0);
        // Two decimal places, with halves going away from zero: -12.345 reads back as -12.35 and
        // three times it, -37.035, as -37.04.
        g.wCampo(tcDe2, "I11", "vProd", 1, 15, 1, -12.345 * item);
        g.wCampo(tcInt64, "I11a", "nFCI", 1, 15, 1, int64_t(-9000000000LL));
        g.wGrupo("/prod");
        g.wGrupo("/det");
    }
    g.wGrupo("/infNFe");
    g.wGrupo("/NFe");
    ASSERT_TRUE(g.ListaDeAlertas.empty()) << g.ListaDeAlertas.front();

    TLeitor l;
    // The writer's text is assigned as it is, without NormalizarArquivo, so the plain read has to
    // cope with it directly.
    l.Arquivo = g.ArquivoFormatoXML;
    ASSERT_NE(l.rExtrai(1, "infNFe"), "");
    EXPECT_EQ(l.rAtributo("Id").AsString(), "NFe35240511222333000181550010000001231123456780");
    l.rExtrai(2, "ide");
    EXPECT_EQ(l.rCampo(tcInt, "cUF").AsInteger(), 35);
    // The "ç" comes back as "c" because the writer removes accents here, whereas "&" survives
    // being escaped and decoded.
    EXPECT_EQ(l.rCampo(tcStr, "natOp").AsString(), "Venda de mercadoria & servico");
    EXPECT_EQ(l.rCampo(tcDatHor, "dhEmi").AsDateTime(), emissao);
    EXPECT_EQ(l.rCampo(tcDat, "dSaiEnt").AsDateTime(), TDateTime(0));
    l.rExtrai(2, "dest");
    EXPECT_EQ(l.rCampoCNPJCPF(), "52998224725");
    int itens = 0;
    // The loop ends at the first item not found; without the count checked after it, a reader that
    // found no det at all would pass.
    for (int item = 1; !l.rExtrai(2, "det", "", item).empty(); ++item) {
        ++itens;
        l.rExtrai(3, "prod");
        EXPECT_EQ(l.rCampo(tcStr, "cProd").AsString(), "P" + std::to_string(item));
        EXPECT_DOUBLE_EQ(l.rCampo(tcDe4, "qCom").AsFloat(), 1.5 * item);
        EXPECT_DOUBLE_EQ(l.rCampo(tcDe10, "vUnCom").AsFloat(), 0.6666666667);
        EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, "vProd").AsFloat(), item == 1 ? -12.35 : item == 2 ? -24.69 : -37.04);
        EXPECT_EQ(l.rCampo(tcInt64, "nFCI").AsInt64(), -9000000000LL);
    }
    EXPECT_EQ(itens, 3);
}

namespace {
// Each list of an index holds, in document order, every element of the namespace read whose name
// is its own in capitals, and each such element is in its list once.
void ConfereListas(const TIndiceXml& indice, const std::string& caso) {
    // Counts how many times each element turns up in the lists; the last loop checks the totals.
    std::vector<int> vezes(indice.Elementos().size(), 0);
    for (int32_t n = 0; n < int32_t(indice.NumeroDeListas()); ++n) {
        const TListaNome lista = indice.Lista(n);
        // A name gets a list only if some element has it, and the next line relies on a first
        // entry.
        ASSERT_FALSE(lista.empty()) << caso;
        std::string nome(indice.Nome(indice.Elementos()[lista[0].Elemento]));
        for (char& c : nome) c = MaiusculaDoIndice(c);
        // Looking the name up in capitals must lead back to this same list; spellings that differ
        // only in case share one.
        EXPECT_EQ(indice.NumeroDaLista(nome), n) << caso << " " << nome;
        for (size_t k = 0; k < lista.size(); ++k) {
            const TElementoIndice& e = indice.Elementos()[lista[k].Elemento];
            std::string deste(indice.Nome(e));
            for (char& c : deste) c = MaiusculaDoIndice(c);
            EXPECT_EQ(deste, nome) << caso;
            EXPECT_EQ(e.Lista, n) << caso;
            EXPECT_EQ(lista[k].Inicio, e.Inicio) << caso;
            if (k > 0) {
                EXPECT_LT(lista[k - 1].Inicio, lista[k].Inicio) << caso;
            }
            ++vezes[lista[k].Elemento];
        }
    }
    // Elements outside the namespace read are foreign and belong in no list; the others must be in
    // exactly one, once.
    for (size_t i = 0; i < vezes.size(); ++i)
        EXPECT_EQ(vezes[i], indice.Elementos()[i].Estrangeiro ? 0 : 1) << caso << " element " << i;
}
}  // namespace

// The index the parse makes as it writes the normal form is the index of that text: the same
// elements, places, parents, namespaces read and lists, whatever namespaces and prefixes the
// document uses and whichever namespace is read, and however many names it holds (names met
// again after many others, more of them than a fiscal document has).
TEST(Leitor, TheIndexMadeByTheParseIsTheIndexOfItsText) {
    std::string muitos = "<r xmlns=\"urn:n\">";
    // The three rounds step by 1, 2 and 3 and write 700, 350 and 234 elements, so many names
    // return after hundreds of others. Each number divisible by 3 also holds a C0, which shares
    // its list with c0 and has many different parents.
    for (int volta = 0; volta < 3; ++volta)
        for (int i = 0; i < 700; i += 1 + volta) muitos += "<c" + std::to_string(i) + (i % 3 ? "/>" : "><C0>x</C0></c" + std::to_string(i) + ">");
    muitos += "</r>";
    const std::string documentos[] = {
        "<r xmlns=\"urn:n\"><g a=\"1\"><v>1</v><V>2</V></g><x xmlns=\"urn:o\"><v>9</v><y xmlns=\"urn:n\"><v>3</v></y></x>"
        "<e/><g><v>4</v></g></r>",
        "<p:r xmlns:p=\"urn:n\" xmlns:q=\"urn:o\"><p:g><q:v>1</q:v><p:v q:k=\"x\">2</p:v></p:g><w xmlns=\"\"><v/></w></p:r>",
        "<r><g><v>1</v></g><h xmlns=\"urn:n\"><v>2</v><i xmlns=\"\"><v>3</v></i></h></r>",
        "<?xml version=\"1.0\"?><!--c--><r xmlns=\"urn:n\"><a><![CDATA[<v>x</v>]]></a><?pi <v>?><b>&lt;v&gt;</b></r>",
        muitos,
    };
    for (const std::string& xml : documentos)
        for (const char* ns : {"", "urn:n", "urn:o"}) {
            TIndiceXml feito(ns, xml.size());
            // This overload writes the normal text into the index, so the one it returns is empty
            // and feito.Texto() holds the document. It must run before lido is built, which parses
            // that same text afresh.
            const TXmlNormal normal = NormalizarXml(xml, feito);
            EXPECT_TRUE(normal.Texto.empty());
            const TIndiceXml lido(feito.Texto(), ns);
            const std::string caso = xml.substr(0, 120) + " / " + ns;
            ASSERT_TRUE(lido.Valido()) << caso;
            ASSERT_TRUE(feito.Valido()) << caso;
            // Making the index along the way must not change the text that the plain overload
            // gives.
            EXPECT_EQ(feito.Texto(), NormalizarXml(xml).Texto) << caso;
            ASSERT_EQ(feito.Elementos().size(), lido.Elementos().size()) << caso;
            for (size_t i = 0; i < lido.Elementos().size(); ++i) {
                const TElementoIndice& a = feito.Elementos()[i];
                const TElementoIndice& b = lido.Elementos()[i];
                // Lista is compared as well, so both ways must number their lists alike and not
                // merely fill them with the same elements.
                EXPECT_EQ(std::tie(a.Inicio, a.FimAbertura, a.InicioFecho, a.Fim, a.Pai, a.NomeInicio, a.NomeTamanho,
                                   a.Lista, a.Estrangeiro),
                          std::tie(b.Inicio, b.FimAbertura, b.InicioFecho, b.Fim, b.Pai, b.NomeInicio, b.NomeTamanho,
                                   b.Lista, b.Estrangeiro))
                    << caso << " element " << i;
            }
            ASSERT_EQ(feito.NumeroDeListas(), lido.NumeroDeListas()) << caso;
            for (int32_t n = 0; n < int32_t(lido.NumeroDeListas()); ++n) {
                ASSERT_EQ(feito.Lista(n).size(), lido.Lista(n).size()) << caso;
                for (size_t k = 0; k < lido.Lista(n).size(); ++k)
                    EXPECT_EQ(feito.Lista(n)[k].Elemento, lido.Lista(n)[k].Elemento) << caso;
            }
            // Names that a document lacks are asked for too, and both indexes must give the same
            // answer for them.
            for (const char* nome : {"V", "G", "W", "Y", "A", "B", "C0", "C699"})
                EXPECT_EQ(feito.NumeroDaLista(nome), lido.NumeroDaLista(nome)) << caso << " " << nome;
            // Two indexes with the same error would agree with each other, so each is also checked
            // on its own.
            ConfereListas(feito, caso);
            ConfereListas(lido, caso);
        }
}
