// FormatFloat masks, the platform's Format patterns and the general form of FloatToStr.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"

namespace vantre {
namespace {

using Rule = DecimalNumber::Rule;

// "1234567" -> "1.234.567".
std::string GroupThousands(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes wherever the digits still to come are a multiple of three; the test on `i`
        // keeps "123" from starting with one. The input must carry no sign, as it would be counted
        // as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ThousandSeparator;
        out += digits[i];
    }
    return out;
}

// Text for values that have no digits. Callers test for these first, before any decimal
// conversion.
std::string NonFinite(double v) {
    if (std::isnan(v)) return "NAN";
    return v > 0 ? "INF" : "-INF";
}

// Fixed notation of `v` half away from zero to `decimals` places; no sign for a value that
// rounds to zero.
std::string Fixed(double v, int decimals, bool thousands) {
    if (!std::isfinite(v)) return NonFinite(v);
    // The sign below is read from this rounded number and not from `v`, which is what keeps -0.004
    // at two places from showing a minus.
    const DecimalNumber n = DecimalNumber::FromDouble(v).Rounded(decimals, Rule::HalfAwayFromZero);
    std::string whole = n.IntegerDigits();
    // A value below one has no integer digits, so the leading zero is supplied here.
    if (whole.empty()) whole = "0";
    std::string out = n.Negative ? "-" : "";
    out += thousands ? GroupThousands(whole) : whole;
    if (decimals > 0) out += DecimalSeparator + n.FractionDigits(decimals);
    return out;
}

// Scientific form with `intDigits` digits before the point and `fracDigits` after it: the digits
// (without the point) and the exponent of ten.
std::pair<std::string, int> Mantissa(const DecimalNumber& v, int intDigits, int fracDigits) {
    // Zero has no leading digit to scale by, so its digits are written out directly with exponent
    // 0. The sign is not part of the result; callers add it.
    if (v.IsZero()) return {std::string(size_t(intDigits), '0') + std::string(size_t(fracDigits), '0'), 0};
    // Shift so that `intDigits` digits stand before the point, round, and shift again on a carry.
    DecimalNumber n = v;
    // Point counts the digits before the decimal point. For 1234 with one integer digit, Point
    // goes from 4 to 1 and the exponent is 3.
    int exponent = n.Point - intDigits;
    n.Point = intDigits;
    n = n.Rounded(fracDigits, Rule::HalfAwayFromZero);
    // Rounding may add a digit: 9996 with one integer and two fraction digits becomes 9.996,
    // rounds to 10.00, and is shifted to "100" with exponent 4.
    if (n.Point > intDigits) {
        ++exponent;
        n.Point = intDigits;
        n = n.Rounded(fracDigits, Rule::HalfAwayFromZero);
    }
    return {n.IntegerDigits() + n.FractionDigits(fracDigits), exponent};
}

// A minus is written whenever the exponent is negative; the plus only on request. With `minDigits`
// 3, an exponent of 5 gives "+005".
std::string ExponentText(int exponent, bool alwaysSign, int minDigits) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (int(digits.size()) < minDigits) digits.insert(0, size_t(minDigits) - digits.size(), '0');
    if (exponent < 0) return "-" + digits;
    return alwaysSign ? "+" + digits : digits;
}

// The general form with `precision` significant digits (half away from zero on the decimal
// value): fixed unless the exponent is below -4 or at least the precision; trailing zeros
// dropped; "1E-5", "1,5E20".
std::string General(double v, int precision) {
    if (!std::isfinite(v)) return NonFinite(v);
    // A precision of 0 is treated as 1, and digits beyond 17 add nothing to tell one double from
    // another.
    precision = std::clamp(precision, 1, 17);
    DecimalNumber n = DecimalNumber::FromDouble(v, 17);
    if (n.IsZero()) return "0";
    // Turns significant digits into decimal places. The count may be negative: 123456 at precision
    // 3 has Point 6, so it is rounded at -3 places, to 123000.
    n = n.Rounded(precision - n.Point, Rule::HalfAwayFromZero);
    const std::string sign = n.Negative ? "-" : "";
    // Taken after rounding so that a carry counts: 999.9 at precision 3 becomes 1000, exponent 3,
    // and is written "1E3".
    const int exponent = n.Point - 1;
    // 0.0001 has exponent -4 and stays fixed; 0.00001 becomes "1E-5".
    if (exponent < -4 || exponent >= precision) {
        std::string out = sign + n.Digits.substr(0, 1);
        if (n.Digits.size() > 1) out += DecimalSeparator + n.Digits.substr(1);
        return out + "E" + std::to_string(exponent);
    }
    // Digits that lie beyond the point: 0.0125 holds "125" with Point -1 and needs 4 places, while
    // 1200 holds "12" with Point 4 and needs none.
    const int decimals = std::max(0, int(n.Digits.size()) - n.Point);
    std::string whole = n.IntegerDigits();
    if (whole.empty()) whole = "0";
    return decimals > 0 ? sign + whole + DecimalSeparator + n.FractionDigits(decimals) : sign + whole;
}

// ---- FormatFloat ----

// The sections of a mask split at ";" outside quotes.
std::vector<std::string> Sections(std::string_view mask) {
    // Starts with one section, so the result has a first element even for an empty mask.
    std::vector<std::string> out(1);
    char quote = 0;
    for (const char c : mask) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        // Quote marks are kept in the section, because Shape and FormatSection scan for them
        // again.
        out.back() += c;
    }
    return out;
}

// The digit places counted in one mask section, which FormatSection needs before it can round and
// write. "#,##0.0#" gives 4 integer places with 1 required, 2 fraction places with 1 required, and
// thousands grouping.
struct MaskShape {
    int intPlaceholders = 0;  // "0" and "#" before the point
    int minInt = 0;           // placeholders from the first "0" before the point on
    int fracPlaceholders = 0;
    int minFrac = 0;          // up to the last "0" after the point
    // Set by a comma anywhere outside quotes before an exponent; its position in the mask has no
    // effect.
    bool thousands = false;
    bool scientific = false;
    bool hasPoint = false;
};

// The digit places of one section, read outside quoted text.
MaskShape Shape(const std::string& s) {
    MaskShape m;
    char quote = 0;
    bool seenZero = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        // Zeros after the exponent marker set the width of the exponent and must not count as
        // digit places.
        if (m.scientific) continue;
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (m.hasPoint) {
                ++m.fracPlaceholders;
                // Each "0" moves the minimum up to its own position, so "0.#0#" requires two
                // places.
                if (c == '0') m.minFrac = m.fracPlaceholders;
            } else {
                ++m.intPlaceholders;
                if (c == '0') seenZero = true;
                // Every place after the first "0" counts as required, even a "#": "#0#" requires
                // two digits.
                if (seenZero) ++m.minInt;
            }
        } else if (c == '.' && !m.hasPoint) {
            m.hasPoint = true;
        } else if (c == ',') {
            m.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            m.scientific = true;
        }
    }
    return m;
}

// Works in two passes: the shape fixes the rounding and the digits, then the mask is walked again
// to put those digits among its literal text. The sign comes only from `withSign`; a negative
// `value` is not marked by itself.
std::string FormatSection(const std::string& s, const DecimalNumber& value, bool withSign) {
    const MaskShape m = Shape(s);
    std::string intDigits, fracDigits;
    int exponent = 0;
    if (m.scientific) {
        // At least one integer digit is asked for, so "#.##E+00" still has a leading digit
        // although it requires none.
        const auto [digits, exp] = Mantissa(value, std::max(1, m.minInt), m.fracPlaceholders);
        intDigits = digits.substr(0, size_t(std::max(1, m.minInt)));
        fracDigits = digits.substr(intDigits.size());
        exponent = exp;
    } else {
        const DecimalNumber r = value.Rounded(m.fracPlaceholders, Rule::HalfAwayFromZero);
        intDigits = r.IntegerDigits();
        fracDigits = r.FractionDigits(m.fracPlaceholders);
        // Pads up to the required places: 5 with "000" gives "005". With "#" alone nothing is
        // added, so 0.5 under "#.0" is written ",5".
        if (int(intDigits.size()) < m.minInt) intDigits.insert(0, size_t(m.minInt) - intDigits.size(), '0');
    }
    // Optional "#" places after the point drop trailing zeros.
    size_t fracShown = fracDigits.size();
    while (int(fracShown) > m.minFrac && fracDigits[fracShown - 1] == '0') --fracShown;

    // The minus goes before any literal text of the mask, so -5 with "R$ 0.00" gives "-R$ 5,00".
    std::string out = withSign ? "-" : "";
    const int total = int(intDigits.size());
    int placeholder = 0;  // integer placeholders met so far
    int nextDigit = 0;    // next integer digit to write
    int fracIndex = 0;
    bool afterPoint = false, done = false;
    char quote = 0;
    // Grouping is decided by the distance from the last digit, so it comes out right however the
    // digits are spread over the placeholders. Digits already written are not repeated.
    auto writeInt = [&](int upTo) {  // writes the integer digits before index `upTo`
        for (; nextDigit < upTo; ++nextDigit) {
            if (m.thousands && nextDigit > 0 && (total - nextDigit) % 3 == 0) out += ThousandSeparator;
            out += intDigits[size_t(nextDigit)];
        }
    };
    for (size_t i = 0; i < s.size() && !done; ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if ((c == '0' || c == '#') && !afterPoint) {
            // With "00-00" and 12345 the first place writes "12", leaving one digit for each of
            // the other three: "123-45". With fewer digits than places the limit falls to 0 and
            // the early "#" places write nothing.
            ++placeholder;
            // The first placeholders take the digits that have no place of their own.
            writeInt(std::max(0, total - (m.intPlaceholders - placeholder)));
        } else if ((c == '0' || c == '#') && afterPoint) {
            // Places beyond the shown digits write nothing, but are still counted to keep the
            // index in step.
            if (fracIndex < int(fracShown)) out += fracDigits[size_t(fracIndex)];
            ++fracIndex;
        } else if (c == '.' && !afterPoint) {
            // Writes the integer digits that are still waiting, so ".00", which has no place
            // before the point, gives "12,50" for 12.5.
            writeInt(total);
            afterPoint = true;
            // The separator disappears with the fraction: 3 under "0.##" is "3".
            if (fracShown > 0) out += DecimalSeparator;
        } else if (c == ',') {
            // thousands marker, written by position
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            // In a mask without a point, the integer digits must be out before the exponent.
            writeInt(total);
            int zeros = 0;
            size_t j = i + 2;
            while (j < s.size() && s[j] == '0' && zeros < 4) ++zeros, ++j;
            out += c;
            // The zeros counted give the least number of exponent digits; the letter keeps the
            // case used in the mask.
            out += ExponentText(exponent, s[i + 1] == '+', zeros);
            // Stops on the last character consumed, as the loop itself steps to the next.
            i = j - 1;
        } else {
            out += c;
        }
    }
    // Without a point nothing has forced the remaining integer digits out, so a section that has
    // no digit place at all gets them after its text.
    if (!afterPoint) writeInt(total);
    return out;
}

}  // namespace

// Fifteen significant digits hide binary noise: the double sum 0.1 + 0.2 is written "0,3". Values
// that differ only beyond that give the same text.
std::string FloatToStr(double v) { return General(v, 15); }

std::string FormatFloat(std::string_view mask, double v) {
    if (!std::isfinite(v)) return NonFinite(v);
    // Uses the original `v`, so the minus sign is kept.
    if (mask.empty()) return FloatToStr(v);
    const std::vector<std::string> sections = Sections(mask);
    DecimalNumber value = DecimalNumber::FromDouble(v);
    const bool negative = value.Negative;
    // From here on the digits are those of the magnitude; the sign returns either through the
    // negative section's own text or through `withSign`.
    value.Negative = false;

    const std::string& positive = sections[0];
    // An empty second section, as in "0.00;;-", does not count: the positive section is used, with
    // a minus.
    const bool ownNegative = negative && sections.size() > 1 && !sections[1].empty();
    const std::string& chosen = ownNegative ? sections[1] : positive;
    // A value that the chosen section shows as zero takes the zero section, when there is one,
    // and never a minus sign.
    const MaskShape shape = Shape(chosen);
    // The outcome depends on the places shown: 0.004 is zero for "0.00" but not for "0.000". A
    // scientific section can show small values, so there only an exact zero counts.
    const bool zero = shape.scientific ? value.IsZero() : value.Rounded(shape.fracPlaceholders, Rule::HalfAwayFromZero).IsZero();
    if (zero) {
        if (sections.size() > 2 && !sections[2].empty()) return FormatSection(sections[2], value, false);
        // Falls back to the positive section and not to the chosen one: -0.004 with "0.00;(0.00)"
        // gives "0,00" without parentheses.
        return FormatSection(positive, value, false);
    }
    // The minus is added only if no negative section took over, so -5 gives "(5,00)" with
    // "0.00;(0.00)" and "-5,00" with "0.00".
    return FormatSection(chosen, value, negative && !ownNegative);
}

// Rounding twice can differ from FormatFloat: 1.00498 first becomes 1.0050 and then "1,01" with
// "0.00", while FormatFloat gives "1,00".
std::string FormatCurr(std::string_view mask, double v) {
    // A currency value holds four decimals.
    return FormatFloat(mask, RoundHalfEven(v, 4));
}

// ---- Format ----

namespace {

// Being marked as never returning lets the argument readers below end in this call without a
// return value.
[[noreturn]] void FormatError(std::string_view pattern) {
    throw EConvertError("Formato '" + std::string(pattern) + "' inválido ou incompatível com o argumento");
}

int64_t IntegerArg(const Variant& v, std::string_view pattern) {
    switch (v.GetKind()) {
    case Variant::Kind::Integer:
        return *v.Get<int64_t>();
    case Variant::Kind::Float: {
        const double d = *v.Get<double>();
        // A float passes only if it is whole: 3.0 works, 3.5 is refused. The limit lies just under
        // the largest 64-bit integer, about 9.22e18, so the conversion cannot overflow.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return int64_t(d);
        break;
    }
    case Variant::Kind::Text: {
        int64_t out;
        if (TryStrToInt64(*v.Get<std::string>(), out)) return out;
        break;
    }
    default:
        break;
    }
    FormatError(pattern);
}

double FloatArg(const Variant& v, std::string_view pattern) {
    switch (v.GetKind()) {
    case Variant::Kind::Integer:
        return double(*v.Get<int64_t>());
    case Variant::Kind::Float:
        return *v.Get<double>();
    case Variant::Kind::Text: {
        double out;
        // Text follows the rules of TryStrToFloat, so both "12,5" and "12.5" are taken.
        if (TryStrToFloat(*v.Get<std::string>(), out)) return out;
        break;
    }
    default:
        break;
    }
    FormatError(pattern);
}

// Pads and never cuts; a precision of -1, meaning none was given, leaves the digits alone. The
// sign must be added afterwards.
std::string ZeroPad(std::string digits, int precision) {
    if (int(digits.size()) < precision) digits.insert(0, size_t(precision) - digits.size(), '0');
    return digits;
}

// Keeps the first `count` code points of a UTF-8 text.
std::string FirstCodePoints(const std::string& s, size_t count) {
    size_t i = 0, seen = 0;
    while (i < s.size() && seen < count) {
        // Steps over the lead byte and then over its continuation bytes (10xxxxxx), so a character
        // is not split: two code points of "ação" are three bytes.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++seen;
    }
    return s.substr(0, i);
}

// `precision` counts all significant digits, one of them before the comma: 1234.5 with 3 gives
// "1,23E+003". Values outside 1 to 18 are replaced by 15.
std::string Scientific(double v, int precision) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (precision < 1 || precision > 18) precision = 15;
    const DecimalNumber n = DecimalNumber::FromDouble(v);
    const auto [digits, exponent] = Mantissa(n, 1, precision - 1);
    std::string out = n.Negative ? "-" : "";
    out += digits.substr(0, 1);
    if (precision > 1) out += DecimalSeparator + digits.substr(1);
    return out + "E" + ExponentText(exponent, true, 3);
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<Variant> argList) {
    const std::vector<Variant> args(argList);
    size_t nextArg = 0;
    std::string out;
    // Hands out arguments in order, shared by the values and by "*" widths and precisions, so a
    // "*" uses up an argument ahead of its value.
    auto takeArg = [&]() -> const Variant& {
        if (nextArg >= args.size())
            throw EConvertError("Nenhum argumento para o formato '" + std::string(pattern) + "'");
        return args[nextArg++];
    };
    // Digits, or "*" taken from the arguments; -1 when neither stands at `i`.
    auto number = [&](size_t& i) -> int {
        if (i < pattern.size() && pattern[i] == '*') {
            ++i;
            return int(IntegerArg(takeArg(), pattern));
        }
        if (i >= pattern.size() || pattern[i] < '0' || pattern[i] > '9') return -1;
        int v = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            v = v * 10 + (pattern[i] - '0');
            // Keeps the accumulation from overflowing an int and rejects absurd widths.
            if (v > 100000) FormatError(pattern);
            ++i;
        }
        return v;
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        ++i;
        if (i >= pattern.size()) FormatError(pattern);
        if (pattern[i] == '%') {
            out += '%';
            continue;
        }
        // This number may be an index or a width; only a ":" after it tells which. "%0:5d" is
        // argument 0 in width 5, "%5d" is just a width.
        int width = number(i);
        if (i < pattern.size() && pattern[i] == ':') {  // an index
            if (width < 0) FormatError(pattern);
            // The index is zero-based and moves the sequence itself, so the "%s" after "%1:s"
            // takes argument 2.
            nextArg = size_t(width);
            ++i;
            width = -1;
        }
        bool left = false;
        if (i < pattern.size() && pattern[i] == '-') left = true, ++i;
        // For "%-30s" the first attempt stopped at the "-" with -1, so the width is read here.
        if (width < 0) width = number(i);
        int precision = -1;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            precision = number(i);
            // A point without digits means precision 0.
            if (precision < 0) precision = 0;
        }
        if (i >= pattern.size()) FormatError(pattern);
        // Setting this bit makes ASCII letters lower case, so "%D" and "%d" are the same.
        const char type = char(pattern[i] | 0x20);
        std::string text;
        switch (type) {
        case 'd': {
            const int64_t v = IntegerArg(takeArg(), pattern);
            // The magnitude is formed in unsigned arithmetic because the smallest 64-bit integer
            // has no positive counterpart. The zeros go after the sign: -7 with "%.4d" is "-0007".
            const uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
            text = (v < 0 ? "-" : "") + ZeroPad(std::to_string(mag), precision);
            break;
        }
        case 'u': {
            const int64_t v = IntegerArg(takeArg(), pattern);
            // A negative value that fits in 32 bits is shown as its 32-bit pattern, -1 as
            // 4294967295; smaller ones use all 64 bits.
            text = ZeroPad(std::to_string(v < 0 && v >= INT32_MIN ? uint64_t(uint32_t(v)) : uint64_t(v)), precision);
            break;
        }
        case 'x': {
            const int64_t v = IntegerArg(takeArg(), pattern);
            // Same choice of width as for "%u": -1 gives "FFFFFFFF" and not sixteen digits.
            const uint64_t u = v < 0 && v >= INT32_MIN ? uint64_t(uint32_t(v)) : uint64_t(v);
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, u, 16);
            text = ZeroPad(UpperCase(std::string_view(buf, size_t(res.ptr - buf))), precision);
            break;
        }
        case 's': {
            const Variant& v = takeArg();
            text = v.IsEmpty() ? std::string() : v.AsString();
            // For text the precision is a maximum length, counted in code points.
            if (precision >= 0) text = FirstCodePoints(text, size_t(precision));
            break;
        }
        case 'f':
            // Two places unless the pattern says otherwise, and 18 at most.
            text = Fixed(FloatArg(takeArg(), pattern), precision < 0 ? 2 : std::min(precision, 18), false);
            break;
        case 'n':
            text = Fixed(FloatArg(takeArg(), pattern), precision < 0 ? 2 : std::min(precision, 18), true);
            break;
        case 'm': {
            const std::string n = Fixed(FloatArg(takeArg(), pattern), precision < 0 ? 2 : std::min(precision, 18), true);
            // Moves the minus in front of the currency sign: "-R$ 5,00".
            text = n[0] == '-' ? "-R$ " + n.substr(1) : "R$ " + n;
            break;
        }
        case 'e':
            text = Scientific(FloatArg(takeArg(), pattern), precision < 0 ? 15 : precision);
            break;
        case 'g':
            // The default of 15 digits matches FloatToStr.
            text = General(FloatArg(takeArg(), pattern), precision < 0 ? 15 : precision);
            break;
        default:
            FormatError(pattern);
        }
        // The width is measured in characters and not in bytes, so columns with accented text line
        // up: "São" takes four bytes but gets two blanks in "%5s". Text longer than the width is
        // left whole.
        const size_t len = Utf8Length(text);
        if (width > 0 && len < size_t(width)) {
            const std::string pad(size_t(width) - len, ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

}  // namespace vantre
