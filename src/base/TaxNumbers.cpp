#include "base/TaxNumbers.h"

#include <string>

#include "base/Modulo11.h"
#include "base/TextUtils.h"

namespace vantre {

bool ValidaCNPJ(std::string_view texto) {
    const std::string d = SomenteNumeros(texto);
    if (d.size() != 14) return false;
    // Weights 5,4,3,2,9..2 and 6,5,4,3,2,9..2: from the right, 2 to 9 and again.
    const int first = Modulo11Digit(std::string_view(d).substr(0, 12), 2, 9);
    const int second = Modulo11Digit(std::string_view(d).substr(0, 13), 2, 9);
    return d[12] - '0' == first && d[13] - '0' == second;
}

bool ValidaCPF(std::string_view texto) {
    const std::string d = SomenteNumeros(texto);
    if (d.size() != 11 || d == "00000000000") return false;
    // Weights 10 down to 2, then 11 down to 2.
    const int first = Modulo11Digit(std::string_view(d).substr(0, 9), 2, 10);
    const int second = Modulo11Digit(std::string_view(d).substr(0, 10), 2, 11);
    return d[9] - '0' == first && d[10] - '0' == second;
}

}  // namespace vantre
