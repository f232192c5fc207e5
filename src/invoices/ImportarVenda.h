#pragma once
// A closed sale turned into a new outgoing invoice (model 55): the header, the lines the sale's
// NFC-e would carry (not the cancelled ones), the instalments of its closing and receivables, the
// taxes and totals of every line, and the lines' discounts or expenses brought to the sale's total,
// the cents of the rounding on the largest line. Everything in one transaction: a failure leaves
// nothing behind that would block the next import. The number is taken under the company row's
// lock, so two workstations never get the same one.

namespace vantre {

// The id of the new invoice; 0 when `id_venda` is 0 or the sale has no line to invoice. A sale
// already invoiced: "Já foi gerada a nota %d para a Venda selecionado!" and a silent abort; a sale
// without customer: "A venda %d não tem cliente: informe o cliente da venda para emitir a NF-e."
// and a silent abort, nothing written either way. The
// invoice's user is `id_usuario_nota`, the login user when that is 0.
int ImportaVendaNota(int id_venda, int id_usuario_nota);

}  // namespace vantre
