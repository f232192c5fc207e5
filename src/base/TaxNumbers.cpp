/*
 * Checks the two check digits of Brazilian CNPJ and CPF numbers. For a CNPJ the mask is stripped
 * first, then length, character set and check digits are tested in that order; for a CPF all but
 * the digits is dropped before the count.
 */
#include "base/TaxNumbers.h"

#include <algorithm>

#include "base/Modulo11.h"
#include "base/TextUtils.h"

namespace vantre {

namespace {
bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Letra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

std::string CNPJCPFSemMascara(std::string_view texto) {
    std::string r;
    for (char c : texto)
        if (Digito(c) || Letra(c)) r += c;
    return r;
}

bool CNPJConfere(std::string_view cnpj) {
    // Comes first because the indexes 12 and 13 below need all 14 characters.
    if (cnpj.size() != 14) return false;
    const std::string_view base = cnpj.substr(0, 12);
    if (!std::all_of(base.begin(), base.end(), [](char c) { return Digito(c) || (c >= 'A' && c <= 'Z'); }))
        return false;
    if (!Digito(cnpj[12]) || !Digito(cnpj[13])) return false;
    // Weights 5,4,3,2,9..2 and 6,5,4,3,2,9..2: from the right, 2 to 9 and again.
    return cnpj[12] - '0' == Modulo11DigitAlnum(base) && cnpj[13] - '0' == Modulo11DigitAlnum(cnpj.substr(0, 13));
}

bool ValidaCNPJ(std::string_view texto) { return CNPJConfere(CNPJCPFSemMascara(texto)); }

bool ValidaCPF(std::string_view texto) {
    const std::string d = SomenteNumeros(texto);
    if (d.size() != 11 || d == "00000000000") return false;
    // Weights 10 down to 2, then 11 down to 2.
    const int first = Modulo11Digit(std::string_view(d).substr(0, 9), 2, 10);
    // Covers the first check digit as typed, d[9]; if that one is wrong, the comparison with
    // `first` refuses the number anyway.
    const int second = Modulo11Digit(std::string_view(d).substr(0, 10), 2, 11);
    return d[9] - '0' == first && d[10] - '0' == second;
}

}  // namespace vantre
