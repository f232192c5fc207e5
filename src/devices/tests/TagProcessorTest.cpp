// The tag language: finding tags, blocks, the switches and the listing.
#include <gtest/gtest.h>

#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaTagProcessor.h"

namespace vantre {
namespace {

// A processor with one plain tag "<n>" -> "[N]", "</n>" -> "[/N]" and one block "<ce>" -> "{...}".
struct Processador {
    TDAZaTagProcessor p;
    std::vector<std::string> pecas;
    Processador() {
        p.AddTags({"<n>", "</n>"}, {"Liga", "Desliga"}, false);
        p.AddTags({"ce", "<ignorar_tags>"}, {"Centro"}, true);
        p.OnTraduzirTag = [](const std::string& t, std::string& r) { r = t == "<n>" ? "[N]" : "[/N]"; };
        p.OnTraduzirTagBloco = [](const std::string& t, const std::string& c, std::string& r) {
            r = t == "<ce>" ? "{" + c + "}" : c;
        };
        p.OnAdicionarBlocoResposta = [this](const std::string& c) { pecas.push_back(c); };
    }
};

TEST(TagProcessor, DecodesTagsAndBlocks) {
    struct Caso {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"a<n>b</n>c", "a[N]b[/N]c"},
        {"<N>B</N>", "[N]B[/N]"},                      // names are case-insensitive
        {"x<B>y</B>", "x<b>y</b>"},                    // unregistered tags print lower-cased
        {"1 < 2", "1 < 2"},                            // a lone "<" prints unchanged
        {"a < b<n>c", "a < b[N]c"},                    // and does not swallow the next tag
        {"<ce>abc", "abc"},                            // a block without its end tag is dropped
        {"<ce><n>a</n></ce>!", "{[N]a[/N]}!"},         // block content is decoded first
        {"<ignorar_tags><n>a</n></ignorar_tags>", "<n>a</n>"},
        {"<ce>a<ce>b</ce>c</ce>", "{ab}c</ce>"},       // the first end tag of the same name closes
    };
    for (const auto& c : casos) {
        Processador x;
        EXPECT_EQ(x.p.DecodificarTagsFormatacao(c.entrada), c.saida) << c.entrada;
    }
}

TEST(TagProcessor, SwitchesAndOuterPiecesOnly) {
    Processador x;
    EXPECT_EQ(x.p.DecodificarTagsFormatacao("a<ce><n>b</n></ce>c"), "a{[N]b[/N]}c");
    // Only the pieces of the outermost level reach the observer.
    EXPECT_EQ(x.pecas, (std::vector<std::string>{"a", "{[N]b[/N]}", "c"}));

    x.p.IgnorarTags = true;
    EXPECT_EQ(x.p.DecodificarTagsFormatacao("<n>a</n>"), "a");
    EXPECT_EQ(x.p.DecodificarTagsFormatacao("<ce><n>a</n></ce>"), "<n>a</n>");
    x.p.TraduzirTags = false;
    EXPECT_EQ(x.p.DecodificarTagsFormatacao("<n>a</n>"), "<n>a</n>");

    // A failing translator leaves the nesting level as it was.
    Processador y;
    y.p.OnTraduzirTag = [](const std::string&, std::string&) { throw Exception("falhou"); };
    EXPECT_THROW(y.p.DecodificarTagsFormatacao("<n>"), Exception);
    y.p.OnTraduzirTag = nullptr;
    y.pecas.clear();
    y.p.DecodificarTagsFormatacao("a");
    EXPECT_EQ(y.pecas, std::vector<std::string>{"a"});
}

TEST(TagProcessor, TagNamesAndListing) {
    TDAZaTag t;
    t.SetNome("  CE ");
    EXPECT_EQ(t.Nome(), "<ce>");
    t.SetNome("</corte");
    EXPECT_EQ(t.Nome(), "</corte>");

    TDAZaPosPrinter pp;
    std::vector<std::string> l;
    pp.RetornarTags(l, true);
    ASSERT_EQ(l.size(), 78u);
    EXPECT_EQ(l[0], "<e> - Liga Expandido");
    EXPECT_EQ(l[35], "<ce> - Bloco - Texto Centralizado");
    EXPECT_EQ(l[51], "<qrcode> - Bloco - Cod.Barras QrCode");
    EXPECT_EQ(l[56], "<qrcode> - Bloco - Imprime QRCode de acordo com \"ConfigQRCode\"");
    EXPECT_EQ(l[77], "<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco");
    EXPECT_EQ(pp.TagProcessor().Tags.AcharTag("<QRCODE>")->Sequencia, 52);
    pp.RetornarTags(l, false);
    EXPECT_EQ(l[29], "</zera>");
}

}  // namespace
}  // namespace vantre
