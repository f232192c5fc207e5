#pragma once
// The SSL facade: the one object through which the fiscal layer reaches cryptography and the
// network. It loads the company's certificate, computes digests and signatures, signs, validates
// and verifies XML, and sends SOAP over HTTPS with the certificate as TLS client certificate,
// through three back ends chosen by its settings.

#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fiscal/transport/ssl/DFeSSLCrypt.h"
#include "fiscal/transport/ssl/DFeSSLHttp.h"
#include "fiscal/transport/ssl/DFeSSLXmlSign.h"
#include "fiscal/transport/ssl/SSLTypes.h"
#include "fiscal/transport/util/StrCrypt.h"

namespace vantre {

// Called before signing with (ConteudoXML by reference, docElement, infElement, SignatureNode,
// SelectionNamespaces, IdSignature); a changed text is the signed result.
using TDFeSSLAntesDeAssinar =
    std::function<void(std::string& conteudoXML, const std::string& docElement, const std::string& infElement,
                       const std::string& signatureNode, const std::string& selectionNamespaces,
                       const std::string& idSignature)>;

class TDFeSSL {
public:
    TDFeSSL();
    virtual ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Every setting back to its default, the password emptied, the base back ends.
    void Clear();

    // Certificate sources: setting one (not empty) clears the others it competes with and unloads
    // a loaded certificate.
    const std::string& URLPFX() const { return urlPFX_; }
    void SetURLPFX(const std::string& value);
    const std::string& ArquivoPFX() const { return arquivoPFX_; }
    void SetArquivoPFX(const std::string& value);
    const std::string& DadosPFX() const { return dadosPFX_; }
    void SetDadosPFX(const std::string& value);
    const std::string& NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const std::string& value);
    // The certificate password, held scrambled; reading gives it plain.
    std::string Senha() const;
    void SetSenha(const std::string& value);

    TSSLCryptLib SSLCryptLib() const { return sslCryptLib_; }
    void SetSSLCryptLib(TSSLCryptLib value);
    TSSLHttpLib SSLHttpLib() const { return sslHttpLib_; }
    void SetSSLHttpLib(TSSLHttpLib value);
    TSSLXmlSignLib SSLXmlSignLib() const { return sslXmlSignLib_; }
    void SetSSLXmlSignLib(TSSLXmlSignLib value);

    TDFeSSLCryptClass& SSLCryptClass() { return *crypt_; }
    TDFeSSLHttpClass& SSLHttpClass() { return *http_; }
    TDFeSSLXmlSignClass& SSLXmlSignClass() { return *xmlSign_; }

    TDFeSSLAntesDeAssinar AntesDeAssinar;
    std::string NameSpaceURI;
    std::string ProxyHost;
    std::string ProxyPass;
    std::string ProxyPort;
    std::string ProxyUser;
    TSSLType SSLType = TSSLType::LT_TLSv1_2;
    TSSLStoreLocation StoreLocation = TSSLStoreLocation::slCurrentUser;
    std::string StoreName = "My";
    int TimeOut = 5000;  // milliseconds
    bool TimeOutPorThread = false;
    bool UseCertificateHTTP = true;
    TSSLDgst SSLDgst = TSSLDgst::dgstSHA1;
    // File of the certificate authorities trusted for the servers (PEM); empty: the system's.
    std::string ArquivoCertificadosCA;

    // Certificate.
    bool CertificadoLido() const { return crypt_->CertificadoLido; }
    void* CertContextWinApi();
    std::string CertNumeroSerie() { return crypt_->CertNumeroSerie(); }
    TDateTime CertDataVenc() { return crypt_->CertDataVenc(); }
    std::string CertCertificadora() { return crypt_->CertCertificadora(); }
    std::string CertIssuerName() { return crypt_->CertIssuerName(); }
    std::string CertSubjectName() { return crypt_->CertSubjectName(); }
    std::string CertRazaoSocial() { return crypt_->CertRazaoSocial(); }
    std::string CertCNPJ() { return crypt_->CertCNPJ(); }
    TSSLTipoCertificado CertTipo() { return crypt_->CertTipo(); }
    TDadosCertificado& DadosCertificado() { return crypt_->DadosCertificado; }
    TListaCertificados& ListaCertificados() { return crypt_->ListaCertificados; }
    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    void LerCertificadosStore();
    std::string SelecionarCertificado();
    virtual bool CarregarCertificadoPublico(const std::string& dadosX509Base64);
    // Raises when the document's CNPJ (14 characters) is not of the certificate's company, or when
    // the certificate's CNPJ cannot be read (from its common name or its alternative name).
    void ValidarCNPJCertificado(const std::string& cnpjDocumento);

    // Digests, signatures, HMAC.
    std::string CalcHash(std::istream* stream, TSSLDgst digest, TSSLHashOutput modoSaida, bool assina = false);
    std::string CalcHash(const std::string& binaryString, TSSLDgst digest, TSSLHashOutput modoSaida,
                         bool assina = false);
    std::string CalcHash(const std::vector<std::string>& linhas, TSSLDgst digest, TSSLHashOutput modoSaida,
                         bool assina = false);
    std::string CalcHashArquivo(const std::string& nomeArquivo, TSSLDgst digest, TSSLHashOutput modoSaida,
                                bool assina = false);
    bool ValidarHash(std::istream* stream, TSSLDgst digest, const std::string& hash, bool assinado = false);
    bool ValidarHash(const std::string& binaryString, TSSLDgst digest, const std::string& hash,
                     bool assinado = false);
    bool ValidarHash(const std::vector<std::string>& linhas, TSSLDgst digest, const std::string& hash,
                     bool assinado = false);
    std::string CalcHMAC(const std::string& binaryString, const std::string& chave, TSSLDgst digest);

    // XML.
    std::string Assinar(const std::string& conteudoXML, const std::string& docElement, const std::string& infElement,
                        const std::string& signatureNode = "", const std::string& selectionNamespaces = "",
                        const std::string& idSignature = "", const std::string& idAttr = "",
                        const std::string& idSignatureValue = "");
    bool Validar(const std::string& conteudoXML, const std::string& arqSchema, std::string& msgErro);
    bool VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro, const std::string& infElement,
                             const std::string& signatureNode = "", const std::string& selectionNamespaces = "",
                             const std::string& idSignature = "", const std::string& idAttr = "");
    // The certificate that signed the document of the last VerificarAssinatura (empty when none
    // was read): callers compare its CNPJ with the issuer they expect.
    const TDadosCertificado& DadosCertificadoAssinante() const { return assinante_; }
    void SetDadosCertificadoAssinante(const TDadosCertificado& dados) { assinante_ = dados; }

    // HTTP.
    std::string Enviar(std::string& conteudoXML, const std::string& url, const std::string& soapAction,
                       const std::string& mimeType = "", const std::string& authorizationHeader = "",
                       bool validarCodigo = true);
    void HTTPMethod(const std::string& metodo, const std::string& url);
    std::string HTTPGet(const std::string& url);
    std::string HTTPPost(const std::string& dados, const std::string& url);
    int HTTPResultCode() const { return http_->HTTPResultCode; }
    int InternalErrorCode() const { return http_->InternalErrorCode; }

private:
    void LimparEnviosAbandonados(bool esperar);

    std::string urlPFX_, arquivoPFX_, dadosPFX_, numeroSerie_;
    TSegredoEmMemoria senha_;
    TSSLCryptLib sslCryptLib_ = TSSLCryptLib::cryNone;
    TSSLHttpLib sslHttpLib_ = TSSLHttpLib::httpNone;
    TSSLXmlSignLib sslXmlSignLib_ = TSSLXmlSignLib::xsNone;
    std::unique_ptr<TDFeSSLCryptClass> crypt_;
    std::unique_ptr<TDFeSSLHttpClass> http_;
    std::unique_ptr<TDFeSSLXmlSignClass> xmlSign_;
    std::shared_ptr<std::mutex> travaEnvio_;
    std::vector<std::unique_ptr<TDFeSendThread>> enviosAbandonados_;
    TDadosCertificado assinante_;
};

}  // namespace vantre
