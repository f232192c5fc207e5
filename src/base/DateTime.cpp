/*
 * Converts between calendar fields and a day count whose fraction is the time of day. Encoding
 * checks the fields, counts days from 1970 and shifts them to the 30/12/1899 base; decoding rounds
 * to whole milliseconds, then splits day and time by integer arithmetic. DateOf, DayOfWeek and
 * IncMonth go through that decoding, while IncDay and IncSecond add straight to the number. The
 * Try forms answer bad fields with false, which EncodeDate and EncodeDateTime turn into
 * EConvertError.
 */
#include "base/DateTime.h"

#include <cmath>
#include <ctime>

#include "base/Clock.h"
#include "base/Exception.h"

namespace vantre {
namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDay = 25569;  // 01/01/1970 counted from 30/12/1899

// Days since 01/01/1970 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so the leap day falls last and January and February belong to the
    // year before: 01/01/1970 becomes year 1969, day 306.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// Rounds down where plain division goes toward zero: -0.25 day is -21600000 ms, which decodes as
// day -1 at 18:00.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    out = TDateTime(double(DaysFromCivil(year, unsigned(month), unsigned(day)) + kUnixEpochDay));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt)) throw EConvertError("Data inválida");
    return dt;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError("Hora inválida");
    // Sums whole milliseconds as integers and divides once: 18:00 is 64800000 / 86400000 = 0.75.
    return TDateTime(double(((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + millisecond) / double(kMsPerDay));
}

bool TryEncodeDateTime(const DateParts& p, TDateTime& out) {
    // The date goes to a local first, so `out` keeps its value when the time is refused.
    TDateTime d;
    if (!TryEncodeDate(p.Year, p.Month, p.Day, d)) return false;
    if (p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 || p.Second < 0 || p.Second > 59 ||
        p.Millisecond < 0 || p.Millisecond > 999)
        return false;
    out = TDateTime(d.Value + double(((int64_t(p.Hour) * 60 + p.Minute) * 60 + p.Second) * 1000 + p.Millisecond) /
                                  double(kMsPerDay));
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    TDateTime dt;
    if (!TryEncodeDateTime({year, month, day, hour, minute, second, millisecond}, dt))
        throw EConvertError("Data inválida");
    return dt;
}

DateParts DecodeDateTime(TDateTime dt) {
    // Rounding before the split lets a value just under midnight carry through seconds, minutes
    // and day together.
    const int64_t total = std::llround(dt.Value * double(kMsPerDay));
    const int64_t days = FloorDiv(total, kMsPerDay);
    int64_t ms = total - days * kMsPerDay;
    DateParts p;
    CivilFromDays(days - kUnixEpochDay, p.Year, p.Month, p.Day);
    p.Millisecond = int(ms % 1000);
    ms /= 1000;
    p.Second = int(ms % 60);
    ms /= 60;
    p.Minute = int(ms % 60);
    p.Hour = int(ms / 60);
    return p;
}

TDateTime DateOf(TDateTime dt) {
    const DateParts p = DecodeDateTime(dt);
    return EncodeDate(p.Year, p.Month, p.Day);
}

TDateTime TimeOf(TDateTime dt) { return TDateTime(dt.Value - DateOf(dt).Value); }

int DayOfWeek(TDateTime dt) {
    // 30/12/1899 was a Saturday.
    const int64_t days = int64_t(std::floor(DateOf(dt).Value));
    int64_t w = (days + 6) % 7;  // 0 Sunday
    // The remainder keeps the sign of a negative day: day -7 gives -1, which becomes 6, Saturday.
    if (w < 0) w += 7;
    return int(w) + 1;
}

TDateTime IncDay(TDateTime dt, int days) { return TDateTime(dt.Value + days); }

TDateTime IncMonth(TDateTime dt, int months) {
    DateParts p = DecodeDateTime(dt);
    // Counts months from year 0: 31/01/2023 plus 1 is 24277, which splits into 2023 and month 2,
    // and the day then drops to 28.
    int total = p.Year * 12 + (p.Month - 1) + months;
    p.Year = total / 12;
    p.Month = total % 12 + 1;
    p.Day = std::min(p.Day, DaysInMonth(p.Year, p.Month));
    TDateTime out;
    TryEncodeDateTime(p, out);
    return out;
}

TDateTime IncSecond(TDateTime dt, int64_t seconds) { return TDateTime(dt.Value + double(seconds) / 86400.0); }

TDateTime FromLocalTimeT(int64_t unixSeconds, int millisecond) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_sec can be 60 on a leap second, which EncodeDateTime would refuse.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec > 59 ? 59 : tm.tm_sec, millisecond);
}

TDateTime Now() { return Clock::Now(); }
TDateTime Date() { return DateOf(Clock::Now()); }
TDateTime Time() { return TimeOf(Clock::Now()); }

}  // namespace vantre
