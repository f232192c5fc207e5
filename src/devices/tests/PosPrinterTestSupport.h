#pragma once
// Helpers of the receipt-printer tests: golden byte files and a printer on a file port.

#include <fstream>
#include "support/CaminhosTeste.h"
#include <sstream>
#include <stdexcept>
#include <string>

#include "devices/DAZaPosPrinter.h"


namespace vantre::test {

inline std::string LerArquivo(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A golden file: hexadecimal bytes, "quoted ASCII" and # comments.
inline std::string LerGolden(const std::string& nome) {
    std::string texto = LerArquivo(std::string(VANTRE_DEVICES_TEST_DATA) + "/" + nome);
    if (texto.empty()) throw std::runtime_error("golden file missing: " + nome);
    std::string r;
    for (size_t i = 0; i < texto.size();) {
        char c = texto[i];
        if (c == '#') {
            while (i < texto.size() && texto[i] != '\n') ++i;
        } else if (c == '"') {
            size_t fim = texto.find('"', i + 1);
            r += texto.substr(i + 1, fim - i - 1);
            i = fim + 1;
        } else if (isxdigit(uint8_t(c))) {
            r += char(std::stoi(texto.substr(i, 2), nullptr, 16));
            i += 2;
        } else {
            ++i;
        }
    }
    return r;
}

// Bytes as "1B 40 ..." for readable failures.
inline std::string Hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : s) {
        if (!r.empty()) r += ' ';
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

}  // namespace vantre::test
