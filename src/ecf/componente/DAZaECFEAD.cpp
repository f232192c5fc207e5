/*
 * Signs text files with an RSA key and prepares key texts for that use. Signing a file reads its
 * bytes, drops an old signature line when asked, has the remaining bytes signed with a key
 * requested through the callback, and writes the file back with the new line at its end.
 * Recalculating a file's signature cuts the same line off first, so both paths sign the same
 * bytes. The other functions load a key from disk, say why a key is unusable, or split it into
 * hexadecimal numbers. Key texts pass through one wiping function, on failure paths too.
 */
#include "ecf/componente/DAZaECFEAD.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/core_names.h>
#include <openssl/bn.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "ecf/DAZaECFErros.h"

namespace vantre {

namespace {

// Where the signature line starts in a file's bytes: its last line, when that begins with "EAD";
// npos when the file has none.
size_t InicioDaLinhaEAD(const std::string& bytes) {
    // One closing line break, LF or CRLF, is left out of the search, otherwise the last line would
    // seem empty. With "abc\r\nEAD12\r\n" the search ends after "EAD12", finds the LF at 4 and
    // returns 5. Only one break is skipped, so a blank line after the signature hides it.
    size_t fim = bytes.size();
    if (fim > 0 && bytes[fim - 1] == '\n') --fim;
    if (fim > 0 && bytes[fim - 1] == '\r') --fim;
    if (fim == 0) return std::string::npos;
    const size_t quebra = bytes.rfind('\n', fim - 1);
    const size_t inicio = quebra == std::string::npos ? 0 : quebra + 1;
    return bytes.compare(inicio, 3, "EAD") == 0 ? inicio : std::string::npos;
}

// The break that ends the line before the signature is kept, as it is part of the signed bytes.
std::string AntesDaLinhaEAD(const std::string& bytes) {
    const size_t inicio = InicioDaLinhaEAD(bytes);
    return inicio == std::string::npos ? bytes : bytes.substr(0, inicio);
}

// The key text is wiped once read.
struct ChaveLida {
    std::string pem;
    // Runs on each way out of the scope, exceptions included.
    ~ChaveLida() { ApagaChave(pem); }
};

// An encrypted key would make OpenSSL ask for its password on the terminal: none is given.
int SemSenha(char*, int, int, void*) { return 0; }

using ChaveRSA = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The RSA private key of the PEM text; null when it is none (OpenSSL's errors cleared).
ChaveRSA LeChaveRSA(const std::string& pem) {
    ERR_clear_error();
    // The BIO reads the caller's bytes in place, without copying them, so `pem` must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    ChaveRSA pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, SemSenha, nullptr) : nullptr, EVP_PKEY_free);
    // A failed parse must not leave errors queued: ErroOpenSSL takes the oldest one and would
    // report it for a later signature.
    ERR_clear_error();
    // PEM can also hold other private keys, such as elliptic-curve ones; they are treated as no
    // key.
    if (pkey && EVP_PKEY_get_base_id(pkey.get()) != EVP_PKEY_RSA) pkey.reset();
    return pkey;
}

std::string ErroOpenSSL() {
    // Takes the oldest queued error and discards the rest. The result starts with ": " so that it
    // can be appended to a message, and is empty when nothing is queued.
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return {};
    char texto[256];
    ERR_error_string_n(e, texto, sizeof texto);
    return std::string(": ") + texto;
}

}  // namespace

void ApagaChave(std::string& chave) {
    // OPENSSL_cleanse is not optimised away as a plain memset before a discard may be. It covers
    // the current size only, so a text must not be shortened before it is wiped.
    if (!chave.empty()) OPENSSL_cleanse(chave.data(), chave.size());
    chave.clear();
}

void LeArquivoChavePrivada(const std::string& arquivo, std::string& chave) {
    ApagaChave(chave);
    // Always throws, so nothing after a call to it runs, and the caller never receives part of a
    // key.
    auto falha = [&](const std::string& motivo) {
        ApagaChave(chave);
        throw EDAZaECFErro("Não foi possível ler o arquivo da chave privada \"" + arquivo + "\": " + motivo);
    };
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) falha(std::strerror(errno));
    // Closes the descriptor on the normal return and when `falha` throws.
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) falha(std::strerror(errno));
    // Opening a directory for reading succeeds, so the type has to be checked here.
    if (!S_ISREG(st.st_mode)) falha("não é um arquivo");
    // A PEM key is a few kilobytes: anything far larger is not one.
    if (st.st_size > 64 * 1024) falha("o arquivo é grande demais para uma chave");
    if (st.st_size == 0) falha("o arquivo está vazio");
    // Sized once, so the text is never moved (no copy of the key left behind in freed memory).
    chave.assign(size_t(st.st_size), '\0');
    size_t lidos = 0;
    // A read may return fewer bytes than asked or be interrupted by a signal, hence the loop. Zero
    // bytes before the expected size means the file shrank after fstat.
    while (lidos < chave.size()) {
        const ssize_t n = ::read(fd, chave.data() + lidos, chave.size() - lidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) falha(std::strerror(errno));
        if (n == 0) break;
        lidos += size_t(n);
    }
    if (lidos < chave.size()) {
        // Wiped before the resize, because ApagaChave would no longer reach bytes past the new
        // end.
        OPENSSL_cleanse(chave.data() + lidos, chave.size() - lidos);
        chave.resize(lidos);
    }
    if (chave.find_first_not_of(" \t\r\n") == std::string::npos) falha("o arquivo está vazio");
}

std::string ProblemaChavePrivada(const std::string& pem) {
    if (pem.find_first_not_of(" \t\r\n") == std::string::npos) return "a chave está vazia";
    if (!LeChaveRSA(pem)) return "o arquivo não contém uma chave privada RSA em formato PEM (sem senha)";
    return {};
}

void ChavesHexadecimaisRSA(const std::string& pem, size_t digitos, std::string& modulo, std::string& expoente) {
    ApagaChave(modulo);
    ApagaChave(expoente);
    const ChaveRSA pkey = LeChaveRSA(pem);
    if (!pkey) throw EDAZaECFErro("A chave privada da assinatura dos arquivos (EAD) não é uma chave RSA em formato PEM");
    // BN_clear_free accepts null, so this also holds when only the first number was obtained.
    struct Numero {
        BIGNUM* bn = nullptr;
        ~Numero() { BN_clear_free(bn); }
    } n, d;
    if (EVP_PKEY_get_bn_param(pkey.get(), OSSL_PKEY_PARAM_RSA_N, &n.bn) != 1 ||
        EVP_PKEY_get_bn_param(pkey.get(), OSSL_PKEY_PARAM_RSA_D, &d.bn) != 1) {
        ERR_clear_error();
        throw EDAZaECFErro("Não foi possível ler os números da chave privada da assinatura dos arquivos (EAD)");
    }
    // Writes one number right-aligned over a field of zeros; false when it is too long. With 256
    // digits, a 128-byte modulus fills the field, a 127-byte exponent starts at position 2 after
    // "00", and a 256-byte modulus needs 512 digits and is refused.
    auto hexadecimal = [digitos](const BIGNUM* bn, std::string& destino) {
        const int bytes = BN_num_bytes(bn);
        if (size_t(bytes) * 2 > digitos) return false;
        std::string binario(size_t(bytes), '\0');
        BN_bn2bin(bn, reinterpret_cast<unsigned char*>(binario.data()));
        destino.assign(digitos, '0');
        static const char kHex[] = "0123456789ABCDEF";
        size_t p = digitos - binario.size() * 2;
        for (unsigned char c : binario) {
            destino[p++] = kHex[c >> 4];
            destino[p++] = kHex[c & 15];
        }
        // These bytes may be the private exponent, so the binary copy is wiped as well.
        ApagaChave(binario);
        return true;
    };
    if (!hexadecimal(n.bn, modulo) || !hexadecimal(d.bn, expoente)) {
        const int bits = BN_num_bits(n.bn);
        // The modulus may already be written when the exponent turns out not to fit, so both are
        // emptied.
        ApagaChave(modulo);
        ApagaChave(expoente);
        throw EDAZaECFErro("A chave privada da assinatura dos arquivos (EAD) tem " + std::to_string(bits) +
                           " bits; a biblioteca do fabricante pede uma chave RSA de " + std::to_string(digitos * 4) +
                           " bits");
    }
}

std::string TDAZaEADInterno::CalcularEAD(const std::string& Dados) {
    ChaveLida chave;
    if (OnGetChavePrivada) OnGetChavePrivada(chave.pem);
    if (chave.pem.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EDAZaECFErro(
            "A chave privada da assinatura dos arquivos (EAD) não foi informada: atribua o evento OnPAFGetKeyRSA");
    const ChaveRSA pkey = LeChaveRSA(chave.pem);
    if (!pkey) throw EDAZaECFErro("A chave privada da assinatura dos arquivos (EAD) não é uma chave RSA em formato PEM");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t tamanho = 0;
    // The first EVP_DigestSign call, with no output buffer, only gives the largest signature size;
    // the second one signs.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_md5(), nullptr, pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(Dados.data()),
                       Dados.size()) != 1)
        throw EDAZaECFErro("Não foi possível assinar o arquivo (EAD)" + ErroOpenSSL());
    std::string assinatura(tamanho, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(Dados.data()), Dados.size()) != 1)
        throw EDAZaECFErro("Não foi possível assinar o arquivo (EAD)" + ErroOpenSSL());
    // The second call sets the real length, which may be below the size announced.
    assinatura.resize(tamanho);
    return TextoHexadecimal(assinatura);
}

std::string TDAZaEADInterno::CalcularEADArquivo(const std::string& NomeArquivo) {
    // PKCS #1 v1.5 has no random part, so for a file signed by AssinarArquivoComEAD the same key
    // gives the same text as its last line.
    return CalcularEAD(AntesDaLinhaEAD(LerBytesArquivo(NomeArquivo)));
}

void TDAZaEADInterno::AssinarArquivoComEAD(const std::string& NomeArquivo, bool RemoveEADSeExistir) {
    std::string conteudo = LerBytesArquivo(NomeArquivo);
    // Without the removal, an existing signature line counts as content: it is signed with the
    // rest and a second one follows it.
    if (RemoveEADSeExistir) conteudo = AntesDaLinhaEAD(conteudo);
    // The signature line is a line of its own: a last line without its break gets one, signed
    // with the rest.
    if (!conteudo.empty() && conteudo.back() != '\n') conteudo += "\r\n";
    const std::string linha = "EAD" + CalcularEAD(conteudo) + "\r\n";
    // Written beside it and put in its place, so a failure leaves the file as it was.
    WriteFileAtomically(NomeArquivo, conteudo + linha);
}

}  // namespace vantre
