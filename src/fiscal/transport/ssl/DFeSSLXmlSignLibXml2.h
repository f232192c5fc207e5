#pragma once
// The XML signer over libxml2: enveloped XML-DSig with inclusive Canonical XML 1.0 of the signed
// element (with the namespaces it inherits), verification, and schema validation against parsed
// schemas kept per process. Documents are parsed without entity substitution, DTD loading or
// network access; elements are found by name.

#include <string>

#include "fiscal/transport/ssl/DFeSSLXmlSign.h"

namespace vantre {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ssl);
    std::string ClassName() const override { return "TDFeSSLXmlSignLibXml2"; }

    std::string Assinar(const std::string& conteudoXML, const std::string& docElement, const std::string& infElement,
                        const std::string& signatureNode, const std::string& selectionNamespaces,
                        const std::string& idSignature, const std::string& idAttr,
                        const std::string& idSignatureValue) override;
    bool Validar(const std::string& conteudoXML, const std::string& arqSchema, std::string& msgErro) override;
    bool VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro, const std::string& infElement,
                             const std::string& signatureNode, const std::string& selectionNamespaces,
                             const std::string& idSignature, const std::string& idAttr) override;

    // The signature element looked for: always "Signature" in the XML-DSig namespace.
    virtual void DefinirNoAssinatura(std::string& signatureNode, std::string& selectionNamespaces);

private:
    void InicializarLibXml2();
    bool inicializado_ = false;
};

}  // namespace vantre
