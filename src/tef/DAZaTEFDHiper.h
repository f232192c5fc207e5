#pragma once
// The HiperTEF manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDHiper : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDHiper(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDHiper"; }
};

}  // namespace vantre
