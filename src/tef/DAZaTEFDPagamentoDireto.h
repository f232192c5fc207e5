#pragma once
// The payment step of the managers that talk to a library or a client program instead of
// exchanging files: the approved response is backed up and joins the pending list, the payment
// is registered on the fiscal printer when the component does it by itself, and the coupon is
// finished once nothing is left to pay.

#include <string>

namespace vantre {

class TDAZaTEFDClass;

// Always true. A printer that fails the registration asks `PerguntaRepetir`; a "no" cancels the
// coupon and undoes the pending transactions.
bool RegistrarPagamentoDireto(TDAZaTEFDClass& gerenciador, const std::string& IndiceFPG_ECF, double Valor,
                              const std::string& PerguntaRepetir = "Impressora não responde\nDeseja imprimir novamente ?");

}  // namespace vantre
