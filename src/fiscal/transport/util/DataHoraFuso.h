#pragma once
// The current date-time in the time zone the fiscal-document settings name.

#include "base/DateTime.h"

namespace vantre {

class TConfiguracoes;

// Now; in system mode unchanged, otherwise taken as the computer's local time, brought to UTC by
// the computer's zone and from UTC to the configured zone (the state's, or the fixed text).
TDateTime DataHoraFusoConfigurado(TConfiguracoes& configuracoes);

}  // namespace vantre
