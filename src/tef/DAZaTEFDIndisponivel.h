#pragma once
// A manager whose library or client program this build does not drive yet: it exists in the
// component's list with its kind and name, and refuses to start with a clear text.

#include "tef/DAZaTEFDClass.h"

namespace vantre {

class TDAZaTEFDIndisponivel : public TDAZaTEFDClass {
public:
    TDAZaTEFDIndisponivel(TDAZaTEFD* owner, TDAZaTEFDTipo tipo, const std::string& nome);
    std::string ClassName() const override { return "TDAZaTEFDIndisponivel"; }
    void Inicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override;
};

}  // namespace vantre
