#pragma once
// How the finance screens run a write (one transaction) and tell the operator why it did not
// happen: a refusal of the write's own checks, rows changed at another workstation since the
// screen read them, or a database failure. In every case nothing was written.

#include <functional>
#include <string>

#include "base/Dialogs.h"
#include "base/Exception.h"

namespace vantre {

// A refusal whose message the operator reads as it stands.
VANTRE_EXCEPTION(ERecusaFinanceira, Exception);
// The rows changed at another workstation since the screen read them.
VANTRE_EXCEPTION(ERegistroAlterado, ERecusaFinanceira);

enum class TGravacao { Gravada, Recusada, Alterada, Falhou };

// Runs `grava`: a refusal shows its message (`icone`), a database failure its Portuguese text (error
// icon), each in a box titled `titulo`. An EAbort (already told) passes through.
TGravacao GravaFinanceiro(const std::function<void()>& grava, const std::string& titulo,
                          DialogIcon icone = DialogIcon::Information);

}  // namespace vantre
