#pragma once
// The workstation keys that hold passwords, keys and codes of the business: the certificate and
// proxy passwords, the NFC-e CSC token, the SAT activation code and the SAT network passwords.
// The settings files hold their values protected (ProtectedValue.h); readers get them plain.

#include <array>
#include <string_view>

namespace vantre {

inline constexpr std::array<std::string_view, 7> ChavesSecretas = {
    "EDNFCESENHACERTIFICADO", "EDNFCEPROXYSENHA", "EDNFCETOKEN",          "EDSATCODATIVACAO",
    "EDSATREDECODIGO",        "EDSATREDESENHA",   "EDTSATREDEPROXYSENHA",
};

// True for a secret key in any letter case.
bool EhChaveSecreta(std::string_view chave);

}  // namespace vantre
