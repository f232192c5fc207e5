#pragma once
// The Direção manager program (it shares the TEF_DIAL files), reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDDirecao : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDDirecao(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDDirecao"; }
};

}  // namespace vantre
