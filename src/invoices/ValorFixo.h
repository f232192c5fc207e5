#pragma once
// The fixed-point amount of the invoice taxes: a signed count of ten-thousandths. A double becomes
// one rounded to the nearest ten-thousandth, a half to the even neighbour, on the decimal value a
// person sees (base's rounding); a product or quotient is rounded the same way, once; the value
// goes back to a double exactly as it stands.

#include <cstdint>

namespace vantre {

class TValorFixo {
public:
    static constexpr int64_t kEscala = 10000;

    constexpr TValorFixo() = default;
    // From a double, rounded half-even to four decimals.
    static TValorFixo De(double valor);
    static constexpr TValorFixo DeBruto(int64_t decimilesimos) {
        TValorFixo v;
        v.bruto_ = decimilesimos;
        return v;
    }

    constexpr int64_t Bruto() const { return bruto_; }
    double AsDouble() const { return double(bruto_) / double(kEscala); }
    // Rounded to two decimals, half to even (0.0450 -> 0.04, 0.5999 -> 0.60).
    TValorFixo Centavos() const;

    friend constexpr TValorFixo operator+(TValorFixo a, TValorFixo b) { return DeBruto(a.bruto_ + b.bruto_); }
    friend constexpr TValorFixo operator-(TValorFixo a, TValorFixo b) { return DeBruto(a.bruto_ - b.bruto_); }
    // a x b, rounded half-even to four decimals.
    friend TValorFixo operator*(TValorFixo a, TValorFixo b);
    // a / b, rounded half-even to four decimals; 0 when b is 0.
    friend TValorFixo operator/(TValorFixo a, TValorFixo b);
    // a x b / c with one rounding at the end (0 when c is 0): a rate of a value without the noise
    // of an intermediate rounding.
    static TValorFixo MultiplicaDivide(TValorFixo a, TValorFixo b, TValorFixo c);

    friend constexpr bool operator==(TValorFixo a, TValorFixo b) { return a.bruto_ == b.bruto_; }
    friend constexpr bool operator<(TValorFixo a, TValorFixo b) { return a.bruto_ < b.bruto_; }
    friend constexpr bool operator>(TValorFixo a, TValorFixo b) { return a.bruto_ > b.bruto_; }
    friend constexpr bool operator<=(TValorFixo a, TValorFixo b) { return a.bruto_ <= b.bruto_; }
    friend constexpr bool operator>=(TValorFixo a, TValorFixo b) { return a.bruto_ >= b.bruto_; }

private:
    int64_t bruto_ = 0;
};

}  // namespace vantre
