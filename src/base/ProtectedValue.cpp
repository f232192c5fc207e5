/*
 * Encrypts short secrets for storage as text and decrypts them again, using AES-256-GCM. A stored
 * value is a marker followed by the Base64 of nonce, ciphertext and tag; the marker tells
 * protected values from plain ones, which pass through decryption unchanged. The overloads without
 * a key take the business key from the installation settings. The random and Base64 helpers also
 * serve callers outside these functions.
 */
#include "base/ProtectedValue.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "base/Installation.h"

namespace vantre {
namespace {

// Sizes in bytes. The packed form is nonce, ciphertext, tag, and both directions compute their
// offsets from these constants.
constexpr size_t kNonce = 12, kTag = 16, kKey = 32;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

void CheckKey(std::string_view key) {
    if (key.size() != kKey) throw EValorProtegido("A chave do negócio deve ter 32 bytes.");
}

// One message for bad Base64, a short value, a wrong key and altered data: GCM's tag check cannot
// tell the last two apart.
[[noreturn]] void Undecipherable() {
    throw EValorProtegido(
        "Não foi possível decifrar um valor protegido: a chave do negócio (CONF/INSTALACAO.INI) desta estação "
        "não é a da instalação ou o valor está danificado. Copie o arquivo CONF/INSTALACAO.INI da primeira "
        "estação ou informe o valor novamente.");
}

}  // namespace

std::string RandomBytes(size_t n) {
    std::string out(n, '\0');
    if (n && RAND_bytes(U(out), int(n)) != 1) throw Exception("O gerador de números aleatórios falhou.");
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    // Four characters for every three bytes, rounded up: 28 bytes take 40. EVP_EncodeBlock also
    // writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(U(out), U(bytes), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

// Strict: no blanks or line breaks, and a length that is a multiple of four. On failure `bytes` is
// left empty; an empty text decodes to empty bytes.
bool DecodeBase64(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                           c == '/';
        // "=" is accepted in the last two places only, and nothing but another "=" may follow it.
        if (c == '=' && i + 2 >= text.size()) {
            ++pad;
        } else if (!alpha || pad) {
            return false;
        }
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(U(out), U(text), int(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes: "TQ==" returns 3, less 2 of padding
    // leaves the 1 real byte.
    out.resize(size_t(n) - pad);
    bytes = std::move(out);
    return true;
}

bool EhValorProtegido(std::string_view stored) { return stored.substr(0, MarcadorValorProtegido.size()) == MarcadorValorProtegido; }

std::string ProtegeValor(const std::string& plain, std::string_view key) {
    CheckKey(key);
    // A value already marked is returned as it is, so protecting twice does not encrypt twice. A
    // plain text that happens to begin with the marker is therefore not encrypted either.
    if (plain.empty() || EhValorProtegido(plain)) return plain;
    // GCM requires a nonce not used before with the same key, so each call draws a new one and
    // equal values encrypt differently. It is stored in front because decryption needs it. A
    // 5-byte value packs into 12 + 5 + 16 = 33 bytes, 44 characters in Base64.
    std::string packed = RandomBytes(kNonce);
    packed.resize(kNonce + plain.size() + kTag);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonce), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, U(key), U(packed)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), U(packed) + kNonce, &len, U(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), U(packed) + kNonce + len, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTag), U(packed) + kNonce + plain.size()) != 1)
        throw EValorProtegido("Não foi possível proteger o valor (falha da biblioteca de criptografia).");
    return std::string(MarcadorValorProtegido) + EncodeBase64(packed);
}

std::string DesprotegeValor(const std::string& stored, std::string_view key) {
    // Values stored before protection, and empty ones, come back unchanged without the key being
    // checked.
    if (!EhValorProtegido(stored)) return stored;
    CheckKey(key);
    std::string packed;
    if (!DecodeBase64(std::string_view(stored).substr(MarcadorValorProtegido.size()), packed) ||
        packed.size() < kNonce + kTag)
        Undecipherable();
    // The size check above keeps this subtraction from wrapping around.
    const size_t n = packed.size() - kNonce - kTag;
    std::string plain(n, '\0');
    std::string tag = packed.substr(kNonce + n);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    // The tag must be set before the final call, which verifies it. Until then `plain` holds
    // unverified bytes, so it is returned only after every step succeeds.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonce), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, U(key), U(packed)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), U(plain), &len, U(packed) + kNonce, int(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTag), U(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), U(plain) + len, &fin) != 1)
        Undecipherable();
    return plain;
}

std::string ProtegeValor(const std::string& plain) {
    // Tested here as well, ahead of the key: a value that needs no encryption must not depend on
    // the installation file, whose loading can throw.
    if (plain.empty() || EhValorProtegido(plain)) return plain;
    return ProtegeValor(plain, Installation::ChaveNegocio());
}

std::string DesprotegeValor(const std::string& stored) {
    // Likewise, plain values stay readable at a workstation without its installation file.
    if (!EhValorProtegido(stored)) return stored;
    return DesprotegeValor(stored, Installation::ChaveNegocio());
}

// The mask has a fixed length, so it does not show how long the secret is.
std::string MascaraSegredo(std::string_view secret) { return secret.empty() ? "" : "********"; }

}  // namespace vantre
