#pragma once
// Text inside the program is UTF-8. Code pages appear only at device and file boundaries.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantre {

// Trimming as the platform does it: every character up to and including the blank (code <= 32).
std::string Trim(std::string_view s);
// Trim without a copy: a view into `s` (constant-evaluable, for names known when compiling).
constexpr std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// ASCII case only (the platform's UpperCase/LowerCase/SameText).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Unicode-aware for the Latin letters (the platform's AnsiUpperCase: "ação" gives "AÇÃO").
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

bool StartsText(std::string_view prefix, std::string_view s);  // case-insensitive (ASCII)
std::string StringReplaceAll(std::string s, std::string_view from, std::string_view to);

// UTF-8 code points.
bool IsValidUtf8(std::string_view s);
std::vector<char32_t> Utf8ToCodePoints(std::string_view s);  // invalid bytes become U+FFFD
std::string CodePointsToUtf8(const std::vector<char32_t>& cps);
std::string CodePointToUtf8(char32_t cp);
size_t Utf8Length(std::string_view s);  // number of code points
// The first `n` code points of the text (a column's width); the whole text when it is shorter.
std::string Utf8Left(std::string_view s, size_t n);

// Code pages by iconv name: "CP1252" (the workstation's ANSI code page), "CP850", "ISO-8859-1",
// "IBM437", "IBM852", "IBM860", "UTF-8". Characters the target cannot hold become '?'.
std::string FromCodePage(std::string_view bytes, const std::string& codePage);
std::string ToCodePage(std::string_view utf8, const std::string& codePage);

// The one decoder for text of unknown origin: a UTF-8 BOM is dropped; valid UTF-8 is taken as
// it is; otherwise each byte sequence that is not valid UTF-8 is read as CP1252.
std::string DecodeText(std::string_view bytes);

}  // namespace vantre
