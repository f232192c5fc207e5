#include "fiscal/transport/ssl/XmlTexto.h"

#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"

namespace vantre {

bool DeclaraUTF8(const std::string& xml) {
    const std::string inicio = LowerCase(xml.substr(0, 50));
    const size_t enc = inicio.find("encoding");
    return enc != std::string::npos && inicio.find("utf-8", enc) != std::string::npos;
}

std::string DeclaracaoXML(const std::string& xml) {
    const size_t a = xml.find("<?");
    if (a == std::string::npos) return "";
    const size_t b = xml.find("?>", a);
    if (b == std::string::npos) return "";
    return xml.substr(a, b + 2 - a);
}

std::string RemoverDeclaracaoXML(const std::string& xml) {
    const std::string d = DeclaracaoXML(xml);
    if (d.empty()) return xml;
    std::string out = xml;
    out.erase(out.find(d), d.size());
    return out;
}

std::string ExtrairURI(const std::string& xml, const std::string& docElement, const std::string& idAttr) {
    const std::string atributo = (idAttr.empty() ? std::string("Id") : idAttr) + "=";
    size_t inicio = 0;
    if (!docElement.empty()) {
        inicio = xml.find("<" + docElement);
        if (inicio == std::string::npos) return "";
    }
    const size_t pos = xml.find(atributo, inicio);
    if (pos == std::string::npos) return "";
    const size_t a = xml.find('"', pos + atributo.size());
    if (a == std::string::npos) throw DOVAzIRaRezavodad("Não encontrei inicio do URI: aspas inicial");
    const size_t b = xml.find('"', a + 1);
    if (b == std::string::npos) throw DOVAzIRaRezavodad("Não encontrei inicio do URI: aspas final");
    return xml.substr(a + 1, b - a - 1);
}

std::string MontarModeloAssinatura(const std::string& uri, bool incluirX509Data, const std::string& idSignature,
                                   TSSLDgst digest, const std::string& idSignatureValue) {
    std::string metodoAssinatura, metodoDigest;
    switch (digest) {
        case TSSLDgst::dgstSHA256:
            metodoAssinatura = std::string(kNamespaceDSigMore) + "rsa-sha256";
            metodoDigest = "http://www.w3.org/2001/04/xmlenc#sha256";
            break;
        case TSSLDgst::dgstSHA512:
            metodoAssinatura = std::string(kNamespaceDSigMore) + "rsa-sha512";
            metodoDigest = "http://www.w3.org/2001/04/xmlenc#sha512";
            break;
        default:
            metodoAssinatura = std::string(kNamespaceDSig) + "rsa-sha1";
            metodoDigest = std::string(kNamespaceDSig) + "sha1";
            break;
    }
    const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    std::string out = "<Signature xmlns=\"" + std::string(kNamespaceDSig) + "\"" + idSignature + ">";
    out += "<SignedInfo>";
    out += "<CanonicalizationMethod Algorithm=\"" + c14n + "\" />";
    out += "<SignatureMethod Algorithm=\"" + metodoAssinatura + "\" />";
    out += "<Reference URI=\"" + (uri.empty() ? std::string() : "#" + uri) + "\">";
    out += "<Transforms>";
    out += "<Transform Algorithm=\"" + std::string(kNamespaceDSig) + "enveloped-signature\" />";
    out += "<Transform Algorithm=\"" + c14n + "\" />";
    out += "</Transforms>";
    out += "<DigestMethod Algorithm=\"" + metodoDigest + "\" />";
    out += "<DigestValue></DigestValue>";
    out += "</Reference>";
    out += "</SignedInfo>";
    out += "<SignatureValue" + idSignatureValue + "></SignatureValue>";
    out += "<KeyInfo>";
    if (incluirX509Data) out += "<X509Data><X509Certificate></X509Certificate></X509Data>";
    out += "</KeyInfo>";
    out += "</Signature>";
    return out;
}

}  // namespace vantre
