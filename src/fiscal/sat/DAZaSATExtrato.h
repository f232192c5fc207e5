#pragma once
// What the SAT component asks of its linked receipt component (Extrato): the printed forms of
// its CF-e and cancellation. The CF-e receipts implement it; fiscal/sat knows nothing else of
// them. The link goes both ways: the receipt knows its SAT component, and the component forgets
// the receipt when it goes.

#include "base/Vinculo.h"

namespace vantre {

class TDAZaSAT;

class TDAZaSATExtrato : public TDAZaVinculavel {
public:
    // Each prints the documents of the linked SAT component.
    virtual void ImprimirExtrato() = 0;
    virtual void ImprimirExtratoResumido() = 0;
    virtual void ImprimirExtratoCancelamento() = 0;

    TDAZaSAT* SAT() const { return FSAT; }
    // Set by the SAT component when it links or unlinks this receipt.
    void SetSAT(TDAZaSAT* sat) { FSAT = sat; }

private:
    TDAZaSAT* FSAT = nullptr;
};

}  // namespace vantre
