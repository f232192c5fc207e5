#pragma once
// The Brazilian tax numbers: CNPJ (companies) and CPF (people). Any formatting is allowed; only
// the digits count.

#include <string_view>

namespace vantre {

// Exactly 14 digits whose two check digits follow the CNPJ modulo-11 rule.
bool ValidaCNPJ(std::string_view texto);
// Exactly 11 digits whose two check digits follow the CPF modulo-11 rule; eleven zeros never.
bool ValidaCPF(std::string_view texto);

}  // namespace vantre
