#pragma once
// The "\x" escapes of the library and socket managers' field values: every byte below 32 or
// above 127 written as "\x" + two hexadecimal digits, and back; the bytes are the single-byte
// code page (CP1252) of the vendor's programs.

#include <string>
#include <vector>

namespace vantre {

std::string EscaparBytesTEF(const std::string& bytes);
std::string DecodificarEscapesTEF(const std::string& texto);  // "\xHH" to the byte, nothing else
std::string TextoDeBytesTEF(const std::string& bytes);        // CP1252 bytes (or ASCII) as UTF-8
// A text's lines (LF or CR LF), the last one kept even when empty only if text follows it.
std::vector<std::string> LinhasTEF(const std::string& texto);
// The shortest decimal form of a number with "." as the separator ("12.5", "10").
std::string DecimalCurtoTEF(double v);

}  // namespace vantre
