#pragma once
// The program's own file signature, used when no signature component is linked: the RSA
// signature (PKCS #1 v1.5) of the MD5 of the file's bytes before its signature line, written as
// uppercase hexadecimal after "EAD" on the file's last line. The private key (PEM) is asked of
// OnGetChavePrivada at each signature and never kept.
//
// The key text a caller holds is wiped by the caller once used (ApagaChave); the helpers below
// read it from its file without leaving copies and take it apart for the makers' libraries.

#include <functional>
#include <string>

#include "ecf/componente/DAZaECFLigacoes.h"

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

// Overwrites the text's bytes with zeros and empties it (for key texts).
void ApagaChave(std::string& chave);

// Reads the PEM file `arquivo` into `chave` in one piece (no other copy stays in memory).
// EDAZaECFErro naming the file and the system's reason when it cannot be read or is empty.
void LeArquivoChavePrivada(const std::string& arquivo, std::string& chave);

// Why `pem` cannot sign the files (empty when it is an RSA private key in PEM, without password).
std::string ProblemaChavePrivada(const std::string& pem);

// The RSA key's modulus and private exponent as uppercase hexadecimal of `digitos` digits each
// (left-padded with zeros), the form the makers' libraries take their two signature keys in.
// EDAZaECFErro when `pem` is no RSA private key or its numbers do not fit `digitos`. The caller
// wipes both texts after use.
void ChavesHexadecimaisRSA(const std::string& pem, size_t digitos, std::string& modulo, std::string& expoente);

}  // namespace vantre
