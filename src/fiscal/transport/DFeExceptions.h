#pragma once
// The exceptions of the fiscal-document stack. Their texts are Portuguese and reach the operator.

// DOVAzIRaRezavodad, raised by the component, its settings, the SSL facade, the signer and the
// web services, is declared with the DF-e routines of the fiscal model (they raise it too). The
// program keeps every text as UTF-8, so its message is always the text as given.
#include "fiscal/model/DFeUtil.h"

namespace vantre {

// Raised by the document list.
VANTRE_EXCEPTION(EDAZaNFeException, DOVAzIRaRezavodad);

// A failure the component's log handler took over (it marked the line handled): the operation
// stops without a second message, and the operations that answer a Boolean return false.
VANTRE_EXCEPTION(EDFeErroTratado, EAbort);

// A raw-data resource the program does not hold.
VANTRE_EXCEPTION(EDAZaRecursoNaoEncontrado, Exception);

}  // namespace vantre
