/*
 * Reads PKCS#12 certificates with OpenSSL, computes digests and extracts a certificate's data as
 * text. LerPKCS12EmCache keys its process-wide map with DigestBinario and calls LerPKCS12 only on
 * a miss; PreencherDados works on the X509 so obtained, or on one from elsewhere. LerPKCS12 and
 * DigestOpenSSL both run InicializarOpenSSL first, so the providers are loaded before they are
 * needed. Failures to read a certificate or to digest are thrown as DOVAzIRaRezavodad, and
 * OpenSSL's error queue is emptied on the read failures so that old entries do not show up in a
 * later message.
 */
#include "fiscal/transport/ssl/OpenSSLCertificado.h"

#include <ctime>
#include <map>
#include <mutex>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include "base/DateTime.h"
#include "base/ProtectedValue.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"

namespace vantre {

void InicializarOpenSSL() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading any provider explicitly turns off OpenSSL's automatic fallback to the default
        // one, so it has to be named here beside the legacy one.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");  // absent: the older PKCS#12 forms fail to load
        // A provider that failed to load leaves entries in the queue, which the next ErroOpenSSL
        // would report as its own.
        ERR_clear_error();
    });
}

// The queue belongs to the calling thread, so this must run on the thread where the call failed.
// The oldest entry comes first, and entries are joined by "; ".
std::string ErroOpenSSL() {
    std::string out;
    unsigned long e;
    while ((e = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!out.empty()) out += "; ";
        out += buf;
    }
    return out;
}

// The OpenSSL free functions accept null, so an object that was only partly filled can be
// destroyed too. The chain's certificates are freed together with their stack.
TCertificadoOpenSSL::~TCertificadoOpenSSL() {
    X509_free(Cert);
    EVP_PKEY_free(Chave);
    sk_X509_pop_free(Cadeia, X509_free);
}

std::shared_ptr<TCertificadoOpenSSL> LerPKCS12(const std::string& dados, const std::string& senha) {
    InicializarOpenSSL();
    // d2i_PKCS12 advances the pointer it is given, so it gets this local one.
    const auto* p = reinterpret_cast<const unsigned char*>(dados.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(dados.size()));
    if (!p12) {
        // Called only to empty the queue; the text is not used.
        ErroOpenSSL();
        throw DOVAzIRaRezavodad("Erro ao ler o certificado: os dados não são um arquivo PKCS#12 (PFX) válido");
    }
    // Created before the parse so that whatever PKCS12_parse stores is released when the throw
    // below leaves the function.
    auto out = std::make_shared<TCertificadoOpenSSL>();
    const int ok = PKCS12_parse(p12, senha.c_str(), &out->Chave, &out->Cert, &out->Cadeia);
    PKCS12_free(p12);
    // A certificate is required but a key is not: a file without one is accepted and leaves Chave
    // null, which callers that sign must check.
    if (!ok || !out->Cert) {
        const std::string detalhe = ErroOpenSSL();
        throw DOVAzIRaRezavodad("Erro ao ler o certificado: senha incorreta ou arquivo PFX inválido" +
                                (detalhe.empty() ? std::string() : " (" + detalhe + ")"));
    }
    return out;
}

// The lock is not held while parsing. Two threads that miss on the same file both parse it, the
// later one replaces the entry, and each keeps a valid object of its own.
std::shared_ptr<TCertificadoOpenSSL> LerPKCS12EmCache(const std::string& dados, const std::string& senha) {
    std::string material;
    // Reserving the full size keeps the appends from reallocating, which would leave a copy of the
    // password in freed memory that the cleanse below cannot reach.
    material.reserve(senha.size() + 1 + dados.size());
    // The zero byte marks where the password ends. Without it, password "ab" with data "c" and
    // password "a" with data "bc" would give the same key.
    material.append(senha).push_back('\0');
    material.append(dados);
    const std::string chave = DigestBinario(material, TSSLDgst::dgstSHA256);
    OPENSSL_cleanse(material.data(), material.size());
    static std::mutex trava;
    static std::map<std::string, std::shared_ptr<TCertificadoOpenSSL>> cache;
    {
        std::lock_guard<std::mutex> guarda(trava);
        auto it = cache.find(chave);
        if (it != cache.end()) return it->second;
    }
    std::shared_ptr<TCertificadoOpenSSL> lido = LerPKCS12(dados, senha);
    std::lock_guard<std::mutex> guarda(trava);
    // At 16 entries the whole map is emptied before the new one goes in. Certificates still in use
    // live on through their holders' shared_ptr.
    if (cache.size() >= 16) cache.clear();  // a handful of companies per process at most
    cache[chave] = lido;
    return lido;
}

const EVP_MD* DigestOpenSSL(TSSLDgst digest) {
    InicializarOpenSSL();
    const char* nome = "SHA1";
    switch (digest) {
        case TSSLDgst::dgstMD2: nome = "MD2"; break;
        case TSSLDgst::dgstMD4: nome = "MD4"; break;
        case TSSLDgst::dgstMD5: nome = "MD5"; break;
        case TSSLDgst::dgstRMD160: nome = "RIPEMD160"; break;
        case TSSLDgst::dgstSHA:
        case TSSLDgst::dgstSHA1: nome = "SHA1"; break;
        case TSSLDgst::dgstSHA256: nome = "SHA256"; break;
        case TSSLDgst::dgstSHA512: nome = "SHA512"; break;
    }
    // The returned digest belongs to OpenSSL and is not freed by callers.
    const EVP_MD* md = EVP_get_digestbyname(nome);
    if (!md) throw DOVAzIRaRezavodad(std::string("Digest ") + nome + " não disponível nesta biblioteca OpenSSL");
    return md;
}

// The result is raw bytes, not hexadecimal: 32 of them for SHA-256. It may contain zero bytes,
// hence the string built with an explicit length.
std::string DigestBinario(const std::string& dados, TSSLDgst digest) {
    const EVP_MD* md = DigestOpenSSL(digest);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(dados.data(), dados.size(), out, &n, md, nullptr))
        throw DOVAzIRaRezavodad("Erro ao calcular o digest: " + ErroOpenSSL());
    return std::string(reinterpret_cast<char*>(out), n);
}

namespace {

std::string NomeX509(const X509_NAME* nome) {
    BIO* bio = BIO_new(BIO_s_mem());
    // The flags keep RFC 2253's short names but leave accented letters unescaped in UTF-8 and
    // separate the parts with ", ". The "CN=NAME:number, OU=..." that results is the form the
    // parsers behind SetSubjectName and SetIssuerName search.
    const unsigned long flags =
        (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_SEP_MASK) | XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT;
    X509_NAME_print_ex(bio, nome, 0, flags);
    char* p = nullptr;
    const long n = BIO_get_mem_data(bio, &p);
    // The memory belongs to the BIO and has no terminating zero, so it is copied by length before
    // BIO_free.
    std::string out(p, size_t(n));
    BIO_free(bio);
    return out;
}

// A missing or unreadable time gives a default TDateTime. ASN1_TIME_to_tm yields GMT, which is why
// timegm and not mktime makes the time_t.
TDateTime DataX509(const ASN1_TIME* t) {
    std::tm tm{};
    if (!t || !ASN1_TIME_to_tm(t, &tm)) return TDateTime();
    return FromLocalTimeT(int64_t(timegm(&tm)));
}

std::string Hexa(const unsigned char* p, size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += d[p[i] >> 4];
        out += d[p[i] & 15];
    }
    return out;
}

// The company's CNPJ an ICP-Brasil certificate carries in its subject alternative name: the
// otherName of OID 2.16.76.1.3.3 (a string of its 14 characters); "" when it has none.
std::string CNPJDoNomeAlternativo(X509* cert) {
    auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!nomes) return "";
    ASN1_OBJECT* oid = OBJ_txt2obj("2.16.76.1.3.3", 1);
    std::string cnpj;
    // Ends at the first entry that yields a valid CNPJ; an entry of another type or with an
    // invalid number is passed over.
    for (int i = 0; oid && cnpj.empty() && i < sk_GENERAL_NAME_num(nomes); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type != GEN_OTHERNAME || !g->d.otherName || OBJ_cmp(g->d.otherName->type_id, oid) != 0) continue;
        const ASN1_TYPE* v = g->d.otherName->value;
        if (!v) continue;
        switch (v->type) {
            case V_ASN1_OCTET_STRING:
            case V_ASN1_UTF8STRING:
            case V_ASN1_PRINTABLESTRING:
            case V_ASN1_IA5STRING:
            case V_ASN1_VISIBLESTRING: {
                const ASN1_STRING* t = v->value.asn1_string;
                const std::string texto(reinterpret_cast<const char*>(ASN1_STRING_get0_data(t)),
                                        size_t(ASN1_STRING_length(t)));
                // Both tests are needed: the length first, then the check digits. UpperCase brings
                // the letters of an alphanumeric CNPJ to one form.
                if (const std::string c = UpperCase(CNPJCPFSemMascara(texto)); c.size() == 14 && ValidaCNPJ(c))
                    cnpj = c;
                break;
            }
            default: break;
        }
    }
    ASN1_OBJECT_free(oid);
    GENERAL_NAMES_free(nomes);
    return cnpj;
}

}  // namespace

void PreencherDados(X509* cert, TDadosCertificado& dados) {
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
    char* hex = BN_bn2hex(bn);
    dados.NumeroSerie = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(bn);
    dados.SetSubjectName(NomeX509(X509_get_subject_name(cert)));
    // A common name without the CNPJ: the one of the alternative name.
    if (dados.CNPJ.empty()) dados.CNPJ = CNPJDoNomeAlternativo(cert);
    dados.SetIssuerName(NomeX509(X509_get_issuer_name(cert)));
    dados.DataVenc = DataX509(X509_get0_notAfter(cert));
    dados.DataInicioValidade = DataX509(X509_get0_notBefore(cert));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // The thumbprint is SHA-1 over the encoded certificate: 20 bytes, so 40 hexadecimal digits.
    X509_digest(cert, EVP_sha1(), md, &n);
    dados.ThumbPrint = Hexa(md, n);
    unsigned char* der = nullptr;
    // With a null pointer passed in, i2d_X509 allocates the buffer itself, so it is released with
    // OPENSSL_free after the Base64 copy is made.
    const int len = i2d_X509(cert, &der);
    dados.DERBase64 = len > 0 ? EncodeBase64(std::string_view(reinterpret_cast<char*>(der), size_t(len))) : "";
    OPENSSL_free(der);
}

}  // namespace vantre
