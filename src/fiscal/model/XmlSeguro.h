#pragma once
// The one parse under every fiscal XML reader, and the canonical digest of the writers' elements.
//
// A text the readers are given is parsed once with libxml2: no entity is substituted, no DTD is
// read, nothing is fetched from the network; a text over 10 MB or holding a document type
// declaration is refused, and a text that is not well-formed is refused with the parser's line and
// message. The parsed document is then written out in one normal form, the text TLeitor scans:
//   - no XML declaration, no comments, no processing instructions;
//   - every element as "<name attr="value" ...>" ... "</name>" (an empty one too), by its local
//     name: no namespace prefixes; an element whose namespace differs from its parent's declares it
//     as the default one, first of its attributes (xmlns="..."), so the normal form means what the
//     document meant, and a group cut from it can go into another document;
//   - the other attributes in the order written, by their local names, values in double quotes;
//   - character data (CDATA sections included) as text with "&", "<" and ">" escaped, so each
//     character reference of the document is decoded exactly once and markup inside a CDATA
//     section can never pass for an element.
// So what the text scan sees is what an XML reader (and the signature check) sees.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Exception.h"

struct _xmlDoc;

namespace vantre {

// The error of the field reader and of the document readers built on it.
VANTRE_EXCEPTION(ELeitorErro, Exception);

inline constexpr size_t kTamanhoMaximoXml = 10 * 1024 * 1024;

// A file larger than the readers take is refused by its size, before any of it is read:
// ELeitorErro "O XML foi recusado: o arquivo tem mais de 10 MB.". Nothing for a file whose size
// cannot be known (the read that follows says why it cannot be read).
void ConfereTamanhoArquivoXml(const std::string& caminho);

// An element of the parsed document: its local name, its namespace URI (empty when none), where
// its text lies in the normal form ([Inicio, Fim)), and its child elements, kept for the root, its
// children and its grandchildren (the document's frame). A reader takes a part of the document by
// these positions, so it reads the element the parser found, wherever else its name occurs.
struct TElementoXml {
    std::string Nome;
    std::string Namespace;
    size_t Inicio = 0;
    size_t Fim = 0;
    std::vector<TElementoXml> Filhos;
};

struct TXmlNormal {
    std::string Texto;  // the normal form
    TElementoXml Raiz;
};

// Parses `texto`, UTF-8 text whatever its declaration says, and writes its normal form.
// ELeitorErro with a Portuguese text when the text is refused or is not well-formed.
TXmlNormal NormalizarXml(std::string_view texto);

class TIndiceXml;
// The same, making `indice` (made for its namespace, empty) the index of the normal form as it is
// written; the normal form is handed over to the index (its Texto()), and Texto is left empty.
TXmlNormal NormalizarXml(std::string_view texto, TIndiceXml& indice);

// The first NF-e of a file from outside (a supplier's): the bytes parsed with the encoding their
// declaration or byte-order mark gives (UTF-8 when none; bytes that are not UTF-8 and declare
// nothing read as CP1252), under the rules of NormalizarXml; the first element NFe of the portal's
// namespace, whatever its prefix and whatever envelope holds it (none, nfeProc, any other),
// returned in the normal form with that namespace declared on it as the default one. ELeitorErro
// with the reason when the text is refused, is not well-formed or holds no NF-e.
std::string PrimeiraNFe(std::string_view bytes);

// Why the parse into a tree refused a text: the Portuguese text of NormalizarXml's refusals, and
// for a text that is not well-formed the parser's own error code and message (0 and "" when the
// text was refused by our rules: over 10 MB, a document type declaration).
struct TFalhaXml {
    std::string Texto;
    int Codigo = 0;
    std::string MensagemParser;
};

// The same parse into a libxml2 tree, for the DOM layer of the fiscal messages and the signer:
// the same options and refusals as NormalizarXml (a DOCTYPE stops the parse before its internal
// subset). The caller owns the document (xmlFreeDoc); none, with `falha` filled, when refused.
_xmlDoc* LerArvoreXml(std::string_view texto, TFalhaXml& falha);

// The Base64 SHA-1 digest of the Canonical XML 1.0 form (without comments) of `elemento`, the text
// of one element that inherits `namespacePadrao` as its default namespace (the way the signature
// of an NF-e digests its infNFe); empty when the text is not well-formed.
std::string DigestCanonicoSHA1(std::string_view elemento, std::string_view namespacePadrao);

}  // namespace vantre
