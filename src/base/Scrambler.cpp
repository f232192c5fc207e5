/*
 * Turns text into a chain of hexadecimal pairs and back. Each output byte depends on the byte
 * before it, the character code and a key character, so decoding walks from the start pair in the
 * same order. The two-argument form fetches the installation's key and calls the other.
 */
#include "base/Scrambler.h"

#include <cstdio>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Installation.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"

namespace vantre {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A position past the end counts as an invalid digit, so a text of odd length raises instead of
// losing its last digit.
int HexPair(const std::string& texto, size_t i) {
    const int hi = i < texto.size() ? HexDigit(texto[i]) : -1;
    const int lo = i + 1 < texto.size() ? HexDigit(texto[i + 1]) : -1;
    if (hi < 0 || lo < 0)
        throw EConvertError("'" + texto.substr(i, 2) + "' não é um valor hexadecimal válido");
    return hi * 16 + lo;
}

void PutHex(std::string& out, int v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

}  // namespace

std::string EmbaralhaTexto(const std::string& modo, const std::string& texto, const std::string& chave) {
    if (modo != "C" && modo != "D") return "";
    // `key` takes a remainder by the key's length, so an empty key has to stop here.
    if (chave.empty()) throw Exception("A chave de embaralhamento da instalação está vazia.");
    const auto key = [&](size_t i) { return int(static_cast<unsigned char>(chave[i % chave.size()])); };

    if (modo == "C") {
        const std::vector<char32_t> codes = Utf8ToCodePoints(texto);
        for (char32_t c : codes)
            if (c > 0xFF) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
                throw Exception("O caractere \"" + CodePointToUtf8(c) + "\" (" + hex +
                                ") não pode ser embaralhado: use apenas caracteres de código 1 a 255.");
            }
        // The cast matters because a plain char may be signed, and a start above 127 would become
        // negative.
        int a = static_cast<unsigned char>(RandomBytes(1)[0]);
        std::string out;
        out.reserve(2 + 2 * codes.size());
        PutHex(out, a);
        for (size_t i = 0; i < codes.size(); ++i) {
            // Start 10, code 65, key character 48: 75 XOR 48 gives 123, written as 7B.
            a = ((a + int(codes[i])) % 255) ^ key(i);
            PutHex(out, a);
            ProcessMessages();
        }
        return out;
    }

    if (texto.empty()) return "";
    int a = HexPair(texto, 0);
    std::vector<char32_t> codes;
    for (size_t i = 2, k = 0; i < texto.size(); i += 2, ++k) {
        const int b = HexPair(texto, i);
        const int c = b ^ key(k);
        // Undoes the mod 255: from 200 a code of 100 gave 45, and 45 - 200 + 255 is 100 again.
        int code = a < c ? c - a : c - a + 255;
        // After a start of 255 the codes 0 and 255 both give 0 here; 255 is the one a text can hold.
        if (code == 0) code = 255;
        codes.push_back(char32_t(code));
        a = b;
    }
    return CodePointsToUtf8(codes);
}

std::string EmbaralhaTexto(const std::string& modo, const std::string& texto) {
    // Tested here too, so that an unknown modo returns before the installation's key is asked for.
    if (modo != "C" && modo != "D") return "";
    return EmbaralhaTexto(modo, texto, Installation::ChaveEmbaralhamento());
}

}  // namespace vantre
