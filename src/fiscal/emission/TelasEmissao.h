#pragma once
// The screens of the fiscal emission, registered once at start: the fiscal documents console, the
// number voiding, the certificate picker, the SAT device log and the monthly XML export.

namespace vantre {

void RegistraTelasEmissao();

}  // namespace vantre
