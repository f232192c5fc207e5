#pragma once
// The GPU manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDGpu : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDGpu(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDGpu"; }
};

}  // namespace vantre
