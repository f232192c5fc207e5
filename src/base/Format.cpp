/*
 * Converts integers and date-times to text and back, and reads floats, in the pt-BR and ISO forms.
 * Integers, floats and pt-BR dates each have a Try reader that parses and reports failure by its
 * result; the throwing and default-value readers add only the error text or the fallback. Dates
 * pass through DateParts both ways: writers decode a TDateTime and print its fields, readers fill
 * the fields and leave the final verdict to TryEncodeDateTime. FormatDateTime hands its pattern to
 * a token walker that may call itself for composite tokens. The clock is read only when a date
 * lacks a full year.
 */
#include "base/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Text.h"

namespace vantre {

std::string IntToStr(int64_t v) { return std::to_string(v); }

// Accepts surrounding blanks and a sign, but the rest must be digits to the very end. Do not use
// `out` after a false result: "12a" stores 12 before the leftover "a" makes the call fail.
bool TryStrToInt64(std::string_view s, int64_t& out) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars takes a minus sign but not a plus, so the plus is stepped over here.
    if (*b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

bool TryStrToInt(std::string_view s, int& out) {
    int64_t v;
    // The range is checked before narrowing: "3000000000" is a valid 64-bit value but is refused
    // here, and `out` then stays untouched.
    if (!TryStrToInt64(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
    return true;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' não é um valor inteiro válido");
    return v;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' não é um valor inteiro válido");
    return v;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// A single separator is always the decimal one, so "1.234" reads as 1.234 and not as 1234, while
// "1.234,56" has two separators and is refused. An exponent is allowed: "1,5E3" gives 1500.
// from_chars also reads "inf" and "nan", so a true result does not promise a finite number.
bool TryStrToFloat(std::string_view s, double& out) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    // One decimal separator, "," or "."; no thousands separators.
    int seps = 0;
    for (char& c : t) {
        if (c == ',' || c == '.') {
            // from_chars knows only the point, whatever the locale, so the comma is turned into
            // one in the trimmed copy.
            c = '.';
            ++seps;
        }
    }
    if (seps > 1) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e;
}

double StrToFloat(std::string_view s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + std::string(s) + "' não é um valor numérico válido");
    return v;
}

double StrToFloatDef(std::string_view s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

namespace {
std::string Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}
std::string Four(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}
}  // namespace

std::string DateTimeToStr(TDateTime dt) {
    const DateParts p = DecodeDateTime(dt);
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d %02d:%02d:%02d", p.Day, p.Month, p.Year, p.Hour, p.Minute, p.Second);
    return b;
}

std::string DateToStr(TDateTime dt) { return DateTimeToStr(DateOf(dt)); }

std::string TimeToStr(TDateTime dt) {
    const DateParts p = DecodeDateTime(dt);
    return Two(p.Hour) + ":" + Two(p.Minute) + ":" + Two(p.Second);
}

// Reads the date at fixed width, then an optional time whose seconds and fraction may be missing.
// `pos` marks the first character not yet consumed.
bool TryIsoToDateTime(std::string_view s, TDateTime& out) {
    DateParts p;
    std::string t = Trim(s);
    int n = 0;
    int y, mo, d, h = 0, mi = 0, se = 0;
    // The widths in the scan are maximums, so the consumed length is checked as well: "2024-1-5"
    // yields three numbers but only 8 characters and is refused.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &n) != 3 || n != 10) return false;
    p.Year = y, p.Month = mo, p.Day = d;
    size_t pos = 10;
    if (pos < t.size()) {
        if (t[pos] != ' ' && t[pos] != 'T') return false;
        ++pos;
        int m2 = 0;
        if (std::sscanf(t.c_str() + pos, "%2d:%2d%n", &h, &mi, &m2) != 2) return false;
        // %n counted from the start of the time, not of the text, so the count is added to `pos`.
        pos += size_t(m2);
        if (pos < t.size() && t[pos] == ':') {
            int m3 = 0;
            if (std::sscanf(t.c_str() + pos + 1, "%2d%n", &se, &m3) != 1) return false;
            pos += 1 + size_t(m3);
        }
        if (pos < t.size() && t[pos] == '.') {
            ++pos;
            int ms = 0, digits = 0;
            while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
                // Digits after the third are consumed but dropped, so a microsecond fraction
                // ".123456" gives 123 by truncation.
                if (digits < 3) ms = ms * 10 + (t[pos] - '0');
                ++digits, ++pos;
            }
            // Scales a short fraction to thousandths: ".5" becomes 500 and ".25" becomes 250.
            for (int k = digits; k < 3; ++k) ms *= 10;
            p.Millisecond = ms;
        }
        // A time-zone suffix (+hh, +hh:mm, Z) of a database timestamptz is ignored: local time.
        p.Hour = h, p.Minute = mi, p.Second = se;
    }
    // No field was range-checked above; an impossible date or hour depends on the answer of this
    // call.
    return TryEncodeDateTime(p, out);
}

std::string DateTimeToIso(TDateTime dt, bool withMilliseconds) {
    const DateParts p = DecodeDateTime(dt);
    char b[40];
    if (withMilliseconds)
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                      p.Second, p.Millisecond);
    else
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                      p.Second);
    return b;
}

// ---- FormatDateTime ----

namespace {

// Indexed by DayOfWeek minus 1, so the order must start at Sunday.
const char* const kShortDayNames[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDayNames[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                     "quinta-feira", "sexta-feira",   "sábado"};
const char* const kShortMonthNames[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                       "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

// Changes ASCII letters only; the bytes of accented UTF-8 letters pass through and compare as they
// are.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Compares without regard to ASCII case. A position at or near the end of `s` is allowed and
// simply gives false, which ReadTime relies on after skipping blanks.
bool MatchesAt(std::string_view s, size_t i, std::string_view word) {
    if (i + word.size() > s.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Upper(s[i + k]) != Upper(word[k])) return false;
    return true;
}

// True when an "am/pm", "a/p" or "ampm" stands from `i` on, outside quotes: hours go 1..12.
bool TwelveHourFrom(std::string_view s, size_t i) {
    // Only the rest of the pattern is searched, so a marker standing before the hour token leaves
    // that hour on the 24-hour scale.
    char quote = 0;
    for (; i < s.size(); ++i) {
        if (quote) {
            if (s[i] == quote) quote = 0;
        } else if (s[i] == '"' || s[i] == '\'') {
            quote = s[i];
        } else if (MatchesAt(s, i, "am/pm") || MatchesAt(s, i, "a/p") || MatchesAt(s, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Length of the run of one repeated character, ignoring case, so "Mm" counts as 2. `i` must lie
// inside `s`.
size_t RunOf(std::string_view s, size_t i) {
    size_t n = 1;
    while (i + n < s.size() && Upper(s[i + n]) == Upper(s[i])) ++n;
    return n;
}

// Walks the pattern and appends each token's text to `out`. Every case must advance `i`, or the
// loop would not end. `depth` is 0 for the caller's pattern and 1 for the fixed patterns used by
// composite tokens; it stops those from expanding again.
void FormatInto(std::string& out, std::string_view s, TDateTime dt, const DateParts& p, int depth) {
    char last = 0;  // the last letter token, for "m" after an hour
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        char token = Upper(c);
        if (token >= 'A' && token <= 'Z') {
            // Since `last` becomes 'N' afterwards, only the first "mm" after an hour means
            // minutes: in "hh:mm mm/yyyy" the second is the month. Separators and quoted text do
            // not touch `last`, so the ":" between them does no harm.
            if (token == 'M' && last == 'H') token = 'N';
            last = token;
        }
        const size_t run = RunOf(s, i);
        switch (token) {
        case 'Y':
            // One or two letters give the year within its century, 2024 as "24"; three or more
            // give four digits.
            out += run <= 2 ? Two(p.Year % 100) : Four(p.Year);
            i += run;
            break;
        case 'M':
            if (run == 1)
                out += std::to_string(p.Month);
            else if (run == 2)
                out += Two(p.Month);
            else if (run == 3)
                out += kShortMonthNames[p.Month - 1];
            else
                out += kLongMonthNames[p.Month - 1];
            i += run;
            break;
        // One to four letters write the day number or the weekday name, five write the default
        // date-time form, and six or more write the long date through a nested call.
        case 'D':
            if (run == 1)
                out += std::to_string(p.Day);
            else if (run == 2)
                out += Two(p.Day);
            else if (run == 3)
                out += kShortDayNames[DayOfWeek(dt) - 1];
            else if (run == 4)
                out += kLongDayNames[DayOfWeek(dt) - 1];
            else if (run == 5 || depth > 0)
                out += DateTimeToStr(dt);
            else
                FormatInto(out, "dddd, d' de 'mmmm' de 'yyyy", dt, p, depth + 1);
            i += run;
            break;
        case 'H': {
            int h = p.Hour;
            // Maps 0 to 12, 12 to 12 and 13 to 1.
            if (TwelveHourFrom(s, i + run)) h = h % 12 == 0 ? 12 : h % 12;
            out += run == 1 ? std::to_string(h) : Two(h);
            i += run;
            break;
        }
        case 'N':
            out += run == 1 ? std::to_string(p.Minute) : Two(p.Minute);
            i += run;
            break;
        case 'S':
            out += run == 1 ? std::to_string(p.Second) : Two(p.Second);
            i += run;
            break;
        case 'Z': {
            std::string ms = std::to_string(p.Millisecond);
            // "z" alone writes 7 as "7", longer runs write "007". The padding needs a millisecond
            // value of at most three digits, as the unsigned subtraction would wrap otherwise.
            if (run > 1) ms.insert(0, 3 - ms.size(), '0');
            out += ms;
            i += run;
            break;
        }
        case 'T':
            if (depth == 0)
                FormatInto(out, run == 1 ? "hh:nn" : "hh:nn:ss", dt, p, depth + 1);
            i += run;
            break;
        // Advances by one letter rather than by the run, so each "c" writes the whole date and
        // time.
        case 'C':
            out += DateTimeToStr(dt);
            i += 1;
            break;
        case 'A': {
            const bool pm = p.Hour >= 12;
            if (MatchesAt(s, i, "am/pm")) {
                // The marker follows the case of its first letter in the pattern; "ampm" below
                // always gives capitals.
                const bool upper = c == 'A';
                out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
                i += 5;
            } else if (MatchesAt(s, i, "a/p")) {
                out += pm ? (c == 'A' ? 'P' : 'p') : (c == 'A' ? 'A' : 'a');
                i += 3;
            } else if (MatchesAt(s, i, "ampm")) {
                out += pm ? "PM" : "AM";
                i += 4;
            } else {
                // An "a" that starts no marker is ordinary text.
                out += c;
                i += 1;
            }
            break;
        }
        case '"':
        case '\'': {
            const size_t close = s.find(c, i + 1);
            // An unclosed quote runs to the end of the pattern. The quote marks themselves are not
            // written.
            const size_t stop = close == std::string_view::npos ? s.size() : close;
            out.append(s.substr(i + 1, stop - i - 1));
            i = stop == s.size() ? stop : stop + 1;
            break;
        }
        case '/':
            out += '/';
            i += 1;
            break;
        case ':':
            out += ':';
            i += 1;
            break;
        default:
            out += c;
            i += 1;
            break;
        }
    }
}

}  // namespace

// The range test is negated because comparisons with NaN are false, so NaN throws too. It comes
// before the decoding, whose month indexes the name tables.
std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
    // 01/01/0001 .. 31/12/9999; anything else (or not a number) is no date.
    if (!(dt.Value >= -693593.0 && dt.Value < 2958466.0)) throw EConvertError("Data inválida");
    const DateParts p = DecodeDateTime(dt);
    std::string out;
    FormatInto(out, pattern, dt, p, 0);
    return out;
}

// ---- StrToDateTime ----

namespace {

// Reads up to `maxDigits` digits at `i`; -1 when there is none.
int ReadNumber(std::string_view s, size_t& i, size_t maxDigits) {
    // Stops after `maxDigits` even if more digits follow; the caller then meets a digit where it
    // expects a separator and refuses the text, as with "123/01". The limit also keeps `v` far
    // from overflow.
    size_t n = 0;
    int v = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0'), ++n;
    return n == 0 ? -1 : v;
}

void SkipBlanks(std::string_view s, size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

// "hh:nn[:ss[.zzz]]" [am/pm]
bool ReadTime(std::string_view s, size_t& i, DateParts& p) {
    // `i` moves forward even when the reading fails, but `p` is filled only once everything has
    // been accepted.
    const int h = ReadNumber(s, i, 2);
    if (h < 0 || i >= s.size() || s[i] != ':') return false;
    ++i;
    const int n = ReadNumber(s, i, 2);
    if (n < 0) return false;
    int sec = 0, ms = 0;
    if (i < s.size() && s[i] == ':') {
        ++i;
        sec = ReadNumber(s, i, 2);
        if (sec < 0) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            const size_t start = i;
            ms = ReadNumber(s, i, 3);
            if (ms < 0) return false;
            // Pads by the number of digits read, so ",5" is 500 milliseconds and ",05" is 50.
            for (size_t k = i - start; k < 3; ++k) ms *= 10;
        }
    }
    int hour = h;
    SkipBlanks(s, i);
    if (MatchesAt(s, i, "am") || MatchesAt(s, i, "pm")) {
        if (hour < 1 || hour > 12) return false;
        const bool pm = Upper(s[i]) == 'P';
        // 12 am becomes 0, 12 pm stays 12 and 3 pm becomes 15. The test above keeps "15:00 pm"
        // out.
        hour = hour % 12 + (pm ? 12 : 0);
        i += 2;
    }
    if (hour > 23 || n > 59 || sec > 59) return false;
    p.Hour = hour, p.Minute = n, p.Second = sec, p.Millisecond = ms;
    return true;
}

}  // namespace

bool TryStrToDateTime(std::string_view text, TDateTime& out) {
    const std::string t = Trim(text);
    // The view points into `t`, which must therefore live as long as the parsing does.
    std::string_view s = t;
    size_t i = 0;
    DateParts p;
    // A time alone: the zero date with that time of day.
    const size_t firstSep = s.find_first_of("/:");
    // Whichever of "/" and ":" comes first tells a time alone from a date.
    if (firstSep != std::string_view::npos && s[firstSep] == ':') {
        if (!ReadTime(s, i, p) || i != s.size()) return false;
        return TryEncodeDateTime(p, out);
    }
    const int d = ReadNumber(s, i, 2);
    if (d < 0 || i >= s.size() || s[i] != '/') return false;
    ++i;
    const int m = ReadNumber(s, i, 2);
    if (m < 0) return false;
    int y;
    if (i < s.size() && s[i] == '/') {
        ++i;
        const size_t start = i;
        y = ReadNumber(s, i, 4);
        if (y < 0) return false;
        // The digits typed decide, not the value: "0024" is the year 24, while "24" gets a
        // century.
        if (i - start <= 2) {
            // Two-digit years fall within the fifty years either side of today.
            const int base = DecodeDateTime(Clock::Now()).Year - 50;
            // With a clock year of 2030 `base` is 1980: "80" becomes 1980 and stays, "79" becomes
            // 1979, falls below `base` and moves to 2079.
            y += base / 100 * 100;
            if (y < base) y += 100;
        }
    } else {
        y = DecodeDateTime(Clock::Now()).Year;
    }
    p.Year = y, p.Month = m, p.Day = d;
    if (i < s.size()) {
        // Only a blank may follow the date, and since the text was trimmed, a time must then
        // follow the blanks.
        if (s[i] != ' ') return false;
        SkipBlanks(s, i);
        if (!ReadTime(s, i, p) || i != s.size()) return false;
    }
    return TryEncodeDateTime(p, out);
}

TDateTime StrToDateTime(std::string_view s) {
    TDateTime dt;
    if (!TryStrToDateTime(s, dt)) throw EConvertError("'" + std::string(s) + "' não é uma data válida");
    return dt;
}

// A time in the text is dropped but must still be valid, or the whole text is refused.
TDateTime StrToDate(std::string_view s) { return DateOf(StrToDateTime(s)); }

}  // namespace vantre
