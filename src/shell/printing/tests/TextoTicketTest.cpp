#include <gtest/gtest.h>

#include "shell/printing/TextoTicket.h"

namespace vantre::test {
namespace {

TEST(TextoTicketTest, AlinhaTextoAlinhaPreencheECorta) {
    struct Caso {
        const char* texto;
        const char* alinhamento;
        int largura;
        const char* preenchimento;
        const char* esperado;
    } casos[] = {
        {"ABC", "C", 8, ".", "..ABC..."},   // the odd extra fill goes to the right
        {"ABC", "E", 6, "-*", "ABC---"},    // only the first fill character counts
        {"ABC", "D", 6, " ", "   ABC"},
        {"ABC", "D", 2, ".", "AB"},         // too long: the beginning stays, whatever the alignment
        {"ABCDE", "C", 3, ".", "ABC"},
        {"ABC", "X", 5, ".", "ABC"},        // unknown code: unchanged
        {"ABCDEF", "X", 3, ".", "ABC"},     // ... but still cut
        {"AÇÃO", "D", 6, ".", "..AÇÃO"},    // widths count characters, not bytes
        {"PÃO", "C", 5, "É", "ÉPÃOÉ"},
        {"", "E", 3, "", "   "},            // no fill given: blanks
    };
    for (const auto& c : casos)
        EXPECT_EQ(AlinhaTexto(c.texto, c.alinhamento, c.largura, c.preenchimento), c.esperado)
            << c.texto << " " << c.alinhamento << " " << c.largura;
}

TEST(TextoTicketTest, QuebraTextoPoeAsContinuacoesSobAPrimeiraLinha) {
    const std::string texto = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    EXPECT_EQ(QuebraTexto(texto, 10, "-> ", "|"),
              "-> ABCDEFGHIJ|\r\n"
              "   KLMNOPQRST \r\n"
              "   UVWXY      ");
    EXPECT_EQ(QuebraTexto("ABCDEFGHIJK", 10, "", ""), "ABCDEFGHIJ\r\nK         ");
    EXPECT_EQ(QuebraTexto("ABCDEFGHIJ", 10, "", ""), "ABCDEFGHIJ");  // exactly one line
    EXPECT_EQ(QuebraTexto("", 4, "[", "]"), "[    ]");
    EXPECT_EQ(QuebraTexto("FEIJÃO TROPEIRO", 7, "", ""), "FEIJÃO \r\nTROPEIR\r\nO      ");
    EXPECT_EQ(QuebraTexto("ABC", 0, "<", ">"), "<>");  // a zero width ends instead of looping
}

TEST(TextoTicketTest, CompletaTextoERepeteCaractere) {
    EXPECT_EQ(CompletaTexto(" ab ", 4, false, U'0'), "00AB");
    EXPECT_EQ(CompletaTexto("abcdef", 4, false, U'0'), "CDEF");
    EXPECT_EQ(CompletaTexto("abcdef", 4, true, U'0'), "ABCD");
    EXPECT_EQ(CompletaTexto("ab", 4, true, 0), "AB  ");
    EXPECT_EQ(CompletaTexto("são", 5, false, U'x'), "XXSÃO");  // the fill is upper-cased too

    EXPECT_EQ(RepeteCaractere("=*", 5), "=====");
    EXPECT_EQ(RepeteCaractere("ç", 3), "ççç");
    EXPECT_EQ(RepeteCaractere("-", 0), "");
    EXPECT_EQ(RepeteCaractere("-", -2), "");
    EXPECT_EQ(RepeteCaractere("", 3), "");
}

}  // namespace
}  // namespace vantre::test
