#pragma once
// The one state-to-time-zone service of the fiscal layer: the offset from UTC of a federative
// unit's legal time. Brazil has had no daylight saving time since 2019, so every state keeps one
// fixed offset; the moment is taken so that a future change of rule has a place to go.
// The process time zone (TZ) is never touched.

#include <string>

#include "base/DateTime.h"
#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EFusoHorarioErro, Exception);

// Minutes east of UTC of the state's legal time at `quando` (-180 for SP, -240 for AM, MT, MS,
// RO and RR, -300 for AC). The abbreviation is taken in any letter case; an unknown one raises
// EFusoHorarioErro.
int DeslocamentoMinutosUF(const std::string& uf, TDateTime quando);

// The same offset as the XML writes it: "-03:00", "-04:00", "-05:00".
std::string TextoDeslocamentoUF(const std::string& uf, TDateTime quando);

// An offset in minutes as "+hh:mm" / "-hh:mm".
std::string TextoDeslocamento(int minutos);

}  // namespace vantre
