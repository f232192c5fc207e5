#pragma once
// The TEF_DIAL manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDDial : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDDial(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDDial"; }
};

}  // namespace vantre
