#include "base/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vantre {
namespace {

// Reads "[-]d[.ddd]e[+-]xx" (the scientific forms of std::to_chars) into a DecimalNumber.
DecimalNumber FromScientific(std::string_view s) {
    DecimalNumber n;
    size_t i = 0;
    if (i < s.size() && s[i] == '-') n.Negative = true, ++i;
    std::string digits;
    int intCount = -1;
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] == '.')
            intCount = int(digits.size());
        else
            digits += s[i];
    }
    if (intCount < 0) intCount = int(digits.size());
    int exp = 0;
    if (i < s.size()) {
        ++i;
        if (i < s.size() && s[i] == '+') ++i;
        std::from_chars(s.data() + i, s.data() + s.size(), exp);
    }
    n.Point = intCount + exp;
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead, --n.Point;
    digits.erase(0, lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    n.Digits = digits;
    if (n.Digits.empty()) n.Negative = false, n.Point = 0;
    return n;
}

// Adds one unit of the last digit of `digits` (which may become one digit longer).
bool Increment(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

void Normalise(DecimalNumber& n) {
    while (!n.Digits.empty() && n.Digits.back() == '0') n.Digits.pop_back();
    if (n.Digits.empty()) n.Negative = false, n.Point = 0;
}

// The value of the digits from `keep` on, as a fraction of one unit of the last kept place.
double DiscardedFraction(const DecimalNumber& n, int keep) {
    std::string text = "0.";
    for (int i = keep; i < int(n.Digits.size()); ++i) text += i < 0 ? '0' : n.Digits[size_t(i)];
    // Digits before the first significant one (keep < 0) are zeros.
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

// Keeps the first `keep` digits, adding one unit of the last kept place when `up`.
DecimalNumber Keep(const DecimalNumber& n, int keep, bool up) {
    DecimalNumber r = n;
    if (keep <= 0) {
        // Nothing of the value is kept: zero, or one unit of the kept place.
        r.Digits = up ? "1" : "";
        r.Point = n.Point - keep + 1;
    } else {
        r.Digits.resize(size_t(keep));
        if (up && Increment(r.Digits)) ++r.Point;
    }
    Normalise(r);
    return r;
}

}  // namespace

DecimalNumber DecimalNumber::FromDouble(double v, int significant) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    DecimalNumber n = FromScientific(std::string_view(buf, size_t(res.ptr - buf)));
    if (significant > 0 && int(n.Digits.size()) > significant)
        n = n.Rounded(significant - n.Point, Rule::HalfAwayFromZero);
    return n;
}

DecimalNumber DecimalNumber::Rounded(int decimals, Rule rule) const {
    const int keep = Point + decimals;  // digits that stay
    if (keep >= int(Digits.size())) return *this;
    bool up = false;
    if (keep >= 0) {
        const char first = Digits[size_t(keep)];
        switch (rule) {
        case Rule::Down:
            break;
        case Rule::HalfAwayFromZero:
            up = first >= '5';
            break;
        case Rule::HalfEven: {
            const bool exactHalf = first == '5' && keep + 1 == int(Digits.size());  // no trailing zeros kept
            const bool lastOdd = keep > 0 && (Digits[size_t(keep - 1)] - '0') % 2 == 1;
            up = first > '5' || (first == '5' && (!exactHalf || lastOdd));
            break;
        }
        }
    }
    return Keep(*this, keep, up);
}

double DecimalNumber::ToDouble() const {
    if (Digits.empty()) return 0.0;
    const std::string text = (Negative ? "-0." : "0.") + Digits + "e" + std::to_string(Point);
    double v = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), v).ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinite when large, zero when tiny.
        v = Point > 0 ? HUGE_VAL : 0.0;
        if (Negative) v = -v;
    }
    return v;
}

std::string DecimalNumber::IntegerDigits() const {
    if (Point <= 0) return "";
    std::string out = Digits.substr(0, size_t(std::min<int>(Point, int(Digits.size()))));
    out.append(size_t(std::max<int>(0, Point - int(Digits.size()))), '0');
    return out;
}

std::string DecimalNumber::FractionDigits(int decimals) const {
    std::string out;
    for (int i = 0; i < decimals; ++i) {
        const int idx = Point + i;  // index into Digits of the i-th place after the point
        out += idx >= 0 && idx < int(Digits.size()) ? Digits[size_t(idx)] : '0';
    }
    return out;
}

namespace {
double RoundBy(double value, int decimals, DecimalNumber::Rule rule) {
    if (!std::isfinite(value)) return value;
    return DecimalNumber::FromDouble(value).Rounded(decimals, rule).ToDouble();
}
}  // namespace

double RoundHalfEven(double value, int decimals) { return RoundBy(value, decimals, DecimalNumber::Rule::HalfEven); }

double RoundHalfAwayFromZero(double value, int decimals) {
    return RoundBy(value, decimals, DecimalNumber::Rule::HalfAwayFromZero);
}

double Arredonda(int casas, double valor) {
    const double p = std::pow(10.0, casas);
    const double product = valor * p;
    if (!std::isfinite(product)) return valor;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, product, std::chars_format::general, 15);
    double text = 0;
    std::from_chars(buf, res.ptr, text);
    double whole = std::trunc(text);
    const double fraction = text - whole;  // exact: both are doubles of the same magnitude
    if (fraction >= 0.5)
        whole += 1;
    else if (fraction <= -0.5)
        whole -= 1;
    return whole / p + 0.0;  // no negative zero
}

double RoundABNT(double value, int decimals, double tolerance) {
    if (!std::isfinite(value)) return value;
    const DecimalNumber n = DecimalNumber::FromDouble(value);
    const int keep = n.Point + decimals;
    if (keep >= int(n.Digits.size())) return value;
    const double discarded = DiscardedFraction(n, keep);
    bool up;
    if (std::fabs(discarded - 0.5) < tolerance) {
        const bool lastOdd = keep > 0 && (n.Digits[size_t(keep - 1)] - '0') % 2 == 1;
        up = lastOdd;
    } else {
        up = discarded > 0.5;
    }
    return Keep(n, keep, up).ToDouble();
}

double Truncate(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    return DecimalNumber::FromDouble(value)
        .Rounded(decimals + 9, DecimalNumber::Rule::HalfAwayFromZero)
        .Rounded(decimals, DecimalNumber::Rule::Down)
        .ToDouble();
}

}  // namespace vantre
