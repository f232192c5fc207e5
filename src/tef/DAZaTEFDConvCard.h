#pragma once
// The ConvCard manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDConvCard : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDConvCard(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDConvCard"; }
};

}  // namespace vantre
