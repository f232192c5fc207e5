#pragma once
// Protected values: secrets the program stores (certificate and proxy passwords, CSC, SAT codes,
// SMTP and platform credentials) encrypted with the business key of CONF/INSTALACAO.INI, so every
// workstation of the business reads them and a copied file or a database dump does not.
//
// Stored form: "ENC:v1:" + Base64(nonce[12] | ciphertext | tag[16]), AES-256-GCM, a fresh random
// nonce per value. A value without the marker is an older plain value and is read unchanged.

#include <string>
#include <string_view>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EValorProtegido, Exception);

inline constexpr std::string_view MarcadorValorProtegido = "ENC:v1:";

bool EhValorProtegido(std::string_view stored);
// Encrypts with the installation's business key (EInstalacao when the file is missing). An empty
// value stays empty; a value already protected is returned as it is.
std::string ProtegeValor(const std::string& plain);
// The plain value of a stored one. Raises EValorProtegido (never returns the stored text) when a
// protected value does not decrypt: wrong business key or damaged value.
std::string DesprotegeValor(const std::string& stored);
// The same with the 32-byte key given (vantre-setup, tests).
std::string ProtegeValor(const std::string& plain, std::string_view key);
std::string DesprotegeValor(const std::string& stored, std::string_view key);

// What a log line shows in place of a secret: nothing for an empty value, else a fixed mask.
std::string MascaraSegredo(std::string_view secret);

// The crypto primitives these files share.
std::string RandomBytes(size_t n);  // OpenSSL's generator; Exception when it fails
std::string EncodeBase64(std::string_view bytes);
bool DecodeBase64(std::string_view text, std::string& bytes);  // false when not Base64

}  // namespace vantre
