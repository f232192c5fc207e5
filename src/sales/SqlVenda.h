#pragma once
// SQL text of our own that the sale lists share.

#include <string>

namespace vantre {

// A CASE on the sale kind column `coluna` (ven_024) giving the kind's list text ("Mesa", "Balcão",
// "Comanda", "Delivery", "PDV", "Outro"), from the sale model's own names.
std::string SqlTextoTipoVenda(const std::string& coluna);

}  // namespace vantre
