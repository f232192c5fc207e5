#pragma once
// Date helpers on the workstation's clock (Clock).

#include <string>

#include "base/DateTime.h"

namespace vantre {

// The date as "yyyy-mm-dd"; an empty text when it cannot be formatted.
std::string FormataDataSQL(TDateTime data);
// Today's date with the current time of day.
TDateTime DataHoraAtual();
// The given date with the current time of day.
TDateTime DataComHoraAtual(TDateTime data);

}  // namespace vantre
