#pragma once
// Ids of the finance screens' selections as the value of one integer[] parameter
// ("= any(cast(:ids as integer[]))"), "{3,5,8}" ("{}" for none).

#include <string>
#include <vector>

#include "base/TextUtils.h"

namespace vantre {

inline std::string IdsParametro(const std::vector<int>& ids) { return "{" + ArrayIntParaTexto(ids, ",") + "}"; }

}  // namespace vantre
