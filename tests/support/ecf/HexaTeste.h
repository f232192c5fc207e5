#pragma once
// Frames as hex text for the brands' frame tables: "01 05 3F 00 44".

#include <string>

namespace vantre::test {

inline std::string HexaQuadro(const std::string& bytes) {
    static const char h[] = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : bytes) {
        if (!r.empty()) r += ' ';
        r += h[c >> 4];
        r += h[c & 15];
    }
    return r;
}

inline std::string BytesDoHexa(const std::string& texto) {
    std::string r;
    for (size_t i = 0; i + 1 < texto.size(); i += 3) r += char(std::stoi(texto.substr(i, 2), nullptr, 16));
    return r;
}

}  // namespace vantre::test
