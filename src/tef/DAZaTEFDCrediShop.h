#pragma once
// The CrediShop manager program, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDCrediShop : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDCrediShop(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDCrediShop"; }
};

}  // namespace vantre
