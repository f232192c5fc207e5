#pragma once
// The rounding rules of the program. Every one works on the decimal value a person sees, never on
// value * 100 in binary: the shortest decimal text that reads back as the same double (2.675 is
// 2.675, not 2.67499999999999982236431605997495353221893310546875), cut to the 15 significant
// digits that every display of the program shows, so that the noise binary arithmetic leaves in
// the 16th and 17th digits does not decide a half (0.05 * 8.5 is 0.42500000000000004 in binary
// and 0.425 to a person: half-even gives 0.42).

#include <string>

namespace vantre {

// A decimal number: the value is 0.Digits x 10^Point, with Digits free of leading and trailing
// zeros (empty for zero). 1234.5 is {"12345", 4}; 0.0012 is {"12", -2}.
struct DecimalNumber {
    bool Negative = false;
    std::string Digits;
    int Point = 0;

    enum class Rule { HalfAwayFromZero, HalfEven, Down };

    // The value a person sees: the shortest round-trip decimal form of `v`, rounded half away
    // from zero to `significant` digits (finite values only).
    static DecimalNumber FromDouble(double v, int significant = 15);
    bool IsZero() const { return Digits.empty(); }
    // Rounded to `decimals` places after the point (negative: to tens, hundreds ...).
    DecimalNumber Rounded(int decimals, Rule rule) const;
    // The nearest double.
    double ToDouble() const;
    // The digits before the point ("" for a value below 1) and exactly `decimals` digits after it,
    // without rounding (digits beyond `decimals` are dropped: round first).
    std::string IntegerDigits() const;
    std::string FractionDigits(int decimals) const;
};

// Money: to `decimals` places, a half going to the even neighbour (0.125 -> 0.12, 0.135 -> 0.14).
double RoundHalfEven(double value, int decimals = 2);
// A half away from zero on the decimal value (2.675 -> 2.68, -2.345 -> -2.35).
double RoundHalfAwayFromZero(double value, int decimals);
// The program's own rounding: p = 10^casas; valor * p written as text with 15 significant digits
// and read back; its integer part, plus 1 when the fraction is 0.5 or more, minus 1 when it is
// -0.5 or less; divided by p.
double Arredonda(int casas, double valor);
// ABNT NBR 5891: above a half up, below a half down; a discarded part of exactly one half (within
// `tolerance`, a fraction of one unit of the last kept place) leaves an even last digit as it is
// and raises an odd one.
double RoundABNT(double value, int decimals, double tolerance = 0.00001);
// Truncation as the fiscal drivers do it: value * 10^decimals rounded to 9 decimals half away
// from zero, its integer part, divided back (1.999999999999 -> 2.00; 2.679 -> 2.67).
double Truncate(double value, int decimals);

}  // namespace vantre
