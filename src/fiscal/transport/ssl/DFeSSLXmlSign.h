#pragma once
// The XML signer back end of the SSL facade: signing, schema validation and signature
// verification, and the text routines it offers to every signer.

#include <string>

#include "fiscal/transport/ssl/SSLTypes.h"

namespace vantre {

class TDFeSSL;

class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& ssl);
    virtual ~TDFeSSLXmlSignClass() = default;
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual std::string ClassName() const { return "TDFeSSLXmlSignClass"; }

    virtual std::string Assinar(const std::string& conteudoXML, const std::string& docElement,
                                const std::string& infElement, const std::string& signatureNode,
                                const std::string& selectionNamespaces, const std::string& idSignature,
                                const std::string& idAttr, const std::string& idSignatureValue);
    virtual bool Validar(const std::string& conteudoXML, const std::string& arqSchema, std::string& msgErro);
    virtual bool VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro,
                                     const std::string& infElement, const std::string& signatureNode,
                                     const std::string& selectionNamespaces, const std::string& idSignature,
                                     const std::string& idAttr);

    // The XML with the Signature template inserted before the last "</docElement>".
    std::string AdicionarModeloAssinatura(const std::string& conteudoXML, bool incluirX509Data,
                                          const std::string& docElement, const std::string& idAttr,
                                          const std::string& idSignature, const std::string& idSignatureValue);
    // An XML signed by another back end in this layer's final form (one line, one certificate).
    std::string AjustarXMLAssinado(const std::string& xmlAssinado, const std::string& certificadoBase64);
    // The digest named by the SignatureMethod of a signed XML.
    TSSLDgst ObterDigestAssinatura(const std::string& xml);

protected:
    [[noreturn]] void NaoSuportado(const std::string& operacao) const;
    TDFeSSL& FpDFeSSL;
};

// MSXML does not exist here: the base class's failures, under this back end's name.
class TDFeSSLXmlSignMsXml : public TDFeSSLXmlSignClass {
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
    std::string ClassName() const override { return "TDFeSSLXmlSignMsXml"; }
};

}  // namespace vantre
