/*
 * Checks number and date formatting, and the reading of dates, against exact expected results with
 * a decimal comma, dots between thousands and Portuguese names. The larger tests walk a table in a
 * loop, so a new case is one new row. The date-reading tests share a fixture that fixes the clock,
 * because a short date is completed from the current day.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"

namespace vantre {
namespace {

// A mask's position here is the position of its result in each row of kMaskRows. Adding or moving
// a mask means the same change in every row, since the loop indexes the expected vector by this
// position without a bounds check.
const char* const kMasks[] = {"#,##0", "#,##0.00", "###,###,##0.00", "0.###", "#0.000", "0.00", "00", "000000"};

struct MaskRow {
    double value;
    std::vector<std::string> expected;  // one per mask of kMasks, in order
};

// Ties go away from zero, judged on the decimal value as written: the double nearest 2.675 lies
// just below it, yet two decimals give 2,68. A # decimal disappears when it is zero and a 0
// decimal stays, so 0.0 gives 0 under 0.### but 0,000 under #0.000.
const MaskRow kMaskRows[] = {
    {2.675, {"3", "2,68", "2,68", "2,675", "2,675", "2,68", "03", "000003"}},
    {0.125, {"0", "0,13", "0,13", "0,125", "0,125", "0,13", "00", "000000"}},
    {1.005, {"1", "1,01", "1,01", "1,005", "1,005", "1,01", "01", "000001"}},
    {-2.345, {"-2", "-2,35", "-2,35", "-2,345", "-2,345", "-2,35", "-02", "-000002"}},
    {1234567.891,
     {"1.234.568", "1.234.567,89", "1.234.567,89", "1234567,891", "1234567,891", "1234567,89", "1234568", "1234568"}},
    {0.0, {"0", "0,00", "0,00", "0", "0,000", "0,00", "00", "000000"}},
    {-0.004, {"0", "0,00", "0,00", "-0,004", "-0,004", "0,00", "00", "000000"}},  // no "-0,00"
    {1e-7, {"0", "0,00", "0,00", "0", "0,000", "0,00", "00", "000000"}},
    {9.995, {"10", "10,00", "10,00", "9,995", "9,995", "10,00", "10", "000010"}},
    {1e15,
     {"1.000.000.000.000.000", "1.000.000.000.000.000,00", "1.000.000.000.000.000,00", "1000000000000000",
      "1000000000000000,000", "1000000000000000,00", "1000000000000000", "1000000000000000"}},
    {-987654321.5,
     {"-987.654.322", "-987.654.321,50", "-987.654.321,50", "-987654321,5", "-987654321,500", "-987654321,50",
      "-987654322", "-987654322"}},
};

TEST(FormatFloat, EveryMaskOnTheTableOfValues) {
    for (const MaskRow& row : kMaskRows)
        for (size_t m = 0; m < std::size(kMasks); ++m)
            EXPECT_EQ(FormatFloat(kMasks[m], row.value), row.expected[m]) << kMasks[m] << " " << row.value;
}

TEST(FormatFloat, SectionsLiteralsAndScientific) {
    // Sections serve positive, negative and zero values in that order, and the negative one gets
    // the number without its sign: -2.345 becomes (2,35). Digits beyond the placeholders come out
    // at the first one, so 123456 under 00-00 gives 1234-56. A mantissa that rounds up to ten
    // moves the exponent, so 9.999 gives 1,00E+01.
    const struct {
        const char* mask;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00;(#,##0.00);'zero'", 2.675, "2,68"},
        {"#,##0.00;(#,##0.00);'zero'", -2.345, "(2,35)"},
        {"#,##0.00;(#,##0.00);'zero'", 0.0, "zero"},
        {"#,##0.00;(#,##0.00);'zero'", -0.004, "zero"},  // rounds to zero in its own section
        {"#,##0.00;;\"nada\"", -5, "-5,00"},            // empty negative section: the positive one
        {"#,##0.00;", -5, "-5,00"},
        {"'R$ '#,##0.00", 1234.5, "R$ 1.234,50"},
        {"\"Total: \"0.00\" kg\"", 3.14159, "Total: 3,14 kg"},
        {"'#,##0'0", 7, "#,##07"},  // quoted placeholders are text
        {"00-00", 1234, "12-34"},
        {"00-00", 123456, "1234-56"},
        {"#.##", 0.5, ",5"},
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E+00", 9.999, "1,00E+01"},
        {"0.0E-00", 0.00123, "1,2E-03"},
        {"0.0E-0", 123, "1,2E2"},
        {"", 12.5, "12,5"},
        {"#,##0.00", 1e300 * 1e300, "INF"},
        {"0.00", 0.09 * 7.5, "0,68"},  // 0.6749999999999999 in binary
        {"#,##0.00", 3 * 1234.565, "3.703,70"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

TEST(FormatFloat, CurrencyHoldsFourDecimalsFirst) {
    EXPECT_EQ(FormatCurr("#,##0.00", 2.675), "2,68");
    EXPECT_EQ(FormatCurr("0.0000", 1.00005), "1,0000");  // four decimals, half to even
    EXPECT_EQ(FormatCurr("0.0000", 1.00015), "1,0002");
    EXPECT_EQ(FormatCurr("#,##0.00", -1234567.891), "-1.234.567,89");
}

TEST(FloatToStr, ShortestFormWithDecimalComma) {
    // The sum 0.1 + 0.2 is 0.30000000000000004 in binary and must read 0,3, while the fifteen
    // digits of 123456789012345 must all survive.
    const struct {
        double value;
        const char* expected;
    } cases[] = {{12.5, "12,5"}, {-3, "-3"}, {0.1, "0,1"}, {2.675, "2,675"}, {-0.0, "0"}, {1e-5, "1E-5"},
                 {1.5e20, "1,5E20"}, {123456789012345.0, "123456789012345"}, {0.1 + 0.2, "0,3"}};
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

// Precision means least digits for %d, most characters for %s, decimals for %f and significant
// digits for %e. An index also moves the place for the next plain specifier: after %0:s, %s takes
// argument 1, hence "b a b". Each star takes an argument ahead of the value, so 8, 3, 2.0005 are
// width, decimals and number.
TEST(Format, PatternsOfThePlatform) {
    // The Format calls run while this array is built, so one that throws ends the test before any
    // row is compared.
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {Format("%12.2n", {1234567.891}), "1.234.567,89"},
        {Format("%12.2n", {1234.5}), "    1.234,50"},
        {Format("[%12.2n]", {-2.345}), "[       -2,35]"},
        {Format("%.2d:%.2d", {62, 5}), "62:05"},
        {Format("%.3d", {-7}), "-007"},
        {Format("%d|%5d|%-5d|", {42, 42, 42}), "42|   42|42   |"},
        {Format("%u|%x|%.4x", {-1, 255, 255}), "4294967295|FF|00FF"},
        {Format("%s e %s", {"arroz", "feijão"}), "arroz e feijão"},
        {Format("[%-8s][%8s]", {"ação", "ação"}), "[ação    ][    ação]"},  // widths in characters
        {Format("%.3s", {"açúcar"}), "açú"},
        {Format("%1:s %0:s %s", {"a", "b", "c"}), "b a b"},
        {Format("%*d|%-*.*f|", {5, 7, 8, 3, 2.0005}), "    7|2,001   |"},
        {Format("%f|%.0f|%5.1f", {2.675, 2.5, -0.25}), "2,68|3| -0,3"},
        {Format("%n", {-1234567.891}), "-1.234.567,89"},
        {Format("%m|%m", {1234.5, -3.5}), "R$ 1.234,50|-R$ 3,50"},
        {Format("%e", {1234.5}), "1,23450000000000E+003"},
        {Format("%.3e", {-0.00012345}), "-1,23E-004"},
        {Format("%g|%g|%.3g", {0.0001, 1e20, 2.675}), "0,0001|1E20|2,68"},
        {Format("%g|%.17g", {0.1 + 0.2, 0.1 + 0.2}), "0,3|0,30000000000000004"},
        {Format("100%% de %d", {5}), "100% de 5"},
        {Format("%s|%d|%f", {std::string("x"), int64_t(3), 1}), "x|3|1,00"},
        {Format("%d", {"12"}), "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Text is accepted for %d when it reads as a number, as "12" does above, but 2.5 is refused and
// not cut to 2.
TEST(Format, BadPatternsAndArgumentsRaiseConversionErrors) {
    EXPECT_THROW(Format("%d", {2.5}), EConvertError);
    EXPECT_THROW(Format("%d", {"abc"}), EConvertError);
    EXPECT_THROW(Format("%f", {"abc"}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("%k", {1}), EConvertError);
    EXPECT_THROW(Format("50%", {}), EConvertError);
    EXPECT_THROW(Format("%999999999d", {1}), EConvertError);
    try {
        Format("%d", {});
        // Reached only when nothing was thrown. The try block stands in for EXPECT_THROW because
        // the message text is compared too.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Nenhum argumento para o formato '%d'");
    }
}

TEST(FormatDateTime, Patterns) {
    // Day and month differ, so swapping them shows, and the one-digit fields tell d from dd, n
    // from nn and z from zzz.
    const TDateTime dt = EncodeDateTime(2026, 3, 8, 14, 5, 9, 7);  // a Sunday
    // Half past midnight covers the twelve-hour clock, where hour 0 is written as 12.
    const TDateTime morning = EncodeDateTime(2026, 12, 14, 0, 30, 0);
    const struct {
        const char* pattern;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy hh:nn:ss", dt, "08/03/2026 14:05:09"},
        {"DD/MM/YYYY HH:MM:SS", dt, "08/03/2026 14:05:09"},  // MM right after an hour: minutes
        {"DD/MM/YYYY HH:MM:SS", EncodeDate(2026, 12, 14), "14/12/2026 00:00:00"},
        {"hh:mm dd/mm", dt, "14:05 08/03"},
        {"hh 'h' mm", dt, "14 h 05"},  // quoted text between: still minutes
        {"yyyymmdd", dt, "20260308"},
        {"ddmmyyyy", dt, "08032026"},
        {"yyyy-mm-dd", dt, "2026-03-08"},
        {"dd/mm/yy", dt, "08/03/26"},
        {"d/m/yyyy h:n:s", dt, "8/3/2026 14:5:9"},
        {"hh:nn", dt, "14:05"},
        {"ddd, dddd", dt, "dom, domingo"},
        {"ddd dddd", morning, "seg segunda-feira"},
        {"mmm mmmm", dt, "mar março"},
        {"mmmm", morning, "dezembro"},
        {"hh:nn:ss.zzz|z", dt, "14:05:09.007|7"},
        {"hh:nn am/pm", dt, "02:05 pm"},
        {"h:nn AM/PM", morning, "12:30 AM"},
        {"h a/p", dt, "2 p"},
        {"'Emitido em' dd/mm \"às\" hh:nn", dt, "Emitido em 08/03 às 14:05"},
        {"c", dt, "08/03/2026 14:05:09"},
        {"dddddd", dt, "domingo, 8 de março de 2026"},
        {"t|tt", dt, "14:05|14:05:09"},
        {"yyyy", EncodeDate(33, 1, 2), "0033"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << c.pattern;
}

class StrToDateTimeTest : public ::testing::Test {
protected:
    // The year 2026 decides two results below: 25/12 gets it as its year, and the fifty-year
    // window starts at 1976, so 76 means 1976 but 75 means 2075.
    void SetUp() override { Clock::SetFixed(EncodeDateTime(2026, 12, 14, 10, 0, 0)); }
    void TearDown() override { Clock::Reset(); }
};

TEST_F(StrToDateTimeTest, ReadsDayMonthYearAndTime) {
    const struct {
        const char* text;
        TDateTime expected;
    } cases[] = {
        {"14/12/2026", EncodeDate(2026, 12, 14)},
        {" 1/2/2026 8:05 ", EncodeDateTime(2026, 2, 1, 8, 5, 0)},
        {"14/12/2026 08:05:03", EncodeDateTime(2026, 12, 14, 8, 5, 3)},
        {"14/12/2026 08:05:03.250", EncodeDateTime(2026, 12, 14, 8, 5, 3, 250)},
        {"14/12/26", EncodeDate(2026, 12, 14)},
        {"14/12/76", EncodeDate(1976, 12, 14)},  // within fifty years of today
        {"14/12/75", EncodeDate(2075, 12, 14)},
        {"29/02/2024", EncodeDate(2024, 2, 29)},
        {"25/12", EncodeDate(2026, 12, 25)},  // this year
        {"08:05:03", EncodeTime(8, 5, 3)},
        {"02:05 pm", EncodeTime(14, 5, 0)},
        {"12:30 AM", EncodeTime(0, 30, 0)},
    };
    for (const auto& c : cases) {
        TDateTime dt;
        // A failed parse stops the test here, before dt is compared.
        ASSERT_TRUE(TryStrToDateTime(c.text, dt)) << c.text;
        EXPECT_EQ(DateTimeToIso(dt, true), DateTimeToIso(c.expected, true)) << c.text;
    }
    // Each text breaks one rule, such as a day its month lacks, minute 60, a wrong separator,
    // trailing text or hour 13 with pm.
    for (const char* bad : {"", "abc", "31/02/2026", "14/13/2026", "14/12/2026 25:00", "14/12/2026 10:60",
                            "14-12-2026", "14/12/2026x", "14/12/2026 0024:00:00", "13:00 pm", "10:"}) {
        TDateTime dt;
        EXPECT_FALSE(TryStrToDateTime(bad, dt)) << bad;
    }
    EXPECT_THROW(StrToDateTime("32/01/2026"), EConvertError);
    EXPECT_EQ(StrToDate("14/12/2026 08:05"), EncodeDate(2026, 12, 14));
}

TEST_F(StrToDateTimeTest, DefaultFormsReadBack) {
    // These values have no milliseconds, because the dd/mm/yyyy hh:nn:ss text would lose them and
    // the exact comparison would fail.
    for (const TDateTime dt : {EncodeDateTime(2026, 12, 14, 23, 59, 59), EncodeDate(1900, 1, 1),
                               EncodeDateTime(2000, 2, 29, 0, 0, 1), EncodeDateTime(9999, 12, 31, 12, 0, 0)}) {
        EXPECT_EQ(StrToDateTime(DateTimeToStr(dt)), dt) << DateTimeToStr(dt);
        EXPECT_EQ(StrToDateTime(FormatDateTime("dd/mm/yyyy hh:nn:ss", dt)), dt);
        EXPECT_EQ(StrToDate(DateToStr(dt)), DateOf(dt));
    }
}

}  // namespace
}  // namespace vantre
