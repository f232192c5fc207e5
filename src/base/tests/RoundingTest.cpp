#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/Rounding.h"

namespace vantre {
namespace {

// Every rule to 2 decimals on the same values. Results are compared exactly with the double
// nearest to the decimal a person expects.
struct Case {
    double value;
    double halfEven, halfAway, arredonda, abnt, truncated;
};

const Case kCases[] = {
    // value           half-even     away          Arredonda     ABNT          truncated
    {2.675, 2.68, 2.68, 2.68, 2.68, 2.67},
    {0.125, 0.12, 0.13, 0.13, 0.12, 0.12},
    {0.135, 0.14, 0.14, 0.14, 0.14, 0.13},
    {1.005, 1.00, 1.01, 1.01, 1.00, 1.00},
    {-2.345, -2.34, -2.35, -2.35, -2.34, -2.34},
    {-0.125, -0.12, -0.13, -0.13, -0.12, -0.12},
    {2.3449, 2.34, 2.34, 2.34, 2.34, 2.34},
    {1234567.891, 1234567.89, 1234567.89, 1234567.89, 1234567.89, 1234567.89},
    {1234567.895, 1234567.90, 1234567.90, 1234567.90, 1234567.90, 1234567.89},
    {123456789012.345, 123456789012.34, 123456789012.35, 123456789012.35, 123456789012.34, 123456789012.34},
    {9.995, 10.0, 10.0, 10.0, 10.0, 9.99},
    {0.005, 0.0, 0.01, 0.01, 0.0, 0.0},
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {1e-7, 0.0, 0.0, 0.0, 0.0, 0.0},
    {-0.004, 0.0, 0.0, 0.0, 0.0, 0.0},
    {1e15, 1e15, 1e15, 1e15, 1e15, 1e15},
    {1.999999999999, 2.0, 2.0, 2.0, 2.0, 2.0},  // truncation first rounds to 9 decimals
    {-2.679, -2.68, -2.68, -2.68, -2.68, -2.67},
};

TEST(Rounding, EveryRuleOnTheTableOfValues) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfEven(c.value, 2), c.halfEven);
        EXPECT_EQ(RoundHalfAwayFromZero(c.value, 2), c.halfAway);
        EXPECT_EQ(Arredonda(2, c.value), c.arredonda);
        EXPECT_EQ(RoundABNT(c.value, 2), c.abnt);
        EXPECT_EQ(Truncate(c.value, 2), c.truncated);
        EXPECT_FALSE(std::signbit(RoundHalfEven(c.value, 2)) && RoundHalfEven(c.value, 2) == 0.0);
        EXPECT_FALSE(std::signbit(Arredonda(2, c.value)) && Arredonda(2, c.value) == 0.0);
    }
}

TEST(Rounding, OtherNumbersOfDecimals) {
    EXPECT_EQ(RoundHalfEven(2.5, 0), 2.0);
    EXPECT_EQ(RoundHalfEven(3.5, 0), 4.0);
    EXPECT_EQ(RoundHalfEven(1.00005, 4), 1.0);
    EXPECT_EQ(RoundHalfEven(1.00015, 4), 1.0002);
    EXPECT_EQ(RoundHalfAwayFromZero(1250, -2), 1300.0);
    EXPECT_EQ(Arredonda(0, 2.5), 3.0);
    EXPECT_EQ(Arredonda(0, -2.5), -3.0);
    EXPECT_EQ(Arredonda(3, 1.0005), 1.001);
    EXPECT_EQ(Truncate(1.23456, 4), 1.2345);
    EXPECT_EQ(Truncate(0.3, 3), 0.3);  // 0.3 * 1000 is 299.99999999999997 in binary
    EXPECT_EQ(RoundABNT(2.0625, 3), 2.062);
    EXPECT_EQ(RoundABNT(2.0635, 3), 2.064);
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""), 2)));
    EXPECT_TRUE(std::isinf(Truncate(INFINITY, 2)));
    EXPECT_EQ(RoundHalfEven(1.7976931348623157e308, -308), HUGE_VAL);  // 2E308 is beyond a double
    EXPECT_EQ(RoundHalfEven(-1e-320, 400), -1e-320);
}

// ABNT: a discarded part within the tolerance of one half counts as exactly one half.
TEST(Rounding, AbntToleranceDecidesExactlyOneHalf) {
    EXPECT_EQ(RoundABNT(2.6450000001, 2), 2.64);  // even digit stays
    EXPECT_EQ(RoundHalfEven(2.6450000001, 2), 2.65);
    EXPECT_EQ(RoundABNT(2.6750000001, 2), 2.68);  // odd digit goes up
    EXPECT_EQ(RoundABNT(2.64501, 2), 2.65);       // beyond the tolerance: above a half
    EXPECT_EQ(RoundABNT(2.64499, 2), 2.64);
    EXPECT_EQ(RoundABNT(2.64501, 2, 0.01), 2.64);  // a wider tolerance
}

// Every amount with three decimals up to 50: the binary form never leaks into the result.
TEST(Rounding, ThreeDecimalAmountsRoundOnTheirDecimalValue) {
    for (int64_t k = -50000; k <= 50000; ++k) {
        const double v = double(k) / 1000.0;
        const int64_t mag = k < 0 ? -k : k;
        const int64_t away = (mag + 5) / 10;
        int64_t even = mag / 10;
        const int64_t rest = mag % 10;
        if (rest > 5 || (rest == 5 && even % 2 == 1)) ++even;
        const double sign = k < 0 ? -1.0 : 1.0;
        ASSERT_EQ(RoundHalfAwayFromZero(v, 2), sign * double(away) / 100.0) << k;
        ASSERT_EQ(Arredonda(2, v), sign * double(away) / 100.0) << k;
        ASSERT_EQ(RoundHalfEven(v, 2), sign * double(even) / 100.0) << k;
        ASSERT_EQ(RoundABNT(v, 2), sign * double(even) / 100.0) << k;
        ASSERT_EQ(Truncate(v, 2), sign * double(mag / 10) / 100.0) << k;
    }
}

// Amounts computed by price times quantity carry binary noise in their last digits; the half a
// person sees decides (0.05 * 8.5 is 0.42500000000000004, 0.09 * 7.5 is 0.6749999999999999).
TEST(Rounding, ComputedAmountsRoundAsTheyAreShown) {
    EXPECT_EQ(RoundHalfEven(0.05 * 8.5, 2), 0.42);
    EXPECT_EQ(RoundHalfEven(0.07 * 4.5, 2), 0.32);
    EXPECT_EQ(RoundHalfAwayFromZero(0.09 * 7.5, 2), 0.68);
    EXPECT_EQ(RoundHalfAwayFromZero(-(0.09 * 7.5), 2), -0.68);
    EXPECT_EQ(RoundABNT(0.05 * 8.5, 2), 0.42);
    EXPECT_EQ(Arredonda(2, 0.09 * 7.5), 0.68);
    EXPECT_EQ(Truncate(0.1 * 3, 1), 0.3);  // 0.30000000000000004
    EXPECT_EQ(RoundHalfEven(0.1 + 0.2, 16), 0.3);
}

TEST(DecimalNumber, ShortestDecimalDigits) {
    const DecimalNumber a = DecimalNumber::FromDouble(2.675);
    EXPECT_EQ(a.Digits, "2675");
    EXPECT_EQ(a.Point, 1);
    const DecimalNumber b = DecimalNumber::FromDouble(-0.0012);
    EXPECT_TRUE(b.Negative);
    EXPECT_EQ(b.Digits, "12");
    EXPECT_EQ(b.Point, -2);
    EXPECT_EQ(b.FractionDigits(5), "00120");
    EXPECT_EQ(b.IntegerDigits(), "");
    const DecimalNumber c = DecimalNumber::FromDouble(1.5e20);
    EXPECT_EQ(c.IntegerDigits(), "150000000000000000000");
    EXPECT_EQ(DecimalNumber::FromDouble(0.1 + 0.2).Digits, "3");  // 0.30000000000000004 as shown
    EXPECT_EQ(DecimalNumber::FromDouble(0.1 + 0.2, 17).Digits, "30000000000000004");
    EXPECT_EQ(DecimalNumber::FromDouble(0.9999999999999999).Digits, "1");
    EXPECT_EQ(DecimalNumber::FromDouble(0.9999999999999999).Point, 1);
    EXPECT_TRUE(DecimalNumber::FromDouble(-0.0).IsZero());
    EXPECT_FALSE(DecimalNumber::FromDouble(-0.0).Negative);
}

}  // namespace
}  // namespace vantre
