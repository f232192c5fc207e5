/*
 * Signs, verifies and schema-validates XML on a libxml2 tree, leaving hashes, keys and
 * certificates to the facade. Signing normalises the text, parses it, removes an earlier
 * signature, canonicalises the content, inserts a template and fills it from the inside out:
 * digest, signature value, certificate. Verification retraces that path, checking the digest first
 * and then the signature over SignedInfo. Both depend on canonicalising nodes inside their own
 * document, because inherited namespaces are part of the signed bytes. Verification also loads the
 * document's certificate into the facade and has it unloaded on the way out.
 */
#include "fiscal/transport/ssl/DFeSSLXmlSignLibXml2.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/XmlSchemaCache.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/transport/ssl/XmlTexto.h"

namespace vantre {

namespace {

// Parsing never substitutes entities, loads a DTD or reaches the network; the default size
// limits of the library stay in force.
const int kOpcoesParse = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Owns one parsed document and frees it at scope end; copying is barred because two owners would
// free the same tree. Null is accepted, so a failed parse can be stored and then tested. Node
// pointers taken from the tree are valid only while this object lives.
struct Documento {
    xmlDocPtr doc = nullptr;
    explicit Documento(xmlDocPtr d = nullptr) : doc(d) {}
    ~Documento() {
        if (doc) xmlFreeDoc(doc);
    }
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;
};

// Reads the last error libxml2 recorded, so call it right after the failed parse, before another
// library call can overwrite that record.
std::string MensagemParse() {
    return MensagemErroLibXml2("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", xmlGetLastError());
}

xmlDocPtr Interpretar(const std::string& xml) {
    // Cleared first so that MensagemParse cannot report an error left by an earlier document. The
    // caller owns the returned tree, which is null when the text is not well formed.
    xmlResetLastError();
    return xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, kOpcoesParse);
}

// libxml2 stores the prefix apart from the node name, so "ds:Signature" has to be searched as
// "Signature".
std::string NomeLocal(const std::string& nome) {
    const size_t p = nome.find(':');
    return p == std::string::npos ? nome : nome.substr(p + 1);
}

// An empty ns accepts the element in whatever namespace it is; otherwise the namespace address
// must match exactly. Null and non-element nodes simply do not match, so callers can pass links of
// the tree unchecked.
bool Confere(xmlNodePtr n, const std::string& nome, const std::string& ns) {
    if (!n || n->type != XML_ELEMENT_NODE || !n->name) return false;
    if (nome != reinterpret_cast<const char*>(n->name)) return false;
    if (ns.empty()) return true;
    return n->ns && n->ns->href && ns == reinterpret_cast<const char*>(n->ns->href);
}

// Pre-order from `n`: the node, its children, then its following siblings.
xmlNodePtr LocalizarNo(xmlNodePtr n, const std::string& nome) {
    // The first match in document order wins. Following siblings of the start node are searched as
    // well, so to stay inside one element, pass its children rather than the element itself.
    const std::string local = NomeLocal(nome);
    for (; n; n = n->next) {
        if (Confere(n, local, "")) return n;
        if (xmlNodePtr f = LocalizarNo(n->children, local)) return f;
    }
    return nullptr;
}

xmlNodePtr LocalizarAssinatura(xmlDocPtr doc, const std::string& infElement, const std::string& nome,
                               const std::string& ns) {
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    if (!raiz) return nullptr;
    xmlNodePtr e = infElement.empty() ? nullptr : LocalizarNo(raiz, infElement);
    // Normal case: the signature is a later sibling of infElement. Walking back from the parent's
    // last child makes the last signature win if there are several. When infElement is the root,
    // its parent is the document node, and the search falls through to the root's last child.
    if (e && e->parent && e->parent->type == XML_ELEMENT_NODE) {
        for (xmlNodePtr c = e->parent->last; c && c != e; c = c->prev)
            if (Confere(c, nome, ns)) return c;
        for (xmlNodePtr c = e->next; c; c = c->next)
            if (Confere(c, nome, ns)) return c;
    }
    if (Confere(raiz->last, nome, ns)) return raiz->last;
    for (xmlNodePtr c = raiz->next; c; c = c->next)
        if (Confere(c, nome, ns)) return c;
    return nullptr;
}

std::string C14N(xmlDocPtr doc) {
    xmlChar* out = nullptr;
    // A null node set means the whole document, and the 0 leaves comments out. The buffer belongs
    // to libxml2, so it is copied and released with xmlFree before the result is judged; an empty
    // result counts as failure.
    const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    std::string s;
    if (n > 0 && out) s.assign(reinterpret_cast<char*>(out), size_t(n));
    if (out) xmlFree(out);
    if (s.empty()) throw DOVAzIRaRezavodad("Erro ao aplicar transformação C14N");
    return s;
}

// The canonical form of one element with the namespaces it inherits: the document subset of the
// element and its descendants (with their attributes and the namespaces in scope), canonicalised in
// place.
int NoDoSubconjunto(void* alvo, xmlNodePtr no, xmlNodePtr pai) {
    // For a namespace declaration libxml2 passes a structure that has no parent link of a node, so
    // the walk up starts at the element given as pai. Elements, text and attributes start from
    // themselves.
    xmlNodePtr n = no && no->type == XML_NAMESPACE_DECL ? pai : no;
    for (; n; n = n->parent)
        if (n == alvo) return 1;
    return 0;
}

std::string CanonizarNo(xmlDocPtr doc, xmlNodePtr no) {
    // Working in place matters for inherited namespaces: for b in <a xmlns="u"><b Id="1"/></a> the
    // result is <b xmlns="u" Id="1"></b>, although b does not declare "u" itself. A null node or
    // the root stands for the whole document.
    if (!no || no == xmlDocGetRootElement(doc)) return C14N(doc);
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (!saida) throw DOVAzIRaRezavodad("Erro ao selecionar os elementos do XML.");
    const int r = xmlC14NExecute(doc, &NoDoSubconjunto, no, XML_C14N_1_0, nullptr, 0, saida);
    std::string s;
    // Copied before the close below, which frees the buffer the content lives in.
    if (r >= 0) s.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), xmlOutputBufferGetSize(saida));
    xmlOutputBufferClose(saida);
    if (s.empty()) throw DOVAzIRaRezavodad("Erro ao aplicar transformação C14N");
    return s;
}

std::string CanonizarElemento(xmlDocPtr doc, const std::string& nome) {
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    if (!raiz) throw DOVAzIRaRezavodad("Erro: Falha ao localizar o nó Raiz");
    if (nome.empty()) return C14N(doc);
    xmlNodePtr no = LocalizarNo(raiz, nome);
    if (!no) throw DOVAzIRaRezavodad("Erro: Falha ao localizar o nó de Assinatura");
    return CanonizarNo(doc, no);
}

std::string Serializar(xmlDocPtr doc) {
    xmlBufferPtr buf = xmlBufferCreate();
    // Empty elements are written as a start and end tag pair, as in the canonical form. No
    // formatting option is set, because added indentation would alter content that has already
    // been signed.
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML);
    xmlSaveDoc(ctx, doc);
    // Closing flushes the pending output, so the buffer may be read only after it.
    xmlSaveClose(ctx);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return s;
}

std::string SerializarNo(xmlDocPtr doc, xmlNodePtr no) {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, doc, no, 0, 0);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return s;
}

std::string SemQuebras(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// Base64 in a signature may be wrapped or indented, so whitespace goes before decoding. The cast
// is needed because isspace is undefined for negative char values.
std::string SemBrancos(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The old content is cleared, then the text is added through the call that takes it as raw
// characters; xmlNodeSetContent would interpret entity references in it.
void DefinirConteudo(xmlNodePtr no, const std::string& texto) {
    xmlNodeSetContent(no, nullptr);
    xmlNodeAddContentLen(no, BAD_CAST texto.data(), int(texto.size()));
}

std::string Conteudo(xmlNodePtr no) {
    xmlChar* c = xmlNodeGetContent(no);
    std::string s = c ? reinterpret_cast<char*>(c) : "";
    if (c) xmlFree(c);
    return s;
}

// The content of the first element `nome` in the text (case-insensitive).
std::string ConteudoNoTexto(const std::string& texto, const std::string& nome) {
    // The search runs on a lower-case copy but the result is cut from the original, since Base64
    // is case-sensitive; LowerCase must therefore keep byte positions. For "<X>aB</X>" and "x": a
    // = 0, ini = 2, fim = 5, giving the 2 characters from 3, "aB". Without an element of that name
    // the result is empty.
    const std::string baixo = LowerCase(texto);
    const std::string abre = "<" + LowerCase(nome);
    size_t a = baixo.find(abre + ">");
    if (a == std::string::npos) {
        a = baixo.find(abre + " ");
        if (a == std::string::npos) return "";
    }
    const size_t ini = texto.find('>', a);
    const size_t fim = baixo.find("</" + LowerCase(nome) + ">", ini);
    if (ini == std::string::npos || fim == std::string::npos) return "";
    return texto.substr(ini + 1, fim - ini - 1);
}

// The URI attribute of the first Reference start tag.
std::string URIDaReferencia(const std::string& texto) {
    const size_t ref = texto.find("Reference");
    if (ref == std::string::npos) return "";
    // The end of the tag bounds the search, so a URI attribute of a later element is not taken. An
    // absent URI and an empty one both return "", which the verification reads as a signature over
    // the whole document.
    const size_t fimTag = texto.find('>', ref);
    const size_t uri = texto.find("URI=\"", ref);
    if (uri == std::string::npos || uri > fimTag) return "";
    const size_t fim = texto.find('"', uri + 5);
    return fim == std::string::npos ? "" : texto.substr(uri + 5, fim - uri - 5);
}

}  // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ssl) : TDFeSSLXmlSignClass(ssl) {}

void TDFeSSLXmlSignLibXml2::InicializarLibXml2() {
    SilenciarLibXml2();
    // The flag only spares this object the once_flag; the parser is initialised once per process,
    // whichever signer comes first. The silencing above stays outside the shortcut and runs on
    // every call.
    if (inicializado_) return;
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    inicializado_ = true;
}

// Overwrites what the caller passed, so the signatureNode and selectionNamespaces arguments of
// signing and verifying have no effect unless a derived class overrides this.
void TDFeSSLXmlSignLibXml2::DefinirNoAssinatura(std::string& signatureNode, std::string& selectionNamespaces) {
    signatureNode = "Signature";
    selectionNamespaces = kNamespaceDSig;
}

std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& conteudoXML, const std::string& docElement,
                                           const std::string& infElement, const std::string& signatureNode,
                                           const std::string& selectionNamespaces, const std::string& idSignature,
                                           const std::string& idAttr, const std::string& idSignatureValue) {
    InicializarLibXml2();
    // The signed text is the one-line text: line breaks are taken out before the digest, so the
    // document that leaves here is exactly the one that was signed.
    std::string xml = SemQuebras(conteudoXML);
    // The parser gets a UTF-8 declaration if the text does not state one, replacing a declaration
    // of another encoding. It is taken off again after serialising, so the result carries a
    // declaration only when the input declared UTF-8.
    const bool semUTF8 = !DeclaraUTF8(xml);
    if (semUTF8) xml = kDeclaracaoUTF8 + RemoverDeclaracaoXML(xml);

    const std::string uri = ExtrairURI(xml, docElement, idAttr);

    Documento d(Interpretar(xml));
    if (!d.doc) throw DOVAzIRaRezavodad(MensagemParse());

    std::string nomeAssinatura = signatureNode, ns = selectionNamespaces;
    DefinirNoAssinatura(nomeAssinatura, ns);
    // Removed before the digest is computed, so signing again replaces the found signature instead
    // of adding to it, and the old one cannot enter the digest of a whole-document signature.
    if (xmlNodePtr antiga = LocalizarAssinatura(d.doc, infElement, nomeAssinatura, ns)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }

    // Must run before the template is inserted: with an empty URI the digest covers the whole
    // document, and the signature itself may not be part of it. With a URI the element is looked
    // up by name, so infElement has to be the one carrying that Id.
    const std::string canonico = uri.empty() ? CanonizarElemento(d.doc, "") : CanonizarElemento(d.doc, infElement);

    // The template goes in as the last children of the first docElement (the root when empty).
    const std::string modelo = MontarModeloAssinatura(uri, true, idSignature, FpDFeSSL.SSLDgst, idSignatureValue);
    xmlNodePtr destino = docElement.empty() ? xmlDocGetRootElement(d.doc) : LocalizarNo(xmlDocGetRootElement(d.doc), docElement);
    if (!destino) throw DOVAzIRaRezavodad("Nenhum elemento encontrado");
    // The wrapper supplies the single root a document needs, even if the template has several
    // top-level nodes; only its children are used.
    Documento m(Interpretar("<w>" + modelo + "</w>"));
    if (!m.doc) throw DOVAzIRaRezavodad(MensagemParse());
    xmlNodePtr assinatura = nullptr;
    for (xmlNodePtr c = xmlDocGetRootElement(m.doc)->children; c; c = c->next) {
        // Deep copies are made because the originals belong to m and are freed with it. The first
        // element copied is taken as the signature.
        xmlNodePtr copia = xmlDocCopyNode(c, d.doc, 1);
        xmlAddChild(destino, copia);
        if (!assinatura && copia->type == XML_ELEMENT_NODE) assinatura = copia;
    }

    xmlNodePtr digestValue = LocalizarNo(assinatura ? assinatura->children : nullptr, "DigestValue");
    if (!digestValue) throw DOVAzIRaRezavodad("Node DigestValue não encontrado");
    // Filled before SignedInfo is canonicalised, because DigestValue lies inside it; written
    // later, it would invalidate the signature.
    DefinirConteudo(digestValue, FpDFeSSL.CalcHash(canonico, FpDFeSSL.SSLDgst, TSSLHashOutput::outBase64, false));

    xmlNodePtr signedInfo = LocalizarNo(assinatura->children, "SignedInfo");
    if (!signedInfo) throw DOVAzIRaRezavodad("Node SignedInfo não encontrado");
    // Canonicalised after insertion, where it has the same namespaces in scope that a verifier
    // will find.
    const std::string canonicoInfo = CanonizarNo(d.doc, signedInfo);
    xmlNodePtr signatureValue = LocalizarNo(assinatura->children, "SignatureValue");
    if (!signatureValue) throw DOVAzIRaRezavodad("Node SignatureValue não encontrado");
    DefinirConteudo(signatureValue, FpDFeSSL.CalcHash(canonicoInfo, FpDFeSSL.SSLDgst, TSSLHashOutput::outBase64, true));

    xmlNodePtr x509 = LocalizarNo(assinatura->children, "X509Certificate");
    if (!x509) throw DOVAzIRaRezavodad("Node X509Certificate não encontrado");
    // The certificate lies outside SignedInfo, so filling it in after signing does not disturb the
    // signature.
    DefinirConteudo(x509, FpDFeSSL.DadosCertificado().DERBase64);

    std::string out = Serializar(d.doc);
    if (semUTF8) out = RemoverDeclaracaoXML(out);
    // The serialiser puts line breaks after the declaration and after the root element; removing
    // them restores the one-line form.
    return SemQuebras(out);
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& conteudoXML, const std::string& arqSchema,
                                    std::string& msgErro) {
    InicializarLibXml2();
    Documento d(Interpretar(conteudoXML));
    // Text that does not parse never reaches the schema, and msgErro then holds the parser's
    // message.
    if (!d.doc || !xmlDocGetRootElement(d.doc)) {
        msgErro = MensagemParse();
        return false;
    }
    return ValidarComSchema(d.doc, arqSchema, msgErro);
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro,
                                                const std::string& infElement, const std::string& signatureNode,
                                                const std::string& selectionNamespaces, const std::string&,
                                                const std::string&) {
    InicializarLibXml2();
    // A guard instead of a call at the end, so the certificate loaded further down is unloaded on
    // every return and also when an exception passes through.
    struct Descarregar {
        TDFeSSL& ssl;
        ~Descarregar() { ssl.DescarregarCertificado(); }
    } descarregar{FpDFeSSL};

    Documento d(Interpretar(conteudoXML));
    if (!d.doc) {
        msgErro = MensagemParse();
        return false;
    }
    xmlNodePtr raiz = xmlDocGetRootElement(d.doc);
    if (!raiz) {
        msgErro = "Erro: Falha ao localizar o nó Raiz";
        return false;
    }
    std::string nomeAssinatura = signatureNode, ns = selectionNamespaces;
    DefinirNoAssinatura(nomeAssinatura, ns);
    xmlNodePtr assinatura = LocalizarAssinatura(d.doc, infElement, nomeAssinatura, ns);
    if (!assinatura) {
        msgErro = "Erro: Falha ao localizar o nó de Assinatura";
        return false;
    }

    // Kept as text because the node may be freed below; the URI, digest and algorithm are all read
    // from this copy.
    const std::string textoAssinatura = SerializarNo(d.doc, assinatura);
    const std::string uri = URIDaReferencia(textoAssinatura);
    std::string digestValue;
    DecodeBase64(SemBrancos(ConteudoNoTexto(textoAssinatura, "DigestValue")), digestValue);
    // This one algorithm serves both the digest check and the signature check, matching Assinar,
    // which uses SSLDgst for both. It stands outside the try, so an unsupported or missing
    // algorithm reaches the caller as an exception, not as false.
    const TSSLDgst digest = ObterDigestAssinatura(textoAssinatura);

    std::string canonico;
    try {
        if (!uri.empty()) {
            canonico = CanonizarElemento(d.doc, infElement);
        } else {
            // A whole-document signature does not cover itself, so it is taken out before
            // canonicalising. It is then rebuilt from its text under the root, because SignedInfo
            // must be canonicalised inside the document. If that parse fails, assinatura stays
            // null and the certificate check below refuses the document.
            xmlUnlinkNode(assinatura);
            xmlFreeNode(assinatura);
            assinatura = nullptr;
            canonico = C14N(d.doc);
            Documento s(Interpretar(textoAssinatura));
            if (s.doc) {
                assinatura = xmlDocCopyNode(xmlDocGetRootElement(s.doc), d.doc, 1);
                xmlAddChild(raiz, assinatura);
            }
        }
    } catch (const DOVAzIRaRezavodad& e) {
        msgErro = e.Message();
        return false;
    }

    // An empty digest is refused without asking the facade and gives the same message as a
    // mismatch.
    if (digestValue.empty() || !FpDFeSSL.ValidarHash(canonico, digest, digestValue, false)) {
        msgErro = "DigestValue não confere. Conteúdo de \"" + infElement + "\" foi alterado";
        return false;
    }

    // The signature is checked with the certificate the document carries; that certificate is
    // given to the caller, who decides whether it is the issuer's.
    xmlNodePtr x509 = assinatura ? LocalizarNo(assinatura->children, "X509Certificate") : nullptr;
    if (!x509 || !FpDFeSSL.CarregarCertificadoPublico(Conteudo(x509))) {
        msgErro = "Certificado da assinatura ausente ou inválido";
        return false;
    }
    // Handed over while the document's certificate is still the loaded one; the guard unloads it
    // on return.
    FpDFeSSL.SetDadosCertificadoAssinante(FpDFeSSL.DadosCertificado());

    xmlNodePtr signedInfo = LocalizarNo(assinatura->children, "SignedInfo");
    xmlNodePtr signatureValue = LocalizarNo(assinatura->children, "SignatureValue");
    // From here on a failure returns false without touching msgErro, so callers must go by the
    // return value.
    if (!signedInfo || !signatureValue) return false;
    std::string assinaturaBinaria;
    if (!DecodeBase64(SemBrancos(Conteudo(signatureValue)), assinaturaBinaria) || assinaturaBinaria.empty())
        return false;
    // The final true selects the signature check with the loaded certificate, where the digest
    // check above passed false. SignedInfo is canonicalised in place, as when signing.
    return FpDFeSSL.ValidarHash(CanonizarNo(d.doc, signedInfo), digest, assinaturaBinaria, true);
}

}  // namespace vantre
