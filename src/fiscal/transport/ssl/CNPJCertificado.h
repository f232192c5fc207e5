#pragma once
// Check digits of the CNPJ and the CPF that the certificate checks rely on (exactly 14 and 11
// digits; the numbers made of one repeated digit are refused).

#include <string_view>

namespace vantre {

bool CNPJValido(std::string_view digits);
bool CPFValido(std::string_view digits);

}  // namespace vantre
