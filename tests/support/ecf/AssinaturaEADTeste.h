#pragma once
// Checking a file signature (EAD) the way an auditor does: with the openssl command line, against
// the public key of the test certificate's private key (TestPki) or of another key file.

#include <string>

#include "support/TempFolder.h"
#include "support/TestPki.h"
#include "support/ecf/ChaveRSATeste.h"

namespace vantre::test {

inline std::string BytesDoHex(const std::string& hex) {
    std::string r;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) r += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return r;
}

// What openssl says of the signature `hex` (RSA over the MD5 of `dados`) with the public key of
// the private key file `chave` (the test certificate's by default): "Verified OK\n" when it holds.
inline std::string VerificaEADComOpenssl(const std::string& dados, const std::string& hex,
                                         const std::string& chave = TestPki::Instance().ServerKeyPemFile()) {
    TempFolder tmp;
    tmp.Write("dados", dados);
    tmp.Write("assinatura.bin", BytesDoHex(hex));
    std::string saida;
    if (ExecutaComando("openssl pkey -in '" + chave + "' -pubout -out '" + tmp.File("pub.pem") + "'", saida) != 0)
        return saida;
    ExecutaComando("openssl dgst -md5 -verify '" + tmp.File("pub.pem") + "' -signature '" +
                       tmp.File("assinatura.bin") + "' '" + tmp.File("dados") + "'",
                   saida);
    return saida;
}

}  // namespace vantre::test
