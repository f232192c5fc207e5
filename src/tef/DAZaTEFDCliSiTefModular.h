#pragma once
// The CliSiTef client program in its file mode, reached through field files.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDCliSitefModular : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDCliSitefModular(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDCliSitefModular"; }
};

}  // namespace vantre
