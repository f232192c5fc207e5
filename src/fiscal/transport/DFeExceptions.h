#pragma once
// The exceptions of the fiscal-document stack. Their texts are Portuguese and reach the operator.

#include <string>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EDAZaException, Exception);

// Raised by the component, its settings, the SSL facade, the signer and the web services.
class DOVAzIRaRezavodad : public EDAZaException {
public:
    using EDAZaException::EDAZaException;
    std::string ClassName() const override { return "DOVAzIRaRezavodad"; }
    // The text kept exactly as given (the program keeps every text as UTF-8, so both
    // constructors of the family give the same message).
    static DOVAzIRaRezavodad CreateDef(std::string msg) { return DOVAzIRaRezavodad(std::move(msg)); }
};

// Raised by the document list.
VANTRE_EXCEPTION(EDAZaNFeException, DOVAzIRaRezavodad);

}  // namespace vantre
