/*
 * Builds a small certificate hierarchy with OpenSSL and leaves it as PEM files in a temporary
 * folder. The singleton's constructor makes the trusted root, a server certificate under it, a
 * second root with its own server certificate, and the key shared by company certificates. Later
 * requests for company certificates all pass through Emite, which signs with the root kept in Impl
 * and packs the result in two PKCS#12 forms. OpenSSL failures that are checked surface as
 * exceptions carrying the library's error text.
 */
#include "TestPki.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace vantre::test {

namespace {

// Takes the oldest entry from OpenSSL's error queue, so `ok` should come straight from the call
// being checked.
void Check(bool ok, const char* what) {
    if (!ok) {
        char buf[256];
        ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
        throw std::runtime_error(std::string("TestPki: ") + what + ": " + buf);
    }
}

EVP_PKEY* NewKey() {
    EVP_PKEY* k = EVP_RSA_gen(2048);
    Check(k != nullptr, "RSA key");
    return k;
}

// `value` is in OpenSSL's configuration syntax. The context supplies the issuer and subject
// certificates to values computed from them, such as the "hash" key identifier.
void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// Without an issuer and its key the certificate is self-signed: its own name becomes the issuer
// name and its own key signs it. The caller owns the result.
X509* MakeCert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, long serial, int days,
               bool ca, const char* san) {
    X509* x = X509_new();
    // Versions count from zero, so 2 means X.509 v3, the version that carries extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Both ends are offsets from now: with `days` 365 the certificate began 24 hours ago and spans
    // 366 days in total. A negative `days` yields one that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(x), -86400);
    X509_gmtime_adj(X509_getm_notAfter(x), long(days) * 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("ICP-Brasil"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509* iss = issuer ? issuer : x;
    if (ca) {
        AddExt(x, iss, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(x, iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExt(x, iss, NID_basic_constraints, "CA:FALSE");
        AddExt(x, iss, NID_key_usage, "critical,digitalSignature,keyEncipherment,nonRepudiation");
        AddExt(x, iss, NID_ext_key_usage, "serverAuth,clientAuth");
    }
    // Hashes the subject's public key, so it must follow X509_set_pubkey.
    AddExt(x, iss, NID_subject_key_identifier, "hash");
    if (san) AddExt(x, iss, NID_subject_alt_name, san);
    // Signing comes last because the signature covers every field and extension set above; a later
    // change would invalidate it.
    Check(X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign certificate");
    return x;
}

std::string CertPem(X509* x) {
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, x);
    char* p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    // `p` points into the BIO's own buffer, so the bytes are copied before the BIO is freed.
    std::string s(p, size_t(n));
    BIO_free(b);
    return s;
}

std::string KeyPem(EVP_PKEY* k) {
    BIO* b = BIO_new(BIO_s_mem());
    // The null cipher writes the key unencrypted, so it loads without a password.
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    char* p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    std::string s(p, size_t(n));
    BIO_free(b);
    return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("TestPki: cannot write " + path);
}

std::string P12(EVP_PKEY* key, X509* cert, X509* ca, const std::string& pass, bool legacy) {
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, ca);
    // The first algorithm protects the key and the second the certificates; the zeros in the other
    // call select the library's defaults.
    PKCS12* p12 = legacy ? PKCS12_create(pass.c_str(), "empresa", key, cert, chain,
                                         NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC,
                                         PKCS12_DEFAULT_ITER, 1, 0)
                         : PKCS12_create(pass.c_str(), "empresa", key, cert, chain, 0, 0, 0, 0, 0);
    // Frees only the stack; `ca` still belongs to the caller.
    sk_X509_free(chain);
    Check(p12 != nullptr, legacy ? "legacy PKCS#12" : "PKCS#12");
    // PKCS12_create has no parameter for the MAC digest, so the legacy form gets its MAC computed
    // again with SHA-1, under the same password.
    if (legacy) PKCS12_set_mac(p12, pass.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha1());
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PKCS12 allocates the buffer itself, hence the OPENSSL_free below.
    const int n = i2d_PKCS12(p12, &der);
    std::string s(reinterpret_cast<char*>(der), size_t(n));
    OPENSSL_free(der);
    PKCS12_free(p12);
    return s;
}

}  // namespace

struct TestPki::Impl {
    EVP_PKEY* caKey = nullptr;
    X509* ca = nullptr;
    EVP_PKEY* companyKey = nullptr;  // one key for every company certificate
    // Incremented before use, so the first company certificate gets 101, clear of the 1 to 4 used
    // in the constructor.
    long serial = 100;
};

TestPki& TestPki::Instance() {
    // Built on the first call; the language makes concurrent first callers wait until it is
    // complete.
    static TestPki pki;
    return pki;
}

TestPki::TestPki() : impl_(new Impl) {
    // Loading any provider explicitly turns off the automatic loading of the default one, so both
    // are named. RC2-40 is found only in the legacy provider.
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantre-pki-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("TestPki: mkdtemp");
    folder_ = tmpl;
    // atexit takes a plain function, so the lambda cannot capture the path. This static copy is
    // constructed before the handler is registered and therefore outlives it, whereas `folder_` is
    // destroyed earlier.
    static std::string folderToRemove = folder_;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folderToRemove, ec);
    });

    impl_->caKey = NewKey();
    impl_->ca = MakeCert(impl_->caKey, "AC VANTRE TESTE", nullptr, nullptr, 1, 3650, true, nullptr);
    caPemFile_ = folder_ + "/ca.pem";
    WriteFile(caPemFile_, CertPem(impl_->ca));

    EVP_PKEY* serverKey = NewKey();
    X509* server = MakeCert(serverKey, "localhost", impl_->ca, impl_->caKey, 2, 365, false, "DNS:localhost,IP:127.0.0.1");
    serverCertFile_ = folder_ + "/server.pem";
    serverKeyFile_ = folder_ + "/server.key";
    WriteFile(serverCertFile_, CertPem(server));
    WriteFile(serverKeyFile_, KeyPem(serverKey));
    X509_free(server);

    EVP_PKEY* otherKey = NewKey();
    X509* other = MakeCert(otherKey, "AC DESCONHECIDA", nullptr, nullptr, 3, 3650, true, nullptr);
    otherCaPemFile_ = folder_ + "/other-ca.pem";
    WriteFile(otherCaPemFile_, CertPem(other));
    // Same key, name and addresses as the trusted server certificate, but a different issuer, so a
    // client that trusts only the first root should reject it for its authority and not for its
    // host name.
    X509* untrusted = MakeCert(serverKey, "localhost", other, otherKey, 4, 365, false, "DNS:localhost,IP:127.0.0.1");
    untrustedCertFile_ = folder_ + "/untrusted.pem";
    untrustedKeyFile_ = serverKeyFile_;
    WriteFile(untrustedCertFile_, CertPem(untrusted));
    X509_free(untrusted);
    // These are already on disk and can go; the first root and its key stay in Impl because Emite
    // signs with them.
    X509_free(other);
    EVP_PKEY_free(otherKey);
    EVP_PKEY_free(serverKey);

    impl_->companyKey = NewKey();
}

// The empty alternative name makes Emite leave that extension out.
TestPkcs12 TestPki::Empresa(const std::string& commonName, const std::string& senha, int dias) {
    return Emite(commonName, "", senha, dias);
}

// `cnpj` is inserted as given, with no punctuation removed, so the caller passes the bare
// characters.
TestPkcs12 TestPki::EmpresaIcpBrasil(const std::string& nome, const std::string& cnpj, const std::string& senha,
                                     int dias) {
    return Emite(nome, "otherName:2.16.76.1.3.3;OCTETSTRING:" + cnpj, senha, dias);
}

TestPkcs12 TestPki::Emite(const std::string& commonName, const std::string& san, const std::string& senha, int dias) {
    const long serial = ++impl_->serial;
    X509* cert = MakeCert(impl_->companyKey, commonName, impl_->ca, impl_->caKey, serial, dias, false,
                          san.empty() ? nullptr : san.c_str());
    TestPkcs12 out;
    out.Senha = senha;
    out.Aes = P12(impl_->companyKey, cert, impl_->ca, senha, false);
    out.Legacy = P12(impl_->companyKey, cert, impl_->ca, senha, true);
    out.CertPem = CertPem(cert);
    // The serial keeps file names distinct even when a common name repeats: the first is
    // empresa-101.pem, the next empresa-102.pem.
    out.CertPemFile = folder_ + "/empresa-" + std::to_string(serial) + ".pem";
    WriteFile(out.CertPemFile, out.CertPem);
    X509_free(cert);
    return out;
}

}  // namespace vantre::test
