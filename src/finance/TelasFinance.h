#pragma once
// The screens of the finance folder, registered once at start: the customer, account and bank
// account lists of the ribbon and their record screens, the receivables screens, the closings'
// credit-sale instalments dialog, the payables control and the bank ledger.

namespace vantre {

void RegistraTelasFinance();

}  // namespace vantre
