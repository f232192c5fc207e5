// FormatFloat masks, Format patterns and FormatDateTime patterns.
#include "base/Format.h"

#include "base/Exception.h"

namespace vantre {

std::string FormatFloat(std::string_view, double) { throw Exception("FormatFloat: ainda não implementado"); }
std::string FormatCurr(std::string_view mask, double v) { return FormatFloat(mask, v); }
std::string Format(std::string_view, std::initializer_list<Variant>) { throw Exception("Format: ainda não implementado"); }
std::string FormatDateTime(std::string_view, TDateTime) { throw Exception("FormatDateTime: ainda não implementado"); }
TDateTime StrToDateTime(std::string_view s) {
    TDateTime dt;
    if (!TryStrToDateTime(s, dt)) throw EConvertError("'" + std::string(s) + "' não é uma data válida");
    return dt;
}
TDateTime StrToDate(std::string_view s) { return DateOf(StrToDateTime(s)); }
bool TryStrToDateTime(std::string_view, TDateTime&) { return false; }

}  // namespace vantre
