#include "fiscal/model/XmlSeguro.h"

#include <openssl/sha.h>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "fiscal/model/IndiceXml.h"

namespace vantre {

namespace {

// Nothing substituted, loaded or fetched; errors kept in the context, never printed.
constexpr int kOpcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

constexpr const char* kRecusadoDoctype = "O XML foi recusado: contém declaração DOCTYPE ou ENTITY, que não é aceita.";
constexpr const char* kRecusadoTamanho = "O XML foi recusado: o arquivo tem mais de 10 MB.";

struct Contexto {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    ~Contexto() {
        if (ctxt) xmlFreeParserCtxt(ctxt);
    }
};

struct Documento {
    xmlDocPtr doc = nullptr;
    ~Documento() {
        if (doc) xmlFreeDoc(doc);
    }
};

void IniciarLibXml2() {
    static std::once_flag uma;
    std::call_once(uma, [] { xmlInitParser(); });
}

const char* Texto(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Character data as text: the three markup characters escaped, and a carriage return (which only
// a character reference can bring) kept as one, so that parsing the normal form again gives the
// same characters.
void EscaparTexto(std::string& out, const char* s, size_t n) {
    for (const char* fim = s + n; s < fim; ++s) {
        switch (*s) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#13;"; break;
            default: out += *s;
        }
    }
}

// The same for an attribute value, whose tab and line breaks are kept as references too. The
// parser hands an attribute's "&" (from "&amp;" or "&#38;") over as "&#38;", its only reference.
void EscaparAtributo(std::string& out, const char* s, size_t n) {
    for (const char* fim = s + n; s < fim; ++s) {
        switch (*s) {
            case '&':
                out += "&amp;";
                if (fim - s >= 5 && std::memcmp(s, "&#38;", 5) == 0) s += 4;
                break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += *s;
        }
    }
}

// The normal form written as the parser reads the document (SAX): no tree is built. Comments and
// processing instructions have no handler, so they are left out.
struct Normalizador {
    TXmlNormal r;
    std::vector<const char*> ns;      // the namespace URI of each open element
    std::vector<TElementoXml*> frame;  // the open elements of the frame (null below it)
    bool doctype = false;
    // The first element of this name and namespace (when a name is given): where it lies in the
    // normal form, and the depth it was opened at while it is open.
    const char* alvoNome = nullptr;
    const char* alvoNamespace = nullptr;
    size_t alvoInicio = std::string::npos, alvoFim = std::string::npos;
    size_t alvoProfundidade = 0;

    static Normalizador& De(void* ctx) {
        return *static_cast<Normalizador*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }

    static void Inicio(void* ctx, const xmlChar* nome, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
                       int nAtributos, int, const xmlChar** atributos) {
        Normalizador& n = De(ctx);
        std::string& out = n.r.Texto;
        const char* ns = Texto(uri);
        TElementoXml* e = nullptr;
        if (n.frame.empty()) {
            e = &n.r.Raiz;
        } else if (n.frame.size() < 3 && n.frame.back()) {
            e = &n.frame.back()->Filhos.emplace_back();
        }
        if (e) {
            e->Nome = Texto(nome);
            e->Namespace = ns;
            e->Inicio = out.size();
        }
        if (n.alvoNome && n.alvoInicio == std::string::npos && std::strcmp(Texto(nome), n.alvoNome) == 0 &&
            std::strcmp(ns, n.alvoNamespace) == 0) {
            n.alvoInicio = out.size();
            n.alvoProfundidade = n.ns.size();
        }
        out += '<';
        out += Texto(nome);
        // The namespace declared where it differs from the parent's.
        if (std::strcmp(ns, n.ns.empty() ? "" : n.ns.back()) != 0) {
            out += " xmlns=\"";
            EscaparAtributo(out, ns, std::strlen(ns));
            out += '"';
        }
        for (int i = 0; i < nAtributos; ++i) {
            const xmlChar** a = atributos + 5 * i;  // local name, prefix, URI, value, end of value
            out += ' ';
            out += Texto(a[0]);
            out += "=\"";
            EscaparAtributo(out, Texto(a[3]), size_t(a[4] - a[3]));
            out += '"';
        }
        out += '>';
        n.ns.push_back(ns);
        n.frame.push_back(e);
    }

    static void Fim(void* ctx, const xmlChar* nome, const xmlChar*, const xmlChar*) {
        Normalizador& n = De(ctx);
        n.r.Texto += "</";
        n.r.Texto += Texto(nome);
        n.r.Texto += '>';
        if (n.alvoInicio != std::string::npos && n.alvoFim == std::string::npos &&
            n.ns.size() == n.alvoProfundidade + 1)
            n.alvoFim = n.r.Texto.size();
        if (!n.frame.empty()) {
            if (TElementoXml* e = n.frame.back()) e->Fim = n.r.Texto.size();
            n.frame.pop_back();
            n.ns.pop_back();
        }
    }

    // The same, with each element entered in the index as it is written. The parser gives every
    // element of one name the same name text (its dictionary's), which the index knows it by.
    TIndiceXml* indice = nullptr;

    static void InicioIndexado(void* ctx, const xmlChar* nome, const xmlChar* prefixo, const xmlChar* uri, int nNs,
                               const xmlChar** nss, int nAtributos, int nPadrao, const xmlChar** atributos) {
        Normalizador& n = De(ctx);
        const size_t inicio = n.r.Texto.size();
        Inicio(ctx, nome, prefixo, uri, nNs, nss, nAtributos, nPadrao, atributos);
        n.indice->Abre(inicio, Texto(nome), reinterpret_cast<const char*>(uri), n.r.Texto.size());
    }

    static void FimIndexado(void* ctx, const xmlChar* nome, const xmlChar* prefixo, const xmlChar* uri) {
        Normalizador& n = De(ctx);
        const size_t inicio = n.r.Texto.size();
        Fim(ctx, nome, prefixo, uri);
        n.indice->Fecha(inicio, n.r.Texto.size());
    }

    static void Caracteres(void* ctx, const xmlChar* texto, int tamanho) {
        EscaparTexto(De(ctx).r.Texto, Texto(texto), size_t(tamanho));
    }

    // A document type declaration stops the parse before its internal subset is read: no entity
    // of it is ever declared, let alone expanded.
    static void Doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
        De(ctx).doctype = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    }
};

std::string MensagemDoParser(xmlParserCtxtPtr ctxt) {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    if (!e || !e->message) return "O XML não pôde ser lido: o texto não é um XML bem formado.";
    return "O XML não pôde ser lido (linha " + IntToStr(e->line) + "): " + Trim(e->message);
}

// The parse of NormalizarXml: with `encoding` null the text's own declaration (or byte-order mark)
// says how it is encoded. `n` may name an element to find.
void Normaliza(std::string_view texto, const char* encoding, Normalizador& n) {
    if (texto.size() > kTamanhoMaximoXml) throw ELeitorErro(kRecusadoTamanho);
    IniciarLibXml2();
    Contexto c;
    if (!c.ctxt || !c.ctxt->sax) throw ELeitorErro("O XML não pôde ser lido: memória insuficiente.");
    xmlSAXHandler& sax = *c.ctxt->sax;
    sax = xmlSAXHandler{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = n.indice ? Normalizador::InicioIndexado : Normalizador::Inicio;
    sax.endElementNs = n.indice ? Normalizador::FimIndexado : Normalizador::Fim;
    sax.characters = Normalizador::Caracteres;
    sax.ignorableWhitespace = Normalizador::Caracteres;
    sax.cdataBlock = Normalizador::Caracteres;
    sax.internalSubset = Normalizador::Doctype;
    n.r.Texto.reserve(texto.size());
    c.ctxt->_private = &n;
    Documento d;  // none is built; freed should the library make one
    d.doc = xmlCtxtReadMemory(c.ctxt, texto.data(), int(texto.size()), nullptr, encoding, kOpcoes);
    if (n.doctype) throw ELeitorErro(kRecusadoDoctype);
    if (!c.ctxt->wellFormed || n.r.Raiz.Nome.empty() || !n.frame.empty()) throw ELeitorErro(MensagemDoParser(c.ctxt));
}

// True when the text declares its encoding in its XML declaration.
bool DeclaraCodificacao(std::string_view texto) {
    size_t i = 0;
    if (texto.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    if (texto.substr(i, 5) != "<?xml") return false;
    const size_t fim = texto.find("?>", i);
    return fim != std::string_view::npos && texto.substr(i, fim - i).find("encoding") != std::string_view::npos;
}

}  // namespace

void ConfereTamanhoArquivoXml(const std::string& caminho) {
    std::error_code erro;
    const auto tamanho = std::filesystem::file_size(caminho, erro);
    if (!erro && tamanho > kTamanhoMaximoXml) throw ELeitorErro(kRecusadoTamanho);
}

TXmlNormal NormalizarXml(std::string_view texto) {
    Normalizador n;
    Normaliza(texto, "UTF-8", n);
    return std::move(n.r);
}

TXmlNormal NormalizarXml(std::string_view texto, TIndiceXml& indice) {
    Normalizador n;
    n.indice = &indice;
    Normaliza(texto, "UTF-8", n);
    indice.Conclui(std::move(n.r.Texto));
    n.r.Texto.clear();
    return std::move(n.r);
}

std::string PrimeiraNFe(std::string_view bytes) {
    static constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";
    if (bytes.size() > kTamanhoMaximoXml) throw ELeitorErro(kRecusadoTamanho);
    // A text that names no encoding is UTF-8; bytes that are not are read as the Windows code page
    // suppliers' older programs write.
    std::string convertido;
    if (!DeclaraCodificacao(bytes) && !IsValidUtf8(bytes)) {
        convertido = DecodeText(bytes);
        bytes = convertido;
    }
    Normalizador n;
    n.alvoNome = "NFe";
    n.alvoNamespace = kNamespaceNFe;
    Normaliza(bytes, nullptr, n);
    if (n.alvoInicio == std::string::npos || n.alvoFim == std::string::npos)
        throw ELeitorErro("O XML não contém uma NF-e (elemento NFe de " + std::string(kNamespaceNFe) + ").");
    std::string nfe = n.r.Texto.substr(n.alvoInicio, n.alvoFim - n.alvoInicio);
    // Inside an envelope of the same namespace the element inherited it: it declares it itself.
    if (nfe.compare(0, 11, "<NFe xmlns=") != 0) nfe.insert(4, std::string(" xmlns=\"") + kNamespaceNFe + "\"");
    return nfe;
}

namespace {

// The tree builder's hook for a document type declaration: marks it and stops before the subset.
void DoctypeNaArvore(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    *static_cast<bool*>(ctxt->_private) = true;
    xmlStopParser(ctxt);
}

}  // namespace

_xmlDoc* LerArvoreXml(std::string_view texto, TFalhaXml& falha) {
    falha = TFalhaXml{};
    if (texto.size() > kTamanhoMaximoXml) {
        falha.Texto = kRecusadoTamanho;
        return nullptr;
    }
    IniciarLibXml2();
    Contexto c;
    if (!c.ctxt || !c.ctxt->sax) {
        falha.Texto = "O XML não pôde ser lido: memória insuficiente.";
        return nullptr;
    }
    bool doctype = false;
    c.ctxt->sax->internalSubset = DoctypeNaArvore;
    c.ctxt->_private = &doctype;
    Documento d;
    d.doc = xmlCtxtReadMemory(c.ctxt, texto.data(), int(texto.size()), nullptr, "UTF-8", kOpcoes);
    if (doctype) {
        falha.Texto = kRecusadoDoctype;
        return nullptr;
    }
    if (!d.doc || !c.ctxt->wellFormed || !xmlDocGetRootElement(d.doc)) {
        falha.Texto = MensagemDoParser(c.ctxt);
        if (const xmlError* e = xmlCtxtGetLastError(c.ctxt)) {
            falha.Codigo = e->code;
            falha.MensagemParser = e->message ? Trim(e->message) : "";
        }
        return nullptr;
    }
    xmlDocPtr doc = d.doc;
    d.doc = nullptr;
    return doc;
}

std::string DigestCanonicoSHA1(std::string_view elemento, std::string_view namespacePadrao) {
    // The element with its inherited namespace declared on itself: what Canonical XML writes for
    // the apex of a signed subtree.
    std::string texto(elemento);
    const size_t abre = texto.find('<');
    if (abre == std::string::npos) return "";
    const size_t fimNome = texto.find_first_of(" \t\r\n/>", abre + 1);
    const size_t fimTag = texto.find('>', abre);
    if (fimNome == std::string::npos || fimTag == std::string::npos) return "";
    if (texto.substr(abre, fimTag - abre).find(" xmlns=") == std::string::npos)
        texto.insert(fimNome, " xmlns=\"" + std::string(namespacePadrao) + "\"");

    IniciarLibXml2();
    Documento d;
    d.doc = xmlReadMemory(texto.data(), int(texto.size()), nullptr, "UTF-8", kOpcoes);
    if (!d.doc || d.doc->intSubset) return "";
    xmlChar* canonico = nullptr;
    const int n = xmlC14NDocDumpMemory(d.doc, nullptr, XML_C14N_1_0, nullptr, 0, &canonico);
    std::string resumo;
    if (n > 0 && canonico) {
        unsigned char sha[SHA_DIGEST_LENGTH];
        SHA1(canonico, size_t(n), sha);
        resumo = EncodeBase64(std::string_view(reinterpret_cast<const char*>(sha), sizeof sha));
    }
    if (canonico) xmlFree(canonico);
    return resumo;
}

}  // namespace vantre
