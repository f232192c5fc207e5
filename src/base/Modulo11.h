#pragma once
// The one modulo-11 core behind every check digit of the system (CNPJ, CPF, access keys, IE,
// bank numbers ...). Named entry points elsewhere keep their own rules on top of it.

#include <initializer_list>
#include <string_view>

namespace vantre {

// Weighted sum of the decimal digits of `digits` (other characters are skipped), weights taken
// from the rightmost digit: firstWeight, firstWeight+1, ..., lastWeight, then firstWeight again.
int Modulo11Sum(std::string_view digits, int firstWeight = 2, int lastWeight = 9);

// Weighted sum for the irregular weight lists: `weightsFromLeft` apply to the decimal digits of
// `digits` from the leftmost one on (other characters are skipped; extra digits weigh 0).
int Modulo11Sum(std::string_view digits, std::initializer_list<int> weightsFromLeft);

// The usual check digit: 11 - (sum mod 11), where 10 and 11 give 0.
int Modulo11Digit(std::string_view digits, int firstWeight = 2, int lastWeight = 9);

// The same over the characters of the alphanumeric CNPJ and of the access keys that carry it:
// each character 0-9 or A-Z (upper case) counts as its code minus 48, so 0-9 as themselves and
// A as 17 ... Z as 42; every other character is skipped.
int Modulo11SumAlnum(std::string_view chars, int firstWeight = 2, int lastWeight = 9);
int Modulo11DigitAlnum(std::string_view chars, int firstWeight = 2, int lastWeight = 9);

}  // namespace vantre
