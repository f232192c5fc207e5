#pragma once
// The screens of the invoices folder, registered once at start, and the NF-e issuer of the sale
// closings.

namespace vantre {

void RegistraTelasInvoices();

}  // namespace vantre
