#pragma once
// Text routines of the signers: the XML declaration and the identifiers of XML-DSig (the
// Signature template and the signed element's Id come from the DF-e routines, fiscal/model/DFeUtil.h).

#include <string>


namespace vantre {

inline constexpr const char* kNamespaceDSig = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* kNamespaceDSigMore = "http://www.w3.org/2001/04/xmldsig-more#";
inline constexpr const char* kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Whether the first 50 characters hold the word "encoding" followed by "utf-8" (any case).
bool DeclaraUTF8(const std::string& xml);
// The XML declaration: from the first "<?" to the next "?>" ("" when there is none).
std::string DeclaracaoXML(const std::string& xml);
// The text without its XML declaration.
std::string RemoverDeclaracaoXML(const std::string& xml);
// The XML as the fiscal files hold it: UTF-8 text (bytes that are not UTF-8 read as CP1252, unless
// `ehUTF8` says it already is) starting with the UTF-8 declaration, which replaces a declaration
// of another encoding.
std::string XmlUTF8ComDeclaracao(const std::string& xml, bool ehUTF8);

}  // namespace vantre
