/*
 * Sorts the DAV list by day of issue and then by number, comparing numbers of digits as texts, so
 * that no length can overflow an integer.
 */
#include "ecf/componente/DAZaECFPafDados.h"

#include <algorithm>
#include <string_view>

#include "base/TextUtils.h"

namespace vantre {

namespace {

bool SoDigitosDAV(std::string_view s) { return !s.empty() && SomenteNumeros(s).size() == s.size(); }

// Numbers of digits only by their value (leading zeros aside), any other pair as texts.
bool NumeroDAVMenor(const std::string& a, const std::string& b) {
    if (SoDigitosDAV(a) && SoDigitosDAV(b)) {
        // For "000" the search finds nothing and min() gives the size, so the view is empty
        // instead of substr throwing.
        const std::string_view x = std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
        const std::string_view y = std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
        // "0010" becomes "10", longer than "9" and therefore greater.
        if (x.size() != y.size()) return x.size() < y.size();
        return x < y;
    }
    return a < b;
}

}  // namespace

void TDAZaECFDAVs::Ordenar() {
    Ordena([](const TDAZaECFDAV& a, const TDAZaECFDAV& b) {
        const double da = DateOf(a.DtEmissao).Value, db = DateOf(b.DtEmissao).Value;
        if (da != db) return da < db;
        return NumeroDAVMenor(a.Numero, b.Numero);
    });
}

}  // namespace vantre
