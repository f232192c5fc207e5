/*
 * Rounds centavos, products and quotients through one 128-bit integer division, so the factors
 * multiply without overflow and a tie is recognised exactly; a NaN, an infinity or a zero divisor
 * gives 0 instead of an error.
 */
#include "invoices/ValorFixo.h"

#include <cmath>

#include "base/Rounding.h"

namespace vantre {

namespace {

// n / d rounded to the nearest integer, a half to the even one (d != 0).
int64_t DivideMeioPar(__int128 n, __int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d, r = n % d;
    if (r < 0) {  // floor division
        q -= 1;
        r += d;
    }
    const __int128 dobro = 2 * r;
    // With r in 0..d-1 a tie is exactly 2r == d. Centavos of -0.0450 divides -450 by 100: q -4 and
    // r -50 become -5 and 50, a tie on an odd quotient, so -4.
    if (dobro > d || (dobro == d && (q % 2 != 0))) q += 1;
    return int64_t(q);
}

}  // namespace

TValorFixo TValorFixo::De(double valor) {
    if (!std::isfinite(valor)) return {};
    return DeBruto(std::llround(RoundHalfEven(valor, 4) * double(kEscala)));
}

TValorFixo TValorFixo::Centavos() const { return DeBruto(DivideMeioPar(bruto_, 100) * 100); }

TValorFixo operator*(TValorFixo a, TValorFixo b) {
    return TValorFixo::DeBruto(DivideMeioPar(__int128(a.bruto_) * b.bruto_, TValorFixo::kEscala));
}

TValorFixo operator/(TValorFixo a, TValorFixo b) {
    if (b.bruto_ == 0) return {};
    return TValorFixo::DeBruto(DivideMeioPar(__int128(a.bruto_) * TValorFixo::kEscala, b.bruto_));
}

TValorFixo TValorFixo::MultiplicaDivide(TValorFixo a, TValorFixo b, TValorFixo c) {
    if (c.bruto_ == 0) return {};
    return DeBruto(DivideMeioPar(__int128(a.bruto_) * b.bruto_, __int128(c.bruto_)));
}

}  // namespace vantre
