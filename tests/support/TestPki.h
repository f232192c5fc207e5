#pragma once
// Test certificates made at test time: a certificate authority, a server certificate for
// 127.0.0.1/localhost, and company certificates ("CN=NAME:CNPJ", or the CNPJ in the alternative
// name) as PKCS#12 files in the current AES form and in the legacy RC2/3DES form of older A1
// files. RSA-2048 keys are made once per process; the PEM files lie in a temporary folder removed
// at exit.

#include <string>

namespace vantre::test {

struct TestPkcs12 {
    std::string Aes;     // PKCS#12 bytes, AES-256 with PBKDF2
    std::string Legacy;  // PKCS#12 bytes, RC2-40 certificate bag and 3DES key bag
    std::string Senha;
    std::string CertPem;  // the company certificate alone
    std::string CertPemFile;
};

class TestPki {
public:
    // The one set of the process.
    static TestPki& Instance();

    const std::string& CaPemFile() const { return caPemFile_; }
    const std::string& ServerCertPemFile() const { return serverCertFile_; }
    const std::string& ServerKeyPemFile() const { return serverKeyFile_; }
    // A second authority that signed nothing our client trusts (an untrusted server).
    const std::string& OtherCaPemFile() const { return otherCaPemFile_; }
    const std::string& UntrustedServerCertPemFile() const { return untrustedCertFile_; }
    const std::string& UntrustedServerKeyPemFile() const { return untrustedKeyFile_; }

    // A company certificate issued by the test CA, valid from yesterday for `dias` days.
    TestPkcs12 Empresa(const std::string& commonName, const std::string& senha, int dias = 365);
    // An e-CNPJ as the ICP-Brasil authorities issue it: the company's name alone in the common
    // name, its CNPJ in the subject alternative name (otherName 2.16.76.1.3.3, an OCTET STRING of
    // its 14 characters).
    TestPkcs12 EmpresaIcpBrasil(const std::string& nome, const std::string& cnpj, const std::string& senha,
                                int dias = 365);

    const std::string& Folder() const { return folder_; }

private:
    TestPki();
    TestPkcs12 Emite(const std::string& commonName, const std::string& san, const std::string& senha, int dias);
    std::string folder_;
    std::string caPemFile_, serverCertFile_, serverKeyFile_;
    std::string otherCaPemFile_, untrustedCertFile_, untrustedKeyFile_;
    struct Impl;
    Impl* impl_;
};

}  // namespace vantre::test
