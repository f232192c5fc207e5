// Sharing an amount over lines: the shares add up to the amount to the cent, none below 0, none
// above its line where lines cap them, the leftover on the largest line that can take it.

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "base/Parcelamento.h"
#include "base/Rateio.h"

namespace vantre {
namespace {

TEST(Rateio, SharesAddUpWithinTheirLines) {
    struct Caso {
        const char* nome;
        double valor;
        std::vector<double> bases;
        bool limitado;
        std::vector<double> partes;
    } casos[] = {
        {"thirds", 10.00, {10, 10, 10}, true, {3.34, 3.33, 3.33}},
        // 0.01 + 3 x 10.00 sharing 0.02: the three lines round to 0.01 each, one too many; the cent
        // comes off the largest line, not off the line of 0.01
        {"small first line", 0.02, {0.01, 10, 10, 10}, true, {0, 0.00, 0.01, 0.01}},
        {"leftover to the largest", 1.00, {10, 20}, true, {0.33, 0.67}},
        {"one too many, off the largest", 0.03, {0.02, 0.01, 0.01}, true, {0.01, 0.01, 0.01}},
        // halves to even give 0 each: two cents missing, one per line as each is full at 0.01
        {"capped cent by cent", 0.02, {0.01, 0.01, 0.01, 0.01}, true, {0.01, 0.01, 0, 0}},
        {"all of it", 30.01, {0.01, 10, 10, 10}, true, {0.01, 10, 10, 10}},
        {"beyond the lines, uncapped", 5.00, {1, 1}, false, {2.50, 2.50}},
        {"nothing to share", 0, {5, 5}, true, {0, 0}},
        {"no base", 1.00, {0, 0}, true, {0, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<double> r = RateiaProporcional(c.valor, c.bases, c.limitado);
        ASSERT_EQ(r.size(), c.partes.size());
        for (size_t i = 0; i < r.size(); ++i) EXPECT_DOUBLE_EQ(r[i], c.partes[i]) << i;
    }
}

TEST(Rateio, AdjustingSharesComputedElsewhere) {
    // Freight of 0.02 by weight: the shares of 0, 0.01, 0.01, 0.01 are one cent too many, and the
    // first line (weight 0) must not go to -0.01.
    std::vector<double> partes = {0, 0.01, 0.01, 0.01};
    AcertaRateio(partes, 0.02, {0.0001, 0.3333, 0.3333, 0.3333});
    EXPECT_EQ(partes, (std::vector<double>{0, 0, 0.01, 0.01}));
    // Missing cents go to the heaviest line, without a ceiling.
    partes = {0, 0};
    AcertaRateio(partes, 1.00, {0, 0});
    EXPECT_EQ(partes, (std::vector<double>{1.00, 0}));
}

TEST(Rateio, RandomSharesAlwaysAddUp) {
    std::mt19937 gerador(20261215);
    std::uniform_int_distribution<int> linhas(1, 12), centavos(1, 50000), pequenos(1, 30);
    for (int n = 0; n < 2000; ++n) {
        std::vector<double> bases;
        const int k = linhas(gerador);
        for (int i = 0; i < k; ++i) bases.push_back(Reais(i % 3 == 0 ? pequenos(gerador) : centavos(gerador)));
        const int64_t soma = std::accumulate(bases.begin(), bases.end(), int64_t(0),
                                             [](int64_t s, double b) { return s + Centavos(b); });
        const double valor = Reais(std::uniform_int_distribution<int64_t>(0, soma)(gerador));
        const std::vector<double> r = RateiaProporcional(valor, bases, true);
        int64_t total = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_GE(r[i], 0) << n;
            EXPECT_LE(Centavos(r[i]), Centavos(bases[i])) << n;
            total += Centavos(r[i]);
        }
        ASSERT_EQ(total, Centavos(valor)) << n;
    }
}

}  // namespace
}  // namespace vantre
