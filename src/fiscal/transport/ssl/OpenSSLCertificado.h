#pragma once
// OpenSSL pieces shared by the crypt and HTTP back ends (internal to this folder: it includes the
// OpenSSL headers).

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "fiscal/transport/ssl/SSLTypes.h"

namespace vantre {

// Loads OpenSSL's default and legacy providers once per process (older A1 files use RC2/3DES).
void InicializarOpenSSL();

// The text of OpenSSL's error queue (emptied), "" when it holds nothing.
std::string ErroOpenSSL();

// A certificate with its private key (none for a public certificate) and the chain that came
// with it. Shared by reference: a request on another thread keeps what it started with.
struct TCertificadoOpenSSL {
    X509* Cert = nullptr;
    EVP_PKEY* Chave = nullptr;
    STACK_OF(X509)* Cadeia = nullptr;
    TCertificadoOpenSSL() = default;
    TCertificadoOpenSSL(const TCertificadoOpenSSL&) = delete;
    TCertificadoOpenSSL& operator=(const TCertificadoOpenSSL&) = delete;
    ~TCertificadoOpenSSL();
};

// The certificate and key of PKCS#12 bytes. DOVAzIRaRezavodad on a wrong password or bad data.
std::shared_ptr<TCertificadoOpenSSL> LerPKCS12(const std::string& dados, const std::string& senha);

// LerPKCS12 kept for the process: the same bytes with the same password give the certificate read
// before (a component made per operation reads its file again, but parses it once). The entries
// are keyed by a SHA-256 of password and bytes; the password itself is not kept.
std::shared_ptr<TCertificadoOpenSSL> LerPKCS12EmCache(const std::string& dados, const std::string& senha);

// The digest of OpenSSL for a digest choice (DOVAzIRaRezavodad when the library has none).
const EVP_MD* DigestOpenSSL(TSSLDgst digest);
std::string DigestBinario(const std::string& dados, TSSLDgst digest);

// Fills the data of a certificate (serial, names, validity, thumbprint, DER).
void PreencherDados(X509* cert, TDadosCertificado& dados);

}  // namespace vantre
