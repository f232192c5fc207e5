#pragma once
// Users' passwords are kept as salted slow hashes: scrypt (OpenSSL), chosen over PBKDF2 because
// it is memory-hard, so guessing on graphics cards or dedicated chips costs memory as well as
// time. Text form (under 100 characters, fits varchar(255)), with its parameters, so stronger
// ones can be chosen later without breaking stored hashes:
//     $scrypt$ln=15,r=8,p=1$<salt, Base64>$<hash, Base64>
// (N = 2^ln = 32768, r = 8: 32 MiB and some tens of milliseconds per check).

#include <string>

namespace vantre {

std::string GeraHashSenha(const std::string& senha);
// Constant-time comparison; an empty, malformed or unsupported hash never verifies.
bool VerificaSenha(const std::string& senha, const std::string& hash);

}  // namespace vantre
