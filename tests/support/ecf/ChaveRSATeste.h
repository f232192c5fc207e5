#pragma once
// RSA keys for the file-signature tests, with the openssl command line: a 1024-bit key as the
// makers' libraries take it (its modulus and private exponent in hexadecimal), made once per
// process, and openssl's own reading of a key's numbers.

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "support/TempFolder.h"

namespace vantre::test {

// Runs the command (its error output joined to the output); its exit status, -1 when it did not run.
inline int ExecutaComando(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = ::popen((comando + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) saida.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A 1024-bit RSA private key (PEM, no password) made once per process; its file.
inline const std::string& ChaveRSA1024() {
    static TempFolder pasta;
    static const std::string arquivo = [] {
        const std::string f = pasta.File("chave1024.pem");
        std::string saida;
        ExecutaComando("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out '" + f + "'", saida);
        return f;
    }();
    return arquivo;
}

// The modulus and the private exponent of the key file, as openssl reads them, in uppercase
// hexadecimal of `digitos` digits (zeros on the left).
inline std::pair<std::string, std::string> NumerosRSA(const std::string& chave, size_t digitos = 256) {
    std::string texto;
    ExecutaComando("openssl rsa -in '" + chave + "' -noout -text", texto);
    auto numero = [&](const std::string& rotulo) {
        const size_t inicio = texto.find("\n" + rotulo + ":\n");
        if (inicio == std::string::npos) return std::string();
        std::string hex;
        size_t p = texto.find('\n', inicio + 1) + 1;
        // The number's lines are indented; the next label is not.
        while (p < texto.size() && (texto[p] == ' ' || texto[p] == '\t')) {
            const size_t fim = texto.find('\n', p);
            for (size_t i = p; i < (fim == std::string::npos ? texto.size() : fim); ++i)
                if (std::isxdigit(static_cast<unsigned char>(texto[i]))) hex += char(std::toupper(texto[i]));
            if (fim == std::string::npos) break;
            p = fim + 1;
        }
        while (hex.size() > 1 && hex[0] == '0') hex.erase(0, 1);
        return hex.size() < digitos ? std::string(digitos - hex.size(), '0') + hex : hex;
    };
    return {numero("modulus"), numero("privateExponent")};
}

}  // namespace vantre::test
