/*
 * Turns a password into a self-describing scrypt text and checks a password against such a text.
 * Checking reads the cost parameters and salt back from the stored text, runs the same derivation
 * and compares the results. Malformed text gives false, while a failure during generation throws.
 */
#include "base/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <cstdint>

#include "base/Exception.h"
#include "base/ProtectedValue.h"

namespace vantre {
namespace {

constexpr int kLogN = 15, kR = 8, kP = 1;
constexpr size_t kSalt = 16, kHash = 32;
constexpr uint64_t kMaxMemory = 256ull * 1024 * 1024;  // refuses parameters that would exhaust memory

// scrypt needs about 128 * N * r bytes: ln=15 and r=8 take 32 MiB. With ln=20 and r=8 it would be
// 1 GiB, within the parser's ranges but above kMaxMemory, so the call fails and this gives false.
bool Scrypt(const std::string& senha, const std::string& salt, int logN, int r, int p, size_t len, std::string& out) {
    out.assign(len, '\0');
    const uint64_t n = uint64_t(1) << logN;
    return EVP_PBE_scrypt(senha.data(), senha.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                          salt.size(), n, uint64_t(r), uint64_t(p), kMaxMemory,
                          reinterpret_cast<unsigned char*>(out.data()), len) == 1;
}

// The whole piece must be consumed, so "15x" and an empty piece are refused.
bool ParseInt(std::string_view s, int lo, int hi, int& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= lo && v <= hi;
}

}  // namespace

std::string GeraHashSenha(const std::string& senha) {
    // A new salt on each call makes equal passwords give different texts, so two hashes cannot be
    // compared as strings.
    const std::string salt = RandomBytes(kSalt);
    std::string hash;
    if (!Scrypt(senha, salt, kLogN, kR, kP, kHash, hash))
        throw Exception("Não foi possível gerar o hash da senha (falha da biblioteca de criptografia).");
    return "$scrypt$ln=" + std::to_string(kLogN) + ",r=" + std::to_string(kR) + ",p=" + std::to_string(kP) + "$" +
           EncodeBase64(salt) + "$" + EncodeBase64(hash);
}

bool VerificaSenha(const std::string& senha, const std::string& hash) {
    constexpr std::string_view prefix = "$scrypt$ln=";
    std::string_view h = hash;
    if (h.substr(0, prefix.size()) != prefix) return false;
    h.remove_prefix(prefix.size());
    const size_t c1 = h.find(",r="), c2 = h.find(",p="), d1 = h.find('$');
    // The markers must stand in this order, or the lengths computed below by subtraction would
    // wrap around.
    if (c1 == h.npos || c2 == h.npos || d1 == h.npos || !(c1 < c2 && c2 < d1)) return false;
    const size_t d2 = h.find('$', d1 + 1);
    if (d2 == h.npos || h.find('$', d2 + 1) != h.npos) return false;
    int logN, r, p;
    if (!ParseInt(h.substr(0, c1), 10, 20, logN) || !ParseInt(h.substr(c1 + 3, c2 - c1 - 3), 1, 32, r) ||
        !ParseInt(h.substr(c2 + 3, d1 - c2 - 3), 1, 16, p))
        return false;
    std::string salt, expected, actual;
    // The minimum sizes matter: an empty expected hash would compare equal to any password's.
    if (!DecodeBase64(h.substr(d1 + 1, d2 - d1 - 1), salt) || !DecodeBase64(h.substr(d2 + 1), expected) ||
        salt.size() < 8 || expected.size() < 16 || expected.size() > 64)
        return false;
    // The output takes the stored hash's length, so both buffers of the comparison have the same
    // size.
    if (!Scrypt(senha, salt, logN, r, p, expected.size(), actual)) return false;
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

}  // namespace vantre
