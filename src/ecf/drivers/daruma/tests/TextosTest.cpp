// The Daruma unit's tables without a printer: the texts of the reply, extended, maker and library
// codes, the document selector of the tape-memory readings, and the formatting and barcode tags
// (the barcode in both the Daruma and the ESC/ECF forms).
#include <gtest/gtest.h>

#include <string>

#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/daruma/DAZaECFDarumaTextos.h"
#include "support/ecf/DAZaECFTeste.h"
#include "support/ecf/DonoECFTeste.h"

namespace vantre::test {
namespace {

using std::string;

// A code with no text of its own falls back to a generic message with the number padded to two
// digits, so 7 reads as 07. Code 0 gives an empty text, not a message.
TEST(DarumaTextos, CodesWithoutATextOfTheirOwn) {
    EXPECT_EQ(DescricaoErroRespostaDaruma(0), "");
    EXPECT_EQ(DescricaoErroRespostaDaruma(7), "Erro retornado pelo ECF: 07");
    EXPECT_EQ(DescricaoErroRespostaDaruma(99), "Erro retornado pelo ECF: 99");
    EXPECT_EQ(DescricaoErroRespostaDaruma(84), "Impressora não está respondendo");

    // The undocumented codes include the edges of the table: 0 lies just below 1, 180 and 183 fill
    // a gap between 179 and 184, and 302 follows 301.
    for (int c : {0, -1, 180, 183, 200, 250, 300, 302})
        EXPECT_EQ(TDAZaECFDaruma::DescricaoErroEstendido(c), "Erro não documentado") << c;
    EXPECT_EQ(TDAZaECFDaruma::DescricaoErroEstendido(1), "ECF com falha mecânica");
    EXPECT_EQ(TDAZaECFDaruma::DescricaoErroEstendido(179),
              "Última RZ a mais de 30 dias. Comando de RZ deve informar data correta");
    EXPECT_EQ(TDAZaECFDaruma::DescricaoErroEstendido(301), "CFBP Inibido");
    EXPECT_EQ(TDAZaECFDaruma::DescricaoErroEstendido(184), "Parâmetro só pode ser \"A\" ou \"T\"");

    // The function takes one byte, hence the cast. 0 and 207 lie just outside the codes that have
    // texts below, and 2 is a gap among them.
    for (int c : {2, 255, 0, 207}) EXPECT_EQ(DescricaoErroFabricante(uint8_t(c)), "Erro não catalogado!") << c;
    EXPECT_EQ(DescricaoErroFabricante(1), "Falha mecânica reportada pela bios");
    EXPECT_EQ(DescricaoErroFabricante(206), "Inibido por comando");

    EXPECT_EQ(TDAZaECFDaruma::DescricaoRetornoDLL(-101), TDAZaECFDaruma::DescricaoRetornoDLL(-102));
    EXPECT_EQ(TDAZaECFDaruma::DescricaoRetornoDLL(-101), "Erro ao LER ou ESCREVER arquivo.");
    EXPECT_EQ(TDAZaECFDaruma::DescricaoRetornoDLL(1), "Operação realizada com sucesso.");
    for (int c : {-111, 2, -120, 1000}) EXPECT_EQ(TDAZaECFDaruma::DescricaoRetornoDLL(c), "Erro desconhecido.") << c;
}

// The selector has 31 positions, each '0' or '1'. Naming two documents still leaves a run of ones
// at the end, so the ones cannot be counted to learn how many documents were asked for. An empty
// set selects the same as docTodos.
TEST(DarumaTextos, TheDocumentSelectorOfTheTapeReadings) {
    EXPECT_EQ(TDAZaECFDaruma::MontaDocumentos({docCF, docRG}), "0010000000000000101111111111111");
    EXPECT_EQ(TDAZaECFDaruma::MontaDocumentos({docTodos}), string(31, '1'));
    EXPECT_EQ(TDAZaECFDaruma::MontaDocumentos({}), string(31, '1'));
}

TEST(DarumaTextos, FormattingTags) {
    // The sequences are held as strings because the closing ones end in a NUL, which needs the
    // explicit length 3; a plain literal would lose it. Tags are matched by case, so "<N>" gives
    // nothing, and neither does a barcode tag here.
    const struct {
        const char* Tag;
        string Sequencia;
    } casos[] = {
        {"<e>", "\x1B\x57\x01"}, {"</e>", string("\x1B\x57\x00", 3)}, {"<n>", "\x1B\x47\x01"}, {"<N>", ""},
        {"</n>", string("\x1B\x47\x00", 3)}, {"<s>", "\x1B\x2D\x01"}, {"</s>", string("\x1B\x2D\x00", 3)},
        {"<c>", "\x1B\x0F"}, {"</c>", "\x12"}, {"<i>", ""}, {"<ean13>", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(TraduzirTagDaruma(c.Tag), c.Sequencia) << c.Tag;
}

TEST(DarumaTextos, BarcodesInTheDarumaAndTheEscECFForms) {
    TDonoECFTeste dono;
    TDAZaECFDaruma& daruma = dono.Cria<TDAZaECFDaruma>();
    daruma.ConfigBarras().LarguraLinha = 3;
    daruma.ConfigBarras().Altura = 0;
    daruma.ConfigBarras().MostrarCodigo = true;
    const string codigo = "7891234567895";
    // The fields are text here: type 01, width 3, height 0 sent as 05, and 01 for showing the
    // code, then the code and a NUL. The literal is split after \x1B because the letter b is a hex
    // digit and would be taken into the escape.
    EXPECT_EQ(daruma.TraduzirTagBloco("<ean13>", codigo), string("\x1B" "b" "01" "3" "05" "01") + codigo + '\0');
    EXPECT_EQ(daruma.TraduzirTagBloco("<qrcode>", codigo), codigo);
    EXPECT_EQ(daruma.TraduzirTagBloco("<EAN13>", codigo), codigo);  // the tags are lower case
    // Values beyond the limits are cut, not refused: width 9 goes out as 5 and height 120 as 99.
    daruma.ConfigBarras().LarguraLinha = 9;
    daruma.ConfigBarras().Altura = 120;
    daruma.ConfigBarras().MostrarCodigo = false;
    EXPECT_EQ(daruma.TraduzirTagBloco("<code11>", "12"), string("\x1B" "b" "11" "5" "99" "00") + "12" + '\0');

    // Another driver that borrows the sequences (the ESC/ECF driver) gets the binary fields.
    TDonoECFTeste outroDono;
    TDAZaECFTeste& outro = outroDono.Cria<TDAZaECFTeste>();
    outro.ConfigBarras().LarguraLinha = 3;
    outro.ConfigBarras().Altura = 0;
    outro.ConfigBarras().MostrarCodigo = true;
    // The same settings now give single bytes: 1, 3, 32h (50) for the height of 0, and 1. The tail
    // starts with a NUL, so without its length of 3 it would be an empty string.
    EXPECT_EQ(TraduzirTagBlocoDaruma("<ean13>", codigo, outro),
              string("\x1B" "b\x01\x03\x32\x01") + codigo + string("\0\x16\x12", 3));
    EXPECT_EQ(TraduzirTagBlocoDaruma("<i>", codigo, outro), codigo);
}

}  // namespace
}  // namespace vantre::test
