#pragma once
// The e-mail component of the fiscal components (TDAZaMail) over the program's e-mail: the
// message goes through the company's SMTP account (shell/tools/Email.h), on a thread of its own
// while the caller waits, without boxes; a failure raises EEmail with its reason.

#include "fiscal/transport/component/DAZaMail.h"

namespace vantre {

class TDAZaMailEmail : public TDAZaMail {
public:
    void Send() override;
};

}  // namespace vantre
