#pragma once
// The crypt back end of the SSL facade: certificate loading, certificate data, digests and RSA
// signatures. The base class fails every operation it cannot do with the "não suportado em" text.

#include <string>

#include "fiscal/transport/ssl/SSLTypes.h"

namespace vantre {

class TDFeSSL;

class TDFeSSLCryptClass {
public:
    explicit TDFeSSLCryptClass(TDFeSSL& ssl);
    virtual ~TDFeSSLCryptClass() = default;
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual std::string ClassName() const { return "TDFeSSLCryptClass"; }

    virtual void* CertContextWinApi() { return nullptr; }
    virtual std::string CertPFXData() const;  // the PKCS#12 bytes in use
    virtual void CarregarCertificadoDeArquivoPFX();
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void PreencherDadosCertificado() {}
    virtual void Clear();
    virtual std::string Versao() const { return ""; }
    // The binary digest of `dados`, or with `assina` the binary RSA signature of that digest.
    virtual std::string CalcHash(const std::string& dados, TSSLDgst digest, bool assina);
    // Whether `hash` (binary) is the digest of `dados`, or with `assinado` a valid signature of it.
    virtual bool ValidarHash(const std::string& dados, TSSLDgst digest, const std::string& hash, bool assinado);
    virtual void DescarregarCertificado();
    virtual std::string SelecionarCertificado();
    virtual void LerCertificadosStore();
    virtual bool CarregarCertificadoPublico(const std::string& dadosX509Base64);

    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void GarantirDadosCertificado();

    std::string CertNumeroSerie();
    std::string CertIssuerName();
    std::string CertCertificadora();
    TDateTime CertDataVenc();
    std::string CertSubjectName();
    std::string CertRazaoSocial();
    std::string CertCNPJ();
    TSSLTipoCertificado CertTipo();

    TDadosCertificado DadosCertificado;
    TListaCertificados ListaCertificados;
    bool CertificadoLido = false;

protected:
    // DOVAzIRaRezavodad: "\"<operacao>\" não suportado em: <class>".
    [[noreturn]] void NaoSuportado(const std::string& operacao) const;
    TDFeSSL& FpDFeSSL;
};

// The Windows certificate store back end: no such store here, so every operation fails with the
// back end's own name.
class TDFeWinCrypt : public TDFeSSLCryptClass {
public:
    using TDFeSSLCryptClass::TDFeSSLCryptClass;
    std::string ClassName() const override { return "TDFeWinCrypt"; }
};

}  // namespace vantre
