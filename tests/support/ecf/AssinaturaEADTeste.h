#pragma once
// Checking a file signature (EAD) the way an auditor does: with the openssl command line, against
// the public key of the test certificate's private key (TestPki).

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TempFolder.h"
#include "support/TestPki.h"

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

inline std::string BytesDoHex(const std::string& hex) {
    std::string r;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) r += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return r;
}

// What openssl says of the signature `hex` (RSA over the MD5 of `dados`): "Verified OK\n" when it
// holds.
inline std::string VerificaEADComOpenssl(const std::string& dados, const std::string& hex) {
    TempFolder tmp;
    tmp.Write("dados", dados);
    tmp.Write("assinatura.bin", BytesDoHex(hex));
    std::string saida;
    if (ExecutaComando("openssl pkey -in '" + TestPki::Instance().ServerKeyPemFile() + "' -pubout -out '" +
                           tmp.File("pub.pem") + "'",
                       saida) != 0)
        return saida;
    ExecutaComando("openssl dgst -md5 -verify '" + tmp.File("pub.pem") + "' -signature '" +
                       tmp.File("assinatura.bin") + "' '" + tmp.File("dados") + "'",
                   saida);
    return saida;
}

}  // namespace vantre::test
