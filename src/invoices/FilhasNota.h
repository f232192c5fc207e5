#pragma once
// What the editors of an invoice's child rows (lines, referenced documents, instalments,
// payments) share: the number of a new row and the sums a new row starts from.

#include <string>

namespace vantre {

// The invoice's highest `item` in `tabela` (one of the invoice's child tables) plus one; 1 for
// the first row.
int ProximoItemNota(const std::string& tabela, int id_nota, int id_empresa);
// The stored invoice's total minus the sum of `coluna` over its rows in `tabela` (0 for none).
double RestanteNota(const std::string& tabela, const std::string& coluna, int id_nota, int id_empresa);

}  // namespace vantre
