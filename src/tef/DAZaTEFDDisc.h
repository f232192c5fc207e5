#pragma once
// The TEF Discover manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDDisc : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDDisc(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDDisc"; }
};

}  // namespace vantre
