#pragma once
// The program's date-time: days since 30/12/1899 with the time of day as the fraction, the form
// every stored document and component of the system counts in (0 is the "zero date" 30/12/1899
// 00:00, and writers treat it as "no date"). Always the business's local time; no time zone.

#include <cstdint>
#include <string>

namespace vantre {

struct TDateTime {
    double Value = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : Value(v) {}
    constexpr bool IsZero() const { return Value == 0.0; }
    friend constexpr auto operator<=>(const TDateTime&, const TDateTime&) = default;
    TDateTime operator+(double days) const { return TDateTime(Value + days); }
    TDateTime operator-(double days) const { return TDateTime(Value - days); }
    double operator-(const TDateTime& o) const { return Value - o.Value; }
};

struct DateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Raise EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeDateTime(const DateParts& parts, TDateTime& out);
DateParts DecodeDateTime(TDateTime dt);  // rounds to the nearest millisecond
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

TDateTime DateOf(TDateTime dt);         // the day at 00:00
TDateTime TimeOf(TDateTime dt);         // the time of day on 30/12/1899
int DayOfWeek(TDateTime dt);            // 1 Sunday .. 7 Saturday
TDateTime IncDay(TDateTime dt, int days);
TDateTime IncMonth(TDateTime dt, int months);
TDateTime IncSecond(TDateTime dt, int64_t seconds);

// Unix seconds (local wall clock, as localtime gives it) to and from TDateTime.
TDateTime FromLocalTimeT(int64_t unixSeconds, int millisecond = 0);

// The workstation's clock (tests set it through Clock).
TDateTime Now();
TDateTime Date();
TDateTime Time();

}  // namespace vantre
