/*
 * Checks a CNPJ or CPF by length, digits and both modulo 11 check digits.
 */
#include "fiscal/transport/ssl/CNPJCertificado.h"

#include <algorithm>
#include <string>

#include "base/Modulo11.h"

namespace vantre {

namespace {

bool SoDigitos(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers such as 11111111111 satisfy the CPF's check digits, hence this separate test. An empty
// text never reaches s[0].
bool Repetido(std::string_view s) { return std::all_of(s.begin(), s.end(), [&](char c) { return c == s[0]; }); }

}  // namespace

bool CNPJValido(std::string_view d) {
    if (d.size() != 14 || !SoDigitos(d) || Repetido(d)) return false;
    // 11222333000181: the first 12 digits give 8, those plus 8 give 1.
    return Modulo11Digit(d.substr(0, 12), 2, 9) == d[12] - '0' && Modulo11Digit(d.substr(0, 13), 2, 9) == d[13] - '0';
}

bool CPFValido(std::string_view d) {
    if (d.size() != 11 || !SoDigitos(d) || Repetido(d)) return false;
    return Modulo11Digit(d.substr(0, 9), 2, 11) == d[9] - '0' && Modulo11Digit(d.substr(0, 10), 2, 11) == d[10] - '0';
}

}  // namespace vantre
