#pragma once
// An incoming invoice posted to stock and payables, the posting reversed, and an invoice never
// posted deleted: each one transaction on the shared connection, with the invoice's row locked
// and its status read again under the lock, so two workstations never post (or reverse) one
// invoice twice and a failure leaves the invoice, the stock and the payables as they were.
//
// The payables a posting writes carry the invoice's id (cpagar.id_nota_entrada): the reversal
// finds exactly those, whatever other invoice of the supplier has the same number. Messages go
// through Dialogs, title "Atenção", information icon.

#include <functional>
#include <string>

#include "base/DataSet.h"

namespace vantre {

// The stock sector of every posting.
inline constexpr int kSetorEstoqueNotaEntrada = 1;

// One stock movement per row of `itens` (columns material_composicao, quantidade, tipo_item,
// id_fornecedor, valor_unitario, valor_venda, id_nota_entrada): `movimento` "E" enters, "S" takes
// out, into the sector, with the line's cost and sale price.
void LancarEstoque(TDataSet& itens, const std::string& movimento, int usuario_mov, int id_setor);

// Posts the invoice (status 0 -> 1): its active lines enter stock and one payable per instalment
// is written ("Fatura do fornecedor: " + number, document "<invoice>/<k>") into the company's
// default account; without that account the stock is posted and the operator is told that the
// instalments were not. False, nothing written, when the invoice is not the company's, is posted
// already or has no active line (told).
bool LancaNotaEntrada(int id_nota_entrada, int usuario_mov);
// Reverses a posting (1 -> 0): refused (told) once a payable of the invoice was paid or otherwise
// moved; else its payables are deleted and its active lines leave stock.
bool EstornaNotaEntrada(int id_nota_entrada, int usuario_mov);
// Deletes an invoice not posted with its lines, instalments and referenced documents; false when
// it is posted (nothing deleted).
bool ExcluiNotaEntrada(int id_nota_entrada);

}  // namespace vantre
