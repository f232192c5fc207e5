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

TEST(TaxNumbers, Cpf) {
    for (const char* ok : {"529.982.247-25", "52998224725", "111.444.777-35", "123.456.789-09"})
        EXPECT_TRUE(ValidaCPF(ok)) << ok;
    for (const char* bad : {"529.982.247-24", "529.982.247-15", "5299822472", "529982247250", "000.000.000-00",
                            "00000000000", "", "529.982.247-2x"})
        EXPECT_FALSE(ValidaCPF(bad)) << bad;
}

}  // namespace
}  // namespace vantre
