#pragma once
// The program's own file signature, used when no signature component is linked: the RSA
// signature (PKCS #1 v1.5) of the MD5 of the file's bytes before its signature line, written as
// uppercase hexadecimal after "EAD" on the file's last line. The private key (PEM) is asked of
// OnGetChavePrivada at each signature and never kept.

#include <functional>
#include <string>

#include "ecf/DAZaECFLigacoes.h"

namespace vantre {

class TDAZaEADInterno : public TDAZaEAD {
public:
    std::function<void(std::string& Chave)> OnGetChavePrivada;

    void AssinarArquivoComEAD(const std::string& NomeArquivo, bool RemoveEADSeExistir) override;
    std::string CalcularEADArquivo(const std::string& NomeArquivo) override;
    // The signature of the bytes given. EDAZaECFErro without a key, with a key that is no RSA
    // private key in PEM, or when the signature fails.
    std::string CalcularEAD(const std::string& Dados);
};

}  // namespace vantre
