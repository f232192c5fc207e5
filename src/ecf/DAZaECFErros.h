#pragma once
// The fiscal printer's errors: one family under EDAZaECFErro, each child telling the caller why
// the printer did not do what was asked.

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EDAZaECFErro, Exception);                // a bad argument or setting, a wrong owner ...
VANTRE_EXCEPTION(EDAZaECFCMDInvalido, EDAZaECFErro);      // the operation is not available on this printer
VANTRE_EXCEPTION(EDAZaECFSemResposta, EDAZaECFErro);      // the printer does not answer, or answers an error
VANTRE_EXCEPTION(EDAZaECFSemPapel, EDAZaECFErro);         // end of paper
VANTRE_EXCEPTION(EDAZaECFTimeOut, EDAZaECFErro);          // no complete reply in time
VANTRE_EXCEPTION(EDAZaECFNaoInicializado, EDAZaECFErro);  // the driver or its port is not active
VANTRE_EXCEPTION(EDAZaECFOcupado, EDAZaECFErro);          // a command is still waiting for its reply

}  // namespace vantre
