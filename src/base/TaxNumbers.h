#pragma once
// The Brazilian tax numbers: CNPJ (companies) and CPF (people), as typed (with or without their
// masks). A CNPJ is 12 characters 0-9 or A-Z and two check digits: the numeric one of old and the
// alphanumeric one given to new companies since July 2026 (12ABC34501DE35); a CPF is 11 digits.

#include <string>
#include <string_view>

namespace vantre {

// The letters and digits of a CNPJ or CPF as typed, in order, every other sign (".", "/", "-",
// blanks ...) left out: "12.ABC.345/01DE-35" gives "12ABC34501DE35". Letters keep their case.
std::string CNPJCPFSemMascara(std::string_view texto);

// `cnpj` is exactly 14 characters, the first 12 of 0-9 and A-Z (upper case), the last two the
// digits of the modulo-11 rule over the character values (Modulo11DigitAlnum). No mask allowed.
bool CNPJConfere(std::string_view cnpj);

// A CNPJ, numeric or alphanumeric, with or without its mask (CNPJCPFSemMascara, then CNPJConfere);
// a lower-case letter makes it invalid.
bool ValidaCNPJ(std::string_view texto);
// Exactly 11 digits whose two check digits follow the CPF modulo-11 rule; eleven zeros never.
// Any formatting is allowed; only the digits count.
bool ValidaCPF(std::string_view texto);

}  // namespace vantre
