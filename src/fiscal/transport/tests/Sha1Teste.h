#pragma once
// The SHA-1 of a text as upper-case hexadecimal, straight from OpenSSL: what the fiscal tests
// compare QR-code hashes with.

#include <openssl/sha.h>

#include <string>

#include "base/TextUtils.h"

namespace vantre::test {

inline std::string SHA1Hex(const std::string& texto) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), d);
    return TextoHexadecimal(std::string_view(reinterpret_cast<const char*>(d), sizeof d));
}

}  // namespace vantre::test
