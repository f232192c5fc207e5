#pragma once
// GTIN (GS1) checks: the check digit of GTIN-8, -12, -13 and -14, and the GS1 prefix.

#include <string_view>

namespace vantre {

bool ValidarGTIN(std::string_view gtin);         // 8, 12, 13 or 14 digits with the right check digit
bool ValidarPrefixoGTIN(std::string_view gtin);  // the GS1 prefix is one assigned to a member organisation

}  // namespace vantre
