#include "base/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Exception.h"
#include "base/Text.h"

namespace vantre {

std::string IntToStr(int64_t v) { return std::to_string(v); }

std::string FloatToStr(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.') {
            out += DecimalSeparator;
        } else if (c == 'e') {
            out += 'E';
            size_t j = i + 1;
            if (s[j] == '+') ++j;
            else if (s[j] == '-') out += s[j++];
            while (j + 1 < s.size() && s[j] == '0') ++j;
            out += s.substr(j);
            break;
        } else {
            out += c;
        }
    }
    if (out == "-0") out = "0";
    return out;
}

bool TryStrToInt64(std::string_view s, int64_t& out) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

bool TryStrToInt(std::string_view s, int& out) {
    int64_t v;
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

bool TryStrToFloat(std::string_view s, double& out) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    // One decimal separator, "," or "."; no thousands separators.
    int seps = 0;
    for (char& c : t) {
        if (c == ',' || c == '.') {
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

bool TryIsoToDateTime(std::string_view s, TDateTime& out) {
    DateParts p;
    std::string t = Trim(s);
    int n = 0;
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &n) != 3 || n != 10) return false;
    p.Year = y, p.Month = mo, p.Day = d;
    size_t pos = 10;
    if (pos < t.size()) {
        if (t[pos] != ' ' && t[pos] != 'T') return false;
        ++pos;
        int m2 = 0;
        if (std::sscanf(t.c_str() + pos, "%2d:%2d%n", &h, &mi, &m2) != 2) return false;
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
                if (digits < 3) ms = ms * 10 + (t[pos] - '0');
                ++digits, ++pos;
            }
            for (int k = digits; k < 3; ++k) ms *= 10;
            p.Millisecond = ms;
        }
        // A time-zone suffix (+hh, +hh:mm, Z) of a database timestamptz is ignored: local time.
        p.Hour = h, p.Minute = mi, p.Second = se;
    }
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

}  // namespace vantre
