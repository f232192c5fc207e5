#include <gtest/gtest.h>

#include "fiscal/model/DFeTexto.h"

using namespace vantre;

namespace {

struct CasoTexto {
    const char* entrada;
    int colunas;
    const char* esperado;
};

}  // namespace

TEST(DFeTexto, DividirEmLinhasOverBlanksBreaksAndTags) {
    const CasoTexto casos[] = {
        {"abc def ghi", 3, "abc \r\ndef \r\nghi"},          // the blank right after N joins the line
        {"abcdefgh", 3, "abc\r\ndef\r\ngh"},                // no blank: exactly N
        {"ab cdefg", 4, "ab \r\ncdef\r\ng"},                // ends after the last blank
        {"abc   def", 3, "abc \r\ndef"},                    // blanks in front of the rest are skipped
        {"ab\r\ncd", 10, "ab\r\ncd"},                       // a line break ends the line
        {"ab\r\n\r\ncd", 10, "ab\r\n\r\ncd"},               // a second one starts an empty line
        {"abc\r\ndefgh", 3, "abc\r\ndef\r\ngh"},            // the break right after N ends that line only
        {"<n>abc</n>", 5, "<n>ab\r\nc</n>"},                // tags count as characters
        {"ação 中文 €", 20, "ação ?? €"},                   // through CP1252: what it lacks is "?"
        {"sem quebra", 0, "sem quebra"},                    // no width: unchanged
        {"", 5, ""},
        {"CNPJ: 11.222.333/0001-81 <n>ACME</n>", 20, "CNPJ: \r\n11.222.333/0001-81 \r\n<n>ACME</n>"},
    };
    for (const CasoTexto& c : casos) EXPECT_EQ(DividirEmLinhas(c.entrada, c.colunas), c.esperado) << c.entrada;
}

TEST(DFeTexto, AlinharColunasWithZeroToThreeSeparators) {
    const CasoTexto casos[] = {
        {"abc", 6, "abc   "},                  // none: padded on the right
        {"abcdefgh", 4, "abcd"},              // cut to N
        {"  a|b  ", 6, "a    b"},             // one: trimmed, first left, last at column N
        {"a|b|c", 7, "a  b  c"},              // two, even share
        {"a|b|c", 8, "a  b   c"},             // the last separator gets the blank left over
        {"a|b|c|d", 10, "a  b  c  d"},        // three: 6 blanks, 2 2 2
        {"a|b|c|d", 11, "a  b  c   d"},       // 7 blanks, 2 2 3
        {"abcdef|g", 4, "abcd"},              // the separator cut away
        {"Total|1.234,50", 20, "Total       1.234,50"},
        {"#|Código|Descrição|Qtde|Un|Valor unit.|Valor total", 64,
         "#   Código   Descrição   Qtde   Un    Valor unit.    Valor total"},
        {"#|Código|Descrição|Qtde|Un|Valor unit.|Valor total", 48,
         "# Código Descrição Qtde Un Valor unit. Valor tot"},
    };
    for (const CasoTexto& c : casos) {
        const std::string r = AlinharColunas(c.entrada, c.colunas, "|");
        EXPECT_EQ(r, c.esperado) << c.entrada << " / " << c.colunas;
    }
}

TEST(DFeTexto, PaddingAndCentring) {
    EXPECT_EQ(CompletarDireita("ab", 4, U'-'), "ab--");
    EXPECT_EQ(CompletarDireita("abcdef", 4), "abcd");
    EXPECT_EQ(CompletarEsquerda("ação", 6), "  ação");
    EXPECT_EQ(CompletarEsquerda("-1,00", 8), "   -1,00");
    EXPECT_EQ(Centralizar(" Pendente de autorização ", 48, U'='),
              "=========== Pendente de autorização ============");
    EXPECT_EQ(Centralizar("abcdef", 4), "abcd");
    EXPECT_EQ(ZerosEsquerda(7, 3), "007");
    EXPECT_EQ(ZerosEsquerda(1234, 3), "1234");
}

TEST(DFeTexto, FormatarFoneByDigitCount) {
    const struct {
        const char* fone;
        const char* esperado;
    } casos[] = {
        {"1234567", "0123-4567"},                // missing digits become 0
        {"12345678", "1234-5678"},
        {"912345678", "91234-5678"},
        {"(11) 3333-4444", "(11)3333-4444"},
        {"01133334444", "(11)3333-4444"},        // a long-distance 0 in front: still an area code
        {"08001234567", "0800-123-4567"},        // 0800 and 0300 numbers in their own form
        {"03003334444", "0300-333-4444"},
        {"11987654321", "(11)98765-4321"},
        {"551133334444", "+55(11)3333-4444"},
        {"5511987654321", "+55(11)98765-4321"},
        {"005511987654321", "+55(11)98765-4321"},  // leading zeros go first
        {"995511987654321", "+55(11)98765-4321"},  // more than 13: the 13 rightmost
        {"", ""},
        {"000", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatarFone(c.fone), c.esperado) << c.fone;
}

TEST(DFeTexto, DocumentMasks) {
    const struct {
        const char* cep;
        const char* esperado;
    } ceps[] = {{"1234", "01234-000"}, {"12345", "12345-000"}, {"1234567", "01234-567"}, {"12345678", "12345-678"},
                {"12345-678", "12345-678"}};
    for (const auto& c : ceps) EXPECT_EQ(FormatarCEP(c.cep), c.esperado) << c.cep;
    EXPECT_EQ(FormatarCEP(1310100), "01310-100");

    EXPECT_EQ(FormatarCNPJ("12345678000195"), "12.345.678/0001-95");
    EXPECT_EQ(FormatarCNPJ("123"), "00.000.000/0001-23");
    EXPECT_EQ(FormatarCNPJ("12abc34501de35"), "12.ABC.345/01DE-35");
    EXPECT_EQ(FormatarCPF("12345678909"), "123.456.789-09");
    EXPECT_EQ(FormatarCPF("191"), "000.000.001-91");
    EXPECT_EQ(FormatarDocumento(""), "");
    EXPECT_EQ(FormatarDocumento("sem número"), "");
    EXPECT_EQ(FormatarDocumento("123.456.789-09"), "123.456.789-09");
    EXPECT_EQ(FormatarDocumento("12345678000195"), "12.345.678/0001-95");

    EXPECT_EQ(FormatarIE("110042490114", "SP"), "110.042.490.114");
    EXPECT_EQ(FormatarIE("P011004243002", "SP"), "P-01100424.3/002");
    EXPECT_EQ(FormatarIE("0623079040081", "mg"), "062.307.904/0081");
    EXPECT_EQ(FormatarIE("123456789", "BA"), "1234567-89");
    EXPECT_EQ(FormatarIE("12345678", "BA"), "123456-78");
    EXPECT_EQ(FormatarIE("isento", "SP"), "isento");
    EXPECT_EQ(FormatarIE(" 12345 ", "SP"), "12345");  // no mask of that length: as given
}

TEST(DFeTexto, NumberAndDateForms) {
    const struct {
        double valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {1234.5, "", "1.234,50"},          {1234.5, ",0.00", "1.234,50"},  {1234.5, "0", "1235"},
        {2.675, ",0.00", "2,68"},          {3, "-,0.00", "-3,00"},         {0.5, "+,0.00", "+0,50"},
        {1234567.891, ",0.000", "1.234.567,891"}, {0, ",0.0000", "0,0000"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatFloatBr(c.valor, c.mascara), c.esperado) << c.mascara;
    EXPECT_EQ(MascaraCasasDecimais(0), "0");
    EXPECT_EQ(MascaraCasasDecimais(-1), "0");
    EXPECT_EQ(MascaraCasasDecimais(2), ",0.00");
    EXPECT_EQ(MascaraCasasDecimais(4), ",0.0000");

    const TDateTime quando = EncodeDateTime(2026, 3, 7, 9, 5, 4);
    EXPECT_EQ(FormatarDataHora(quando), "07/03/2026 09:05:04");
    EXPECT_EQ(FormatarDataHora(quando, "DD/MM/YYYY"), "07/03/2026");
}
