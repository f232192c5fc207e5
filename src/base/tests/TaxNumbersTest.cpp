/*
 * Checks the CNPJ and CPF validators with numbers whose check digits are right, wrong or missing,
 * masked and bare. The loops stream the tried string, so a failure names the number that caused
 * it.
 */
#include <gtest/gtest.h>

#include "base/TaxNumbers.h"

namespace vantre {
namespace {

TEST(TaxNumbers, Cnpj) {
    for (const char* ok : {"11.222.333/0001-81", "11222333000181", " 11 222 333 0001 81 ", "45.997.418/0001-53"})
        EXPECT_TRUE(ValidaCNPJ(ok)) << ok;
    for (const char* bad : {"11.222.333/0001-82", "11.222.333/0001-71", "1122233300018", "112223330001811", "",
                            "abcdefghijklmn", "11.222.333/0001-8"})
        EXPECT_FALSE(ValidaCNPJ(bad)) << bad;
}

// The alphanumeric CNPJ: 12 characters 0-9/A-Z valued by their code minus 48, two check digits.
TEST(TaxNumbers, CnpjAlfanumerico) {
    // In 12ABC34501DE35 the letter A counts 17; the weighted sum of the first 12 characters is
    // 459, which leaves 8 by 11 and gives 11 - 8 = 3. With that 3 included the sum is 424, which
    // leaves 6 and gives 5.
    for (const char* ok : {"12ABC34501DE35", "12.ABC.345/01DE-35", "ABCDEFGHIJKL80", "00ABC12300AB02", "0000ZZZZ000130"})
        EXPECT_TRUE(ValidaCNPJ(ok)) << ok;
    for (const char* bad : {"12ABC34501DE36", "12ABC34501DF35", "12abc34501de35", "12ABC34501DE3A", "12ABC34501D35",
                            "12ABC34501DE350", "12ABC-34501DE35#X"})
        EXPECT_FALSE(ValidaCNPJ(bad)) << bad;
    EXPECT_EQ(CNPJCPFSemMascara(" 12.abc.345/01DE-35 "), "12abc34501DE35");
    EXPECT_TRUE(CNPJConfere("12ABC34501DE35"));
    EXPECT_FALSE(CNPJConfere("12.ABC.345/01DE-35"));  // the mask is not part of the number
}

TEST(TaxNumbers, Cpf) {
    for (const char* ok : {"529.982.247-25", "52998224725", "111.444.777-35", "123.456.789-09"})
        EXPECT_TRUE(ValidaCPF(ok)) << ok;
    // Eleven zeros satisfy both check digit sums, so refusing them takes a rule of its own.
    for (const char* bad : {"529.982.247-24", "529.982.247-15", "5299822472", "529982247250", "000.000.000-00",
                            "00000000000", "", "529.982.247-2x"})
        EXPECT_FALSE(ValidaCPF(bad)) << bad;
}

}  // namespace
}  // namespace vantre
