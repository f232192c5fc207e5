/*
 * Gives the identifiers as C strings shared by every includer; the reader compares an element's
 * namespace with the first two character for character, so altering either makes PartesDaNFe
 * refuse elements it now accepts.
 */
#pragma once
// The namespaces and algorithm identifiers the NF-e documents carry.

namespace vantre {

inline constexpr const char* NAME_SPACE = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* NAME_SPACE_DSIG = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* NAME_SPACE_C14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr const char* NAME_SPACE_SOAP12 = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* ALGORITMO_RSA_SHA1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr const char* ALGORITMO_SHA1 = "http://www.w3.org/2000/09/xmldsig#sha1";
inline constexpr const char* ALGORITMO_ENVELOPED = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

}  // namespace vantre
