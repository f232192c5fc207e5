/*
 * Wraps libxml2 trees in a document that owns memory and in light node and attribute handles that
 * own nothing. A document starts empty, then is either loaded from text or built with
 * CreateElement, AppendChild and SetRoot. Elements it creates or imports are recorded in criados_,
 * so those never placed in the tree can still be freed. Handles hold raw pointers and must not be
 * used after the document is cleared, loaded again or destroyed. Searches by name take direct
 * children, not deeper descendants.
 */
#include "fiscal/model/messages/DAZaXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>

#include "fiscal/model/XmlSeguro.h"

namespace vantre {

namespace {

// libxml2 uses null for an absent text; here it becomes "".
std::string Texto(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

std::string NomeCompleto(xmlNodePtr n) {
    std::string nome = Texto(n->name);
    if (n->ns && n->ns->prefix) nome = Texto(n->ns->prefix) + ":" + nome;
    return nome;
}

// The lengths are compared first because a string_view need not end in a null character, and so
// that "CNPJ" does not match "CNPJBase".
bool Igual(const xmlChar* a, std::string_view b) {
    return a && std::strlen(reinterpret_cast<const char*>(a)) == b.size() &&
           std::memcmp(a, b.data(), b.size()) == 0;
}

std::string ComoTexto(xmlNodePtr n) {
    // xmlNodeGetContent returns a new string holding the text of the node and its descendants. It
    // belongs to the caller and is released with xmlFree once copied.
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = Texto(c);
    if (c) xmlFree(c);
    return s;
}

// UTF-8, no declaration, no indentation, empty elements with both tags.
constexpr int kOpcoesGravacao = XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML;

// Writes the subtree when no is given, or the whole document when it is null.
std::string Serializar(xmlNodePtr no, xmlDocPtr doc) {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", kOpcoesGravacao);
    if (no)
        xmlSaveTree(ctx, no);
    else
        xmlSaveDoc(ctx, doc);
    // Closing flushes the pending output into the buffer, so it comes before the content is read.
    // The text is copied out before the buffer that owns it is freed.
    xmlSaveClose(ctx);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    // A document ends its last line.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

// ---- Attribute ---------------------------------------------------------------------------------

std::string TDAZaXmlAttribute::Name() const { return atributo_ ? Texto(atributo_->name) : ""; }

std::string TDAZaXmlAttribute::Content() const {
    if (!atributo_) return "";
    // The 1 asks for entity references replaced by their text. The returned string is the caller's
    // to free.
    xmlChar* c = xmlNodeListGetString(atributo_->doc, atributo_->children, 1);
    std::string s = Texto(c);
    if (c) xmlFree(c);
    return s;
}

// ---- Node --------------------------------------------------------------------------------------

std::string TDAZaXmlNode::Name() const { return no_ ? NomeCompleto(no_) : ""; }
std::string TDAZaXmlNode::LocalName() const { return no_ ? Texto(no_->name) : ""; }
std::string TDAZaXmlNode::NamespaceURI() const { return no_ && no_->ns ? Texto(no_->ns->href) : ""; }
std::string TDAZaXmlNode::Content() const { return no_ ? ComoTexto(no_) : ""; }

void TDAZaXmlNode::SetContent(std::string_view texto) {
    if (!no_) return;
    // Null drops the old content, then the text is added literally. xmlNodeSetContent would read
    // references in it, whereas this way "A &amp; B" stays those nine characters and "A & B" is
    // escaped when saved.
    xmlNodeSetContent(no_, nullptr);
    xmlNodeAddContentLen(no_, reinterpret_cast<const xmlChar*>(texto.data()), int(texto.size()));
}

void TDAZaXmlNode::SetContentXml(std::string_view textoXml) {
    if (!no_) return;
    const std::string s(textoXml);
    // Here references are decoded, so "A &amp; B" is stored as "A & B". Tags in the text do not
    // become elements: libxml2 resolves references alone.
    xmlNodeSetContent(no_, reinterpret_cast<const xmlChar*>(s.c_str()));
}

TDAZaXmlAttribute TDAZaXmlNode::Attribute(std::string_view nome) const {
    // The type is tested before properties is read, since that list belongs to element nodes.
    if (!no_ || no_->type != XML_ELEMENT_NODE) return {};
    for (xmlAttrPtr a = no_->properties; a; a = a->next)
        if (Igual(a->name, nome)) return a;
    return {};
}

void TDAZaXmlNode::SetAttribute(std::string_view nome, std::string_view valor) {
    if (!no_) return;
    // The copies supply the terminating null that libxml2 needs. An attribute already bearing this
    // name gets the new value.
    const std::string n(nome), v(valor);
    xmlSetProp(no_, reinterpret_cast<const xmlChar*>(n.c_str()), reinterpret_cast<const xmlChar*>(v.c_str()));
}

TDAZaXmlNode TDAZaXmlNode::AppendChild(TDAZaXmlNode filho) {
    if (!no_ || !filho.no_) return {};
    // The parent's tree owns the child from here on. Use the returned handle: libxml2 may merge an
    // added text node into its neighbour and free the one passed in.
    return xmlAddChild(no_, filho.no_);
}

// Compares names without prefix, so "Signature" also finds ds:Signature; the first match in
// document order wins.
TDAZaXmlNode TDAZaXmlNode::Child(std::string_view nome) const {
    if (!no_) return {};
    for (xmlNodePtr c = no_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && Igual(c->name, nome)) return c;
    return {};
}

// The prefix counts here: ds:Signature is found as "ds:Signature" and not as "Signature".
TDAZaXmlNode TDAZaXmlNode::ChildByName(std::string_view nome) const {
    if (!no_) return {};
    for (xmlNodePtr c = no_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && NomeCompleto(c) == nome) return c;
    return {};
}

// An empty nome takes every child element. Text and comments between elements are skipped.
std::vector<TDAZaXmlNode> TDAZaXmlNode::Children(std::string_view nome) const {
    std::vector<TDAZaXmlNode> r;
    if (!no_) return r;
    for (xmlNodePtr c = no_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (nome.empty() || Igual(c->name, nome))) r.emplace_back(c);
    return r;
}

std::string TDAZaXmlNode::OuterXml() const {
    if (!no_) return "";
    // A copy on its own: the copy declares on its root the namespaces it uses from above. No
    // reconciliation afterwards: that searches every namespace from the root and would give a
    // child that declares its own default namespace (a Signature) a made-up prefix, breaking its
    // signature.
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr copia = xmlDocCopyNode(no_, doc, 1);
    std::string s;
    if (copia) {
        xmlDocSetRootElement(doc, copia);
        s = Serializar(copia, doc);
    }
    // The temporary document owns the copy, so this frees both; the text has to be taken before
    // it.
    xmlFreeDoc(doc);
    return s;
}

std::string TDAZaXmlNode::InnerXml() const {
    if (!no_) return "";
    std::string s;
    for (xmlNodePtr c = no_->children; c; c = c->next) {
        // A child element goes through OuterXml and so carries the namespace declarations it uses
        // from its ancestors. Comments and processing instructions are left out.
        if (c->type == XML_ELEMENT_NODE)
            s += TDAZaXmlNode(c).OuterXml();
        else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            s += Texto(c->content);
    }
    return s;
}

// ---- Document ----------------------------------------------------------------------------------

TDAZaXmlDocument::TDAZaXmlDocument() : doc_(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))) {}

TDAZaXmlDocument::~TDAZaXmlDocument() {
    // Must run before the tree is freed, because it reads the root and the parent links of the
    // recorded elements.
    LiberarSoltos();
    if (doc_) xmlFreeDoc(doc_);
}

void TDAZaXmlDocument::LiberarSoltos() {
    // Elements created and never placed in the tree belong to no one else.
    // They are gathered first: freeing one frees the elements placed under it.
    xmlNodePtr raiz = doc_ ? xmlDocGetRootElement(doc_) : nullptr;
    // If A holds B and neither was placed in the tree, just A has no parent: A is gathered, and
    // freeing it takes B along.
    std::vector<xmlNodePtr> soltos;
    for (xmlNodePtr n : criados_)
        if (!n->parent && n != raiz) soltos.push_back(n);
    // The record is emptied so that a later call does not meet pointers to freed nodes.
    criados_.clear();
    for (xmlNodePtr n : soltos) xmlFreeNode(n);
}

void TDAZaXmlDocument::Clear() {
    LiberarSoltos();
    if (doc_) xmlFreeDoc(doc_);
    doc_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

bool TDAZaXmlDocument::TryLoadFromXml(std::string_view texto, int& codigo, std::string& mensagemParser,
                                      std::string& falha) {
    // The old tree goes before the parse, so a refused text leaves an empty document: Root gives
    // an empty node and Xml gives "".
    Clear();
    TFalhaXml f;
    xmlDocPtr lido = LerArvoreXml(texto, f);
    codigo = f.Codigo;
    mensagemParser = f.MensagemParser;
    falha = f.Texto;
    if (!lido) return false;
    // This releases the blank document that Clear has just made; the parsed one takes its place.
    xmlFreeDoc(doc_);
    doc_ = lido;
    return true;
}

bool TDAZaXmlDocument::TryLoadFromXml(std::string_view texto, std::string& falha) {
    int codigo = 0;
    std::string mensagem;
    return TryLoadFromXml(texto, codigo, mensagem, falha);
}

void TDAZaXmlDocument::LoadFromXml(std::string_view texto) {
    std::string falha;
    if (!TryLoadFromXml(texto, falha)) throw ELeitorErro(falha);
}

TDAZaXmlNode TDAZaXmlDocument::Root() const { return doc_ ? xmlDocGetRootElement(doc_) : nullptr; }

void TDAZaXmlDocument::SetRoot(TDAZaXmlNode raiz) {
    if (!raiz) return;
    // A root this document created stays among its elements, freed with them.
    xmlNodePtr antiga = xmlDocSetRootElement(doc_, raiz.Handle());
    if (antiga && std::find(criados_.begin(), criados_.end(), antiga) == criados_.end()) xmlFreeNode(antiga);
}

TDAZaXmlNode TDAZaXmlDocument::CreateElement(std::string_view nome, std::string_view ns, std::string_view prefixo) {
    std::string nomeCompleto(nome);
    const std::string p(prefixo), uri(ns);
    xmlNodePtr n = xmlNewDocNode(doc_, nullptr, reinterpret_cast<const xmlChar*>(nomeCompleto.c_str()), nullptr);
    if (!n) return {};
    // Recorded at creation, so an element that is never attached is still released with the
    // document.
    criados_.push_back(n);
    // With ns and no prefix the element declares a default namespace. With prefix "ds" and name
    // "Signature" it becomes ds:Signature and declares xmlns:ds.
    if (!uri.empty()) {
        xmlNsPtr decl = xmlNewNs(n, reinterpret_cast<const xmlChar*>(uri.c_str()),
                                 p.empty() ? nullptr : reinterpret_cast<const xmlChar*>(p.c_str()));
        xmlSetNs(n, decl);
    } else if (!p.empty()) {
        // A prefix without a namespace stays part of the name.
        nomeCompleto = p + ":" + nomeCompleto;
        xmlNodeSetName(n, reinterpret_cast<const xmlChar*>(nomeCompleto.c_str()));
    }
    return n;
}

TDAZaXmlNode TDAZaXmlDocument::ImportNode(TDAZaXmlNode no) {
    if (!no) return {};
    // A deep copy made for this document, since a node belongs to one tree; the source stays as it
    // was. The copy shows up in the output after AppendChild or SetRoot places it.
    xmlNodePtr copia = xmlDocCopyNode(no.Handle(), doc_, 1);
    if (copia) criados_.push_back(copia);
    return copia;
}

std::string TDAZaXmlDocument::Xml() const {
    // Without a root the result is empty text, not the output of an empty document.
    if (!doc_ || !xmlDocGetRootElement(doc_)) return "";
    return Serializar(nullptr, doc_);
}

}  // namespace vantre
