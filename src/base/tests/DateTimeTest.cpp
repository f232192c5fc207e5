/*
 * Checks date arithmetic and the text forms of dates against fixed values. A date is a count of
 * days from 30/12/1899 with the time as a fraction. The test that needs the current time pins
 * Clock first and resets it at the end, since the clock is shared by the process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/DateUtils.h"
#include "base/Exception.h"
#include "base/Format.h"

using namespace vantre;

TEST(DateTime, EncodesAndDecodesAroundTheZeroDate) {
    EXPECT_EQ(EncodeDate(1899, 12, 30).Value, 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Value, 2.0);
    EXPECT_EQ(EncodeDate(2026, 12, 14).Value, 46370.0);
    const DateParts p = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 58, 999));
    EXPECT_EQ(p.Year, 2024);
    EXPECT_EQ(p.Month, 2);
    EXPECT_EQ(p.Day, 29);
    EXPECT_EQ(p.Hour, 23);
    EXPECT_EQ(p.Minute, 59);
    EXPECT_EQ(p.Second, 58);
    EXPECT_EQ(p.Millisecond, 999);
    EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
    // Days count from Sunday as 1, so Monday is 2.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // a Monday
    // February has no day 31, so the day is cut to the month's last.
    EXPECT_EQ(IncMonth(EncodeDate(2026, 1, 31), 1), EncodeDate(2026, 2, 28));
}

TEST(DateTime, DefaultTextFormWritesTwoDigitHours) {
    EXPECT_EQ(DateToStr(EncodeDate(2026, 12, 14)), "14/12/2026 00:00:00");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2026, 12, 14, 8, 5, 3)), "14/12/2026 08:05:03");
    TDateTime dt;
    ASSERT_TRUE(TryIsoToDateTime("2026-12-14 08:05:03.250", dt));
    EXPECT_EQ(DateTimeToIso(dt, true), "2026-12-14 08:05:03.250");
}

TEST(DateUtils, SqlDatesAndTheCurrentTimeOfDay) {
    Clock::SetFixed(EncodeDateTime(2026, 12, 14, 8, 5, 3, 120));
    EXPECT_EQ(FormataDataSQL(EncodeDateTime(2026, 3, 8, 23, 59, 0)), "2026-03-08");
    // Zero is a real date here, not an empty one.
    EXPECT_EQ(FormataDataSQL(TDateTime(0.0)), "1899-12-30");
    EXPECT_EQ(FormataDataSQL(EncodeDate(1, 1, 1)), "0001-01-01");
    EXPECT_EQ(FormataDataSQL(EncodeDateTime(9999, 12, 31, 23, 59, 59)), "9999-12-31");
    // Values outside the years 1 to 9999, and NaN, give empty text instead of an exception.
    EXPECT_EQ(FormataDataSQL(TDateTime(1e12)), "");
    EXPECT_EQ(FormataDataSQL(TDateTime(-1e7)), "");
    EXPECT_EQ(FormataDataSQL(TDateTime(std::nan(""))), "");
    EXPECT_EQ(DataHoraAtual(), EncodeDateTime(2026, 12, 14, 8, 5, 3, 120));
    EXPECT_EQ(DataComHoraAtual(EncodeDateTime(2025, 1, 31, 22, 0, 0)), EncodeDateTime(2025, 1, 31, 8, 5, 3, 120));
    // The day before the zero date has the value -1, so this covers the negative side.
    EXPECT_EQ(DataComHoraAtual(EncodeDate(1899, 12, 29)), EncodeDateTime(1899, 12, 29, 8, 5, 3, 120));
    Clock::Reset();
}
