/*
 * Text-level half of XML signing, shared by the signer back ends: it inserts an unsigned signature
 * template, tidies a document that is already signed, and reads the digest algorithm out of a
 * signature. These routines search strings for literal tags and never parse the document. Signing,
 * validating and verifying throw here, so a derived class overrides the ones it supports. Failures
 * leave as DOVAzIRaRezavodad carrying a message for the user.
 */
#include "fiscal/transport/ssl/DFeSSLXmlSign.h"

#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/transport/ssl/XmlTexto.h"

namespace vantre {

namespace {

std::string SemQuebras(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

// Every blank between the last "<SignatureValue>" and the next "</KeyInfo>".
std::string RemoverEspacosEntre(const std::string& xml) {
    // Signed content before the last SignatureValue keeps its blanks; only the stretch holding
    // Base64 text, where blanks carry no meaning, is squeezed. If either marker is missing the XML
    // comes back unchanged.
    const size_t a = xml.rfind("<SignatureValue>");
    if (a == std::string::npos) return xml;
    const size_t b = xml.find("</KeyInfo>", a);
    if (b == std::string::npos) return xml;
    std::string meio;
    for (size_t i = a; i < b; ++i)
        if (xml[i] != ' ') meio += xml[i];
    return xml.substr(0, a) + meio + xml.substr(b);
}

// Replaces the content of the element `nome` that follows `depois` (start tag after it, last end
// tag after the start tag); false when there is none.
bool TrocarConteudo(std::string& xml, size_t depois, const std::string& nome, const std::string& conteudo) {
    const size_t inicio = xml.find("<" + nome + ">", depois);
    if (inicio == std::string::npos) return false;
    // Searching the end tag from the back makes one replacement span several siblings: with two
    // X509Data blocks, everything from the first one's content to the second one's end tag gives
    // way to the new content.
    const size_t fim = xml.rfind("</" + nome + ">");
    if (fim == std::string::npos || fim < inicio) return false;
    // The 2 counts the angle brackets of the start tag: for "KeyInfo" the content begins 7 + 2 = 9
    // characters after its "<".
    const size_t ini = inicio + nome.size() + 2;
    xml.replace(ini, fim - ini, conteudo);
    return true;
}

}  // namespace

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}

// Declared [[noreturn]], which is why the bool methods below can end with this call and no return
// statement.
void TDFeSSLXmlSignClass::NaoSuportado(const std::string& operacao) const {
    throw DOVAzIRaRezavodad("\"" + operacao + "\" não suportado em: " + ClassName());
}

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&, const std::string&) {
    throw DOVAzIRaRezavodad(ClassName() + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) { NaoSuportado("Validar"); }

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string&, const std::string&, const std::string&,
                                              const std::string&, const std::string&, const std::string&) {
    NaoSuportado("ValidarAssinatura");
}

std::string TDFeSSLXmlSignClass::AdicionarModeloAssinatura(const std::string& conteudoXML, bool incluirX509Data,
                                                           const std::string& docElement, const std::string& idAttr,
                                                           const std::string& idSignature,
                                                           const std::string& idSignatureValue) {
    const std::string uri = ExtrairURI(conteudoXML, docElement, idAttr);
    const std::string fecha = "</" + docElement + ">";
    // The last end tag is taken so that the template becomes the final child of the outermost
    // docElement: "<A>x</A>" turns into "<A>x", the template, then "</A>". An empty docElement
    // would look for "</>", which well-formed XML does not contain.
    const size_t pos = conteudoXML.rfind(fecha);
    if (pos == std::string::npos) throw DOVAzIRaRezavodad("Não encontrei final do elemento: " + fecha);
    std::string out = conteudoXML;
    out.insert(pos, MontarModeloAssinatura(uri, incluirX509Data, idSignature, FpDFeSSL.SSLDgst, idSignatureValue));
    return out;
}

std::string TDFeSSLXmlSignClass::AjustarXMLAssinado(const std::string& xmlAssinado,
                                                    const std::string& certificadoBase64) {
    std::string xml = xmlAssinado;
    // A declaration survives only if it states UTF-8; with another encoding, or none stated, it is
    // dropped and the text itself is not converted.
    if (!DeclaracaoXML(xml).empty() && !DeclaraUTF8(xml)) xml = RemoverDeclaracaoXML(xml);
    xml = SemQuebras(xml);

    const size_t marca = xml.rfind("<SignatureValue>");
    if (marca != std::string::npos) {
        // With a certificate given, it replaces whatever the signer wrote. The KeyInfo fallback
        // serves signatures without an X509Data element; if that is missing too, the XML goes on
        // without a certificate and no error is raised.
        if (!certificadoBase64.empty()) {
            if (!TrocarConteudo(xml, marca, "X509Data",
                                "<X509Certificate>" + certificadoBase64 + "</X509Certificate>"))
                TrocarConteudo(xml, marca, "KeyInfo",
                               "<X509Data><X509Certificate>" + certificadoBase64 + "</X509Certificate></X509Data>");
        } else {
            // Without a given certificate the last one present is kept: for certificates A, B, C
            // the text from A's start tag up to C's start tag is erased. With a single one both
            // positions are equal and nothing is cut.
            const size_t primeiro = xml.find("<X509Certificate>", marca);
            const size_t ultimo = xml.rfind("<X509Certificate>");
            if (primeiro != std::string::npos && ultimo > primeiro) xml.erase(primeiro, ultimo - primeiro);
        }
    }
    return RemoverEspacosEntre(xml);
}

TSSLDgst TDFeSSLXmlSignClass::ObterDigestAssinatura(const std::string& xml) {
    std::string valor;
    const size_t metodo = xml.find("SignatureMethod");
    if (metodo != std::string::npos) {
        const size_t alg = xml.find("Algorithm=\"", metodo);
        if (alg != std::string::npos) {
            const size_t ini = alg + 11;
            const size_t fim = xml.find('"', ini);
            const std::string algoritmo = xml.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
            // The standard puts RSA-SHA1 and the RSA-SHA2 algorithms under different namespaces,
            // hence two prefixes. What follows the prefix is the key compared below, such as
            // "rsa-sha256". An address under neither prefix leaves valor empty and is reported
            // like a missing one.
            for (const char* ns : {kNamespaceDSig, kNamespaceDSigMore}) {
                if (StartsText(ns, algoritmo)) {
                    valor = LowerCase(algoritmo.substr(std::string(ns).size()));
                    break;
                }
            }
        }
    }
    if (valor.empty()) throw DOVAzIRaRezavodad("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
    if (valor == "rsa-sha1") return TSSLDgst::dgstSHA1;
    if (valor == "rsa-sha256") return TSSLDgst::dgstSHA256;
    if (valor == "rsa-sha512") return TSSLDgst::dgstSHA512;
    throw DOVAzIRaRezavodad("Digest Algorithm, \"" + valor + "\" não suportado");
}

}  // namespace vantre
