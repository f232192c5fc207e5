/*
 * Splits an amount over lines and closes the gap that rounding leaves. RateiaProporcional rounds
 * each share by itself, then AcertaRateio compares the shares with the total in whole cents held
 * as integers, so the difference is exact, and converts back to reais at the end.
 */
#include "base/Rateio.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "base/Parcelamento.h"
#include "base/Rounding.h"

namespace vantre {

void AcertaRateio(std::vector<double>& partes, double total, const std::vector<double>& pesos,
                  const std::vector<double>& tetos) {
    const size_t n = partes.size();
    if (n == 0) return;
    std::vector<int64_t> c(n);
    int64_t soma = 0;
    for (size_t i = 0; i < n; ++i) soma += c[i] = Centavos(partes[i]);
    int64_t resto = Centavos(total) - soma;

    // The lines by weight, largest first (equal weights in their own order).
    std::vector<size_t> ordem(n);
    std::iota(ordem.begin(), ordem.end(), size_t(0));
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return pesos[a] > pesos[b]; });

    for (size_t k = 0; k < n && resto != 0; ++k) {
        const size_t i = ordem[k];
        if (resto > 0) {
            // Room left under the ceiling, 0 for a share already above it. All that fits moves in
            // one step.
            const int64_t cabe = tetos.empty() ? resto : std::max<int64_t>(0, Centavos(tetos[i]) - c[i]);
            const int64_t d = std::min(resto, cabe);
            c[i] += d;
            resto -= d;
        } else {
            // A share gives up no more than it has: with resto -3 and c[i] 2 it drops to 0 and -1
            // passes to the next line.
            const int64_t d = std::min(-resto, std::max<int64_t>(0, c[i]));
            c[i] -= d;
            resto += d;
        }
    }
    // More than every ceiling allows: the largest line takes it.
    if (resto > 0) c[ordem.front()] += resto;
    for (size_t i = 0; i < n; ++i) partes[i] = Reais(c[i]);
}

std::vector<double> RateiaProporcional(double valor, const std::vector<double>& bases, bool limitado) {
    std::vector<double> partes(bases.size(), 0.0);
    const double soma = std::accumulate(bases.begin(), bases.end(), 0.0);
    if (soma <= 0 || valor <= 0) return partes;
    for (size_t i = 0; i < bases.size(); ++i) partes[i] = RoundHalfEven(bases[i] / soma * valor, 2);
    // Three equal bases and 10.00, not limited: 3.33 each makes 9.99, so the first line gets the
    // spare cent and ends at 3.34.
    AcertaRateio(partes, valor, bases, limitado ? bases : std::vector<double>{});
    return partes;
}

}  // namespace vantre
