#pragma once
// The FoxWin manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDFoxWin : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDFoxWin(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDFoxWin"; }
};

}  // namespace vantre
