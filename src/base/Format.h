#pragma once
// pt-BR number and date formatting and parsing, independent of the OS locale.
// Decimal separator ",", thousands separator ".", dates day/month/year.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/Variant.h"

namespace vantre {

inline constexpr char DecimalSeparator = ',';
inline constexpr char ThousandSeparator = '.';

// Numbers.
std::string IntToStr(int64_t v);
std::string FloatToStr(double v);                 // shortest form, decimal comma: 12,5  -3  0,1
// Masks as the platform's FormatFloat: "0" and "#" digit places, "." the decimal point, ","
// thousands grouping, "E+00"/"E-00" scientific, quoted text, sections positive;negative;zero.
// The value is rounded half away from zero on its decimal value (2.675 with "0.00" is "2,68");
// a value that rounds to zero is written without a minus sign.
std::string FormatFloat(std::string_view mask, double v);  // "#,##0.00" "0.###" "#0.000" ...
std::string FormatCurr(std::string_view mask, double v);   // FormatFloat after rounding to 4 decimals (half-even)
int64_t StrToInt64(std::string_view s);           // EConvertError when not an integer
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
bool TryStrToInt(std::string_view s, int& out);
bool TryStrToInt64(std::string_view s, int64_t& out);
double StrToFloat(std::string_view s);            // "1.234,56" "12,5" "12.5"? see Format.cpp
double StrToFloatDef(std::string_view s, double def);
bool TryStrToFloat(std::string_view s, double& out);

// The platform's Format: %d %u %x %s %f %e %g %n %m, with index, width, precision and "-"
// ("%12.2n", "%.2d", "%-30s", "%5.2f"). Floats use the decimal comma; %n adds thousands dots.
std::string Format(std::string_view pattern, std::initializer_list<Variant> args);

// Dates. Patterns as the platform's FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh
// n nn s ss z zzz am/pm, "/" ":" as themselves, quoted text; "mm" right after an hour means
// minutes; upper and lower case alike ("DD/MM/YYYY HH:MM:SS").
std::string FormatDateTime(std::string_view pattern, TDateTime dt);
// The process-wide default form "dd/mm/yyyy hh:nn:ss" (two-digit hours).
std::string DateToStr(TDateTime dt);      // the default form of the date part at 00:00:00
std::string DateTimeToStr(TDateTime dt);  // the default form
std::string TimeToStr(TDateTime dt);      // "hh:nn:ss"
// Reads "dd/mm/yyyy", "dd/mm/yyyy hh:nn[:ss[.zzz]]", "hh:nn[:ss]" (day and month in one or two
// digits, an optional "am"/"pm"; "dd/mm" is this year; a two-digit year lies within fifty years
// of today); EConvertError otherwise.
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDate(std::string_view s);
bool TryStrToDateTime(std::string_view s, TDateTime& out);
// ISO forms: "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.zzz]" and with a "T" (database and XML text).
bool TryIsoToDateTime(std::string_view s, TDateTime& out);
std::string DateTimeToIso(TDateTime dt, bool withMilliseconds = false);  // "yyyy-mm-dd hh:nn:ss"

}  // namespace vantre
