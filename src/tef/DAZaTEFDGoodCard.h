#pragma once
// The GoodCard manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDGoodCard : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDGoodCard(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDGoodCard"; }
};

}  // namespace vantre
