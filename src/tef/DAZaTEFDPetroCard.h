#pragma once
// The PetroCard manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDPetroCard : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDPetroCard(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDPetroCard"; }
};

}  // namespace vantre
