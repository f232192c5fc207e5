/*
 * Holds the loaded certificate for the OpenSSL back end and uses it to sign, to verify and to
 * describe itself. It comes either from the PFX bytes with the facade's password or from a public
 * certificate in Base64, which has no key and so can only verify. The certificate is shared by
 * pointer, so a request that took a copy keeps it after an unload here.
 */
#include "fiscal/transport/ssl/DFeOpenSSL.h"

#include <cctype>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "base/ProtectedValue.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/OpenSSLCertificado.h"

namespace vantre {

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl) { InicializarOpenSSL(); }

TDFeOpenSSL::~TDFeOpenSSL() = default;

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
    cert_ = LerPKCS12EmCache(CertPFXData(), FpDFeSSL.Senha());
}

void TDFeOpenSSL::PreencherDadosCertificado() {
    if (!cert_ || !cert_->Cert) return;
    PreencherDados(cert_->Cert, DadosCertificado);
    // Only the presence of the private key marks the certificate as A1.
    DadosCertificado.Tipo = cert_->Chave ? TSSLTipoCertificado::tpcA1 : TSSLTipoCertificado::tpcDesconhecido;
}

std::string TDFeOpenSSL::Versao() const { return OpenSSL_version(OPENSSL_VERSION); }

std::string TDFeOpenSSL::CalcHash(const std::string& dados, TSSLDgst digest, bool assina) {
    if (!assina) return DigestBinario(dados, digest);
    // A public certificate may be loaded without a key, so a load from the configured source is
    // tried before giving up.
    if (!cert_ || !cert_->Chave) CarregarCertificado();
    if (!cert_ || !cert_->Chave) throw DOVAzIRaRezavodad("O certificado carregado não tem chave privada para assinar");
    const EVP_MD* md = DigestOpenSSL(digest);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t n = 0;
    std::string out;
    // The first EVP_DigestSign only asks for the largest signature size. The second writes it and
    // sets n to the real length, hence the second resize; an RSA key of 2048 bits gives 256 bytes.
    bool ok = EVP_DigestSignInit(ctx, nullptr, md, nullptr, cert_->Chave) == 1 &&
              EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
    if (ok) {
        out.resize(n);
        ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                            reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
        out.resize(n);
    }
    EVP_MD_CTX_free(ctx);
    if (!ok) throw DOVAzIRaRezavodad("Erro ao assinar com o certificado: " + ErroOpenSSL());
    return out;
}

bool TDFeOpenSSL::ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado) {
    if (!assinado) return DigestBinario(dados, digest) == hash;
    CarregarCertificadoSeNecessario();
    if (!cert_ || !cert_->Cert) return false;
    // A borrowed pointer owned by the certificate: it must not be freed.
    EVP_PKEY* chave = X509_get0_pubkey(cert_->Cert);
    if (!chave) return false;
    const EVP_MD* md = DigestOpenSSL(digest);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, chave) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(hash.data()), hash.size(),
                                     reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
    EVP_MD_CTX_free(ctx);
    ErroOpenSSL();
    return ok;
}

void TDFeOpenSSL::DescarregarCertificado() {
    cert_.reset();
    TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& dadosX509Base64) {
    std::string limpo;
    // Line breaks and blanks are dropped, so Base64 wrapped over several lines is accepted.
    for (char c : dadosX509Base64)
        if (!std::isspace(static_cast<unsigned char>(c))) limpo += c;
    std::string der;
    if (!DecodeBase64(limpo, der)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* x = d2i_X509(nullptr, &p, long(der.size()));
    if (!x) {
        ErroOpenSSL();
        return false;
    }
    // The old certificate goes only once the new one has parsed. A new object is made, not the old
    // one refilled, because a running request may still hold that one.
    DescarregarCertificado();
    cert_ = std::make_shared<TCertificadoOpenSSL>();
    cert_->Cert = x;
    PreencherDadosCertificado();
    CertificadoLido = true;
    return true;
}

}  // namespace vantre
