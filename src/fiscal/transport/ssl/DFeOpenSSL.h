#pragma once
// The crypt back end over OpenSSL: PKCS#12 files (with the legacy provider for RC2/3DES forms),
// digests, RSA PKCS#1 v1.5 signatures and public certificates.

#include <memory>
#include <string>

#include "fiscal/transport/ssl/DFeSSLCrypt.h"

namespace vantre {

struct TCertificadoOpenSSL;

class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
    explicit TDFeOpenSSL(TDFeSSL& ssl);
    ~TDFeOpenSSL() override;
    std::string ClassName() const override { return "TDFeOpenSSL"; }

    void CarregarCertificadoDeDadosPFX() override;
    void PreencherDadosCertificado() override;
    std::string Versao() const override;
    std::string CalcHash(const std::string& dados, TSSLDgst digest, bool assina) override;
    bool ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado) override;
    void DescarregarCertificado() override;
    bool CarregarCertificadoPublico(const std::string& dadosX509Base64) override;

    // The loaded certificate (none when nothing is loaded).
    std::shared_ptr<TCertificadoOpenSSL> Certificado() const { return cert_; }

private:
    std::shared_ptr<TCertificadoOpenSSL> cert_;
};

}  // namespace vantre
