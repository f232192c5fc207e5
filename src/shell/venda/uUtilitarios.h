#pragma once
// Small shared helpers of the sale screens: the walk-in customer (and, from base, copying a query
// into an in-memory table).

#include "base/DataSet.h"

namespace vantre {

// The id of the first customer (any company, lowest id first) whose name or second name,
// upper-cased, contains "CONSUMIDOR"; 0 when there is none.
int ClienteConsumidor();

}  // namespace vantre
