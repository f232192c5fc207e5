/*
 * Derives the holder, tax number and issuer from the text of X.509 names, tells which back ends
 * can be chosen here, and implements the owning list of certificates. The setters of
 * TDadosCertificado store a name and run the "CN=" parsers on it, so the derived fields follow the
 * name. Those fields are public and can be overwritten afterwards, as long as the same name set
 * again does not undo it.
 */
#include "fiscal/transport/ssl/SSLTypes.h"

#include <stdexcept>

#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeUtil.h"

namespace vantre {

std::string SSLXmlSignLibToStr(TSSLXmlSignLib v) {
    // Indexed by ordinal, so the order must match TSSLXmlSignLib: xsMsXml is 2 and gives the third
    // name.
    static const char* const names[] = {"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"};
    return names[int(v)];
}

bool DisponivelNestaPlataforma(TSSLLib v) {
    return v == TSSLLib::libNone || v == TSSLLib::libOpenSSL || v == TSSLLib::libCustom;
}
bool DisponivelNestaPlataforma(TSSLCryptLib v) { return v == TSSLCryptLib::cryNone || v == TSSLCryptLib::cryOpenSSL; }
bool DisponivelNestaPlataforma(TSSLHttpLib v) { return v == TSSLHttpLib::httpNone || v == TSSLHttpLib::httpOpenSSL; }
bool DisponivelNestaPlataforma(TSSLXmlSignLib v) {
    return v == TSSLXmlSignLib::xsNone || v == TSSLXmlSignLib::xsLibXml2;
}

// Spaces inside the number go too: "0a 1b" becomes "0A1B".
std::string NormalizarNumeroSerie(const std::string& numeroSerie) {
    std::string v;
    for (char c : numeroSerie)
        if (c != ' ') v += c;
    return Trim(UpperCase(v));
}

std::string RazaoSocialDoSubjectName(const std::string& subjectName) {
    const size_t cn = subjectName.find("CN=");
    if (cn == std::string::npos) return "";
    const size_t start = cn + 3;
    // The name ends at the colon before the number, else at the next comma, else at the end:
    // "CN=NOME:123, O=X" gives "NOME".
    size_t end = subjectName.find(':', start);
    if (end == std::string::npos) end = subjectName.find(',', start);
    return end == std::string::npos ? subjectName.substr(start) : subjectName.substr(start, end - start);
}

std::string CNPJDoSubjectName(const std::string& subjectName) {
    const size_t cn = subjectName.find("CN=");
    if (cn == std::string::npos) return "";
    const size_t colon = subjectName.find(':', cn + 3);
    if (colon == std::string::npos) return "";
    // Takes 14 characters, the length of a CNPJ. A CPF has 11 digits, so the slice also catches
    // what follows, such as ", O"; SomenteNumeros below strips that before the CPF check.
    const std::string numero = subjectName.substr(colon + 1, 14);
    if (const std::string cnpj = CNPJCPFSemMascara(numero); ValidarCNPJ(cnpj)) return cnpj;  // also alphanumeric
    const std::string digits = SomenteNumeros(numero);
    return ValidarCNPJ(digits) || ValidarCPF(digits) ? digits : "";
}

std::string CertificadoraDoIssuerName(const std::string& issuerName) {
    const size_t cn = issuerName.find("CN=");
    if (cn == std::string::npos) return "";
    const size_t start = cn + 3;
    // "CN=AC NOME RFB v5, O=X" gives "AC NOME": the text is cut before RFB and Trim drops the
    // blank left over.
    size_t end = issuerName.find("RFB", start);
    if (end == std::string::npos) end = issuerName.find(',', start);
    return Trim(end == std::string::npos ? issuerName.substr(start) : issuerName.substr(start, end - start));
}

void TDadosCertificado::SetSubjectName(const std::string& value) {
    // An unchanged name returns early, which keeps a CNPJ that was filled in later from another
    // source.
    if (value == subjectName_) return;
    subjectName_ = value;
    RazaoSocial = RazaoSocialDoSubjectName(value);
    CNPJ = CNPJDoSubjectName(value);
}

void TDadosCertificado::SetIssuerName(const std::string& value) {
    if (value == issuerName_) return;
    issuerName_ = value;
    Certificadora = CertificadoraDoIssuerName(value);
}

void TDadosCertificado::Clear() {
    Certificadora.clear();
    CNPJ.clear();
    DataVenc = TDateTime();
    issuerName_.clear();
    NumeroSerie.clear();
    RazaoSocial.clear();
    // Must be emptied along with the derived fields: if the old name stayed, setting it again
    // would return early and leave RazaoSocial and CNPJ empty.
    subjectName_.clear();
    Tipo = TSSLTipoCertificado::tpcDesconhecido;
    DERBase64.clear();
}

// The reference survives later additions, because the vector holds pointers and only those move
// when it grows. Clear, or SetObject on the same index, ends it.
TDadosCertificado& TListaCertificados::New() {
    items_.push_back(std::make_unique<TDadosCertificado>());
    return *items_.back();
}

void TListaCertificados::Add(std::unique_ptr<TDadosCertificado> item) { items_.push_back(std::move(item)); }

TDadosCertificado& TListaCertificados::GetObject(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("Índice da lista fora dos limites (" + std::to_string(index) + ")");
    return *items_[size_t(index)];
}

void TListaCertificados::SetObject(int index, std::unique_ptr<TDadosCertificado> item) {
    // Called for its range check alone, so a bad index throws before the old item is destroyed.
    GetObject(index);
    items_[size_t(index)] = std::move(item);
}

}  // namespace vantre
