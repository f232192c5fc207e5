#pragma once
// The receipt and the queue ticket of the table closing, from its screen's state: the sale row and
// the payment list as the sale receipt reads them (CupomVenda.h), with the cover, the service
// charge, the persons and the grouping of equal lines.

#include "base/DataSet.h"
#include "sales/CupomVenda.h"
#include "service/mesa/EncerraVendaMesa.h"

namespace vantre {

// The receipt's options of the table closing.
OpcoesCupom OpcoesCupomMesa(const DadosFechamento& d, const DadosMesa& m);
// The sale row and the payment list of the receipt.
void PreencheCupomMesa(const DadosFechamento& d, const DadosMesa& m, TMemDataSet& cdsVenda, TMemDataSet& cdsParcelas);

// Prints the receipt `numero_vias` times: tagged text on the role "CAIXA" (the cover's caption,
// the service message as the final message, no tab message) in receipt-printer mode, else the
// report "Relatorios/RepFechaMesa.fr3" on the cash printer.
void ImprimeCupomMesa(const DadosFechamento& d, const DadosMesa& m, int numero_vias);
// The queue ticket of a touch-counter sale with its sale number.
void ImprimePainelSenhaMesa(const DadosFechamento& d, const DadosMesa& m);

}  // namespace vantre
