#pragma once
// The XML tree of the fiscal messages, over libxml2: a document, its element nodes and their
// attributes. The message writers create elements, add children, set content and attributes and
// serialise; the answer readers parse the authority's text and find children by their local name
// in any namespace.
//
// Parsing is the one safe parse of the fiscal stack (XmlSeguro.h): no entity substituted, no DTD
// read, nothing fetched; a text over 10 MB or holding a DOCTYPE is refused. Serialising writes
// UTF-8 with no XML declaration, every element with a start and an end tag, no indentation.
//
// Nodes and attributes are handles into their document: they are valid while the document lives
// and are cheap to copy; an empty handle converts to false.

#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct _xmlAttr;

namespace vantre {

class TDAZaXmlAttribute {
public:
    TDAZaXmlAttribute(_xmlAttr* atributo = nullptr) : atributo_(atributo) {}
    explicit operator bool() const { return atributo_ != nullptr; }
    std::string Name() const;
    std::string Content() const;

private:
    _xmlAttr* atributo_;
};

class TDAZaXmlNode {
public:
    TDAZaXmlNode(_xmlNode* no = nullptr) : no_(no) {}
    explicit operator bool() const { return no_ != nullptr; }
    bool operator==(const TDAZaXmlNode& outro) const { return no_ == outro.no_; }

    std::string Name() const;          // as written, with its prefix
    std::string LocalName() const;     // without it
    std::string NamespaceURI() const;  // "" when none
    // The text the element holds (the texts of its descendants, references decoded).
    std::string Content() const;
    // Replaces the content with the text as given (written escaped).
    void SetContent(std::string_view texto);
    // Replaces the content with a text that is already XML text: its character and entity
    // references ("&amp;", "&#39;") stand for their characters.
    void SetContentXml(std::string_view textoXml);

    TDAZaXmlAttribute Attribute(std::string_view nome) const;
    void SetAttribute(std::string_view nome, std::string_view valor);

    // Appends `filho` (a node of the same document that has no parent yet) and returns it.
    TDAZaXmlNode AppendChild(TDAZaXmlNode filho);
    // The first child element whose local name is `nome`, in any namespace (direct children).
    TDAZaXmlNode Child(std::string_view nome) const;
    // The first child element whose name as written (prefix included) is `nome`.
    TDAZaXmlNode ChildByName(std::string_view nome) const;
    // The child elements, in document order; with a name, those of that local name.
    std::vector<TDAZaXmlNode> Children(std::string_view nome = {}) const;
    // The element as text, its namespaces declared on it when they were declared above it.
    std::string OuterXml() const;
    // The content as text: the child elements as OuterXml, the text as it stands.
    std::string InnerXml() const;

    _xmlNode* Handle() const { return no_; }

private:
    _xmlNode* no_;
};

class TDAZaXmlDocument {
public:
    TDAZaXmlDocument();  // an empty document
    ~TDAZaXmlDocument();
    TDAZaXmlDocument(const TDAZaXmlDocument&) = delete;
    TDAZaXmlDocument& operator=(const TDAZaXmlDocument&) = delete;

    // Parses the text in place of the document; ELeitorErro (XmlSeguro.h) with the reason when it
    // is refused or is not well-formed, the document then empty.
    void LoadFromXml(std::string_view texto);
    // The same without raising: false with the reason in `falha`.
    bool TryLoadFromXml(std::string_view texto, std::string& falha);
    // The same, with the parser's own code and message (the signer reports them).
    bool TryLoadFromXml(std::string_view texto, int& codigo, std::string& mensagemParser, std::string& falha);
    void Clear();

    TDAZaXmlNode Root() const;
    void SetRoot(TDAZaXmlNode raiz);
    // A new element, not yet placed: named prefixo + ":" + nome when a prefix is given, and in the
    // namespace `ns` (declared on it) when one is given. Freed with the document when never placed.
    TDAZaXmlNode CreateElement(std::string_view nome, std::string_view ns = {}, std::string_view prefixo = {});

    // A copy of an element of another document (with its descendants), not yet placed.
    TDAZaXmlNode ImportNode(TDAZaXmlNode no);

    std::string Xml() const;

    _xmlDoc* Handle() const { return doc_; }

private:
    void LiberarSoltos();
    _xmlDoc* doc_;
    std::vector<_xmlNode*> criados_;
};

}  // namespace vantre
