/*
 * Converts field values between raw bytes, their escaped text form and UTF-8, and splits texts
 * into lines. The functions keep no state; decoding escapes yields bytes, which still need
 * TextoDeBytesTEF to become UTF-8.
 */
#include "tef/DAZaTEFDEscapes.h"

#include "base/Format.h"
#include "base/Text.h"

#include <algorithm>

namespace vantre {

namespace {

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string EscaparBytesTEF(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    s.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 32 || c > 127) {
            s += "\\x";
            // The high four bits come first: byte 233 becomes "\xE9".
            s += d[c >> 4];
            s += d[c & 15];
        } else {
            s += char(c);
        }
    }
    return s;
}

std::string DecodificarEscapesTEF(const std::string& texto) {
    std::string s;
    s.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        // Needs four whole characters with two valid digits; a cut-off "\xE" is copied unchanged.
        if (texto[i] == '\\' && i + 3 < texto.size() && (texto[i + 1] == 'x' || texto[i + 1] == 'X') &&
            ValorHex(texto[i + 2]) >= 0 && ValorHex(texto[i + 3]) >= 0) {
            s += char(ValorHex(texto[i + 2]) * 16 + ValorHex(texto[i + 3]));
            i += 3;
        } else {
            s += texto[i];
        }
    }
    return s;
}

std::string TextoDeBytesTEF(const std::string& bytes) {
    // Pure ASCII is the same in both encodings, so it skips the conversion.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 128; });
    return ascii ? bytes : FromCodePage(bytes, "CP1252");
}

std::vector<std::string> LinhasTEF(const std::string& texto) {
    std::vector<std::string> l;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        l.push_back(linha);
        // Steps over the LF, so a final line break adds no empty line: "A", CR LF, CR LF, "B", LF
        // gives "A", "" and "B".
        inicio = fim + 1;
    }
    return l;
}

std::string DecimalCurtoTEF(double v) {
    std::string s = FloatToStr(v);
    // FloatToStr may write a decimal comma; the result has to use a point.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

}  // namespace vantre
