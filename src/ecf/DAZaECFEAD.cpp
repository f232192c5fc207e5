#include "ecf/DAZaECFEAD.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "ecf/DAZaECFErros.h"

namespace vantre {

namespace {

// Where the signature line starts in a file's bytes: its last line, when that begins with "EAD";
// npos when the file has none.
size_t InicioDaLinhaEAD(const std::string& bytes) {
    size_t fim = bytes.size();
    if (fim > 0 && bytes[fim - 1] == '\n') --fim;
    if (fim > 0 && bytes[fim - 1] == '\r') --fim;
    if (fim == 0) return std::string::npos;
    const size_t quebra = bytes.rfind('\n', fim - 1);
    const size_t inicio = quebra == std::string::npos ? 0 : quebra + 1;
    return bytes.compare(inicio, 3, "EAD") == 0 ? inicio : std::string::npos;
}

std::string AntesDaLinhaEAD(const std::string& bytes) {
    const size_t inicio = InicioDaLinhaEAD(bytes);
    return inicio == std::string::npos ? bytes : bytes.substr(0, inicio);
}

// The key text is wiped once read.
struct ChaveLida {
    std::string pem;
    ~ChaveLida() {
        if (!pem.empty()) OPENSSL_cleanse(pem.data(), pem.size());
    }
};

// An encrypted key would make OpenSSL ask for its password on the terminal: none is given.
int SemSenha(char*, int, int, void*) { return 0; }

std::string ErroOpenSSL() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return {};
    char texto[256];
    ERR_error_string_n(e, texto, sizeof texto);
    return std::string(": ") + texto;
}

}  // namespace

std::string TDAZaEADInterno::CalcularEAD(const std::string& Dados) {
    ChaveLida chave;
    if (OnGetChavePrivada) OnGetChavePrivada(chave.pem);
    if (chave.pem.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EDAZaECFErro(
            "A chave privada da assinatura dos arquivos (EAD) não foi informada: atribua o evento OnPAFGetKeyRSA");
    ERR_clear_error();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(chave.pem.data(), int(chave.pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, SemSenha, nullptr) : nullptr, EVP_PKEY_free);
    if (!pkey || EVP_PKEY_get_base_id(pkey.get()) != EVP_PKEY_RSA) {
        ERR_clear_error();
        throw EDAZaECFErro("A chave privada da assinatura dos arquivos (EAD) não é uma chave RSA em formato PEM");
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t tamanho = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_md5(), nullptr, pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(Dados.data()),
                       Dados.size()) != 1)
        throw EDAZaECFErro("Não foi possível assinar o arquivo (EAD)" + ErroOpenSSL());
    std::string assinatura(tamanho, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(Dados.data()), Dados.size()) != 1)
        throw EDAZaECFErro("Não foi possível assinar o arquivo (EAD)" + ErroOpenSSL());
    assinatura.resize(tamanho);
    return TextoHexadecimal(assinatura);
}

std::string TDAZaEADInterno::CalcularEADArquivo(const std::string& NomeArquivo) {
    return CalcularEAD(AntesDaLinhaEAD(LerBytesArquivo(NomeArquivo)));
}

void TDAZaEADInterno::AssinarArquivoComEAD(const std::string& NomeArquivo, bool RemoveEADSeExistir) {
    std::string conteudo = LerBytesArquivo(NomeArquivo);
    if (RemoveEADSeExistir) conteudo = AntesDaLinhaEAD(conteudo);
    // The signature line is a line of its own: a last line without its break gets one, signed
    // with the rest.
    if (!conteudo.empty() && conteudo.back() != '\n') conteudo += "\r\n";
    const std::string linha = "EAD" + CalcularEAD(conteudo) + "\r\n";
    // Written beside it and put in its place, so a failure leaves the file as it was.
    WriteFileAtomically(NomeArquivo, conteudo + linha);
}

}  // namespace vantre
