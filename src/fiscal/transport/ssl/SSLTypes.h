#pragma once
// The choices of the SSL facade (stored by ordinal in the settings file, so the order is fixed)
// and the data of one certificate.

#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"  // TSSLDgst

namespace vantre {

enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum class TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum class TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
enum class TSSLHashOutput { outHexa, outBase64, outBinary };
enum class TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
enum class TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

// The enumeration value's own name ("xsXmlSec"), as the refusal texts show it.
std::string SSLXmlSignLibToStr(TSSLXmlSignLib v);

// Whether this platform has the back end: the Windows-only ones (Capicom, WinCrypt, WinINet,
// WinHttp, Indy, MsXml) and XmlSec, not built here, have none.
bool DisponivelNestaPlataforma(TSSLLib v);
bool DisponivelNestaPlataforma(TSSLCryptLib v);
bool DisponivelNestaPlataforma(TSSLHttpLib v);
bool DisponivelNestaPlataforma(TSSLXmlSignLib v);

// Data of one certificate. Writing SubjectName derives RazaoSocial and CNPJ from "CN=NAME:CNPJ";
// writing IssuerName derives Certificadora.
class TDadosCertificado {
public:
    std::string ThumbPrint;
    std::string Certificadora;
    std::string CNPJ;
    TDateTime DataVenc;
    std::string NumeroSerie;
    std::string RazaoSocial;
    TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcDesconhecido;
    std::string DERBase64;
    TDateTime DataInicioValidade;

    const std::string& IssuerName() const { return issuerName_; }
    const std::string& SubjectName() const { return subjectName_; }
    void SetIssuerName(const std::string& value);
    void SetSubjectName(const std::string& value);
    void Clear();

private:
    std::string issuerName_;
    std::string subjectName_;
};

// The owning list of the store's certificates.
class TListaCertificados {
public:
    TDadosCertificado& New();
    void Add(std::unique_ptr<TDadosCertificado> item);
    TDadosCertificado& GetObject(int index);  // std::out_of_range outside 0..Count-1
    void SetObject(int index, std::unique_ptr<TDadosCertificado> item);
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TDadosCertificado>> items_;
};

// A serial number as kept: every blank removed, upper-cased, trimmed.
std::string NormalizarNumeroSerie(const std::string& numeroSerie);

// "CN=" parsing of a subject and an issuer name.
std::string RazaoSocialDoSubjectName(const std::string& subjectName);
std::string CNPJDoSubjectName(const std::string& subjectName);
std::string CertificadoraDoIssuerName(const std::string& issuerName);

}  // namespace vantre
