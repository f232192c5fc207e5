#pragma once
// Optional link ids of the movement writers: an id that is 0 or below goes in as NULL.

#include "base/Variant.h"

namespace vantre {

inline Variant IdOuNulo(int id) { return id > 0 ? Variant(id) : Variant(Null); }

}  // namespace vantre
