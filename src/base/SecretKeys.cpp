/*
 * Linear scan of the fixed list ChavesSecretas, stopping at the first match.
 */
#include "base/SecretKeys.h"

#include "base/Text.h"

namespace vantre {

bool EhChaveSecreta(std::string_view chave) {
    for (std::string_view k : ChavesSecretas)
        if (SameText(k, chave)) return true;
    return false;
}

}  // namespace vantre
