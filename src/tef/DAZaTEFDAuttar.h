#pragma once
// The Auttar manager program (field files); its program is found under the program-files folder
// of the environment, and it is told when other card payments of the sale are pending.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDAuttar : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDAuttar(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDAuttar"; }
    void FinalizarRequisicao() override;
};

}  // namespace vantre
