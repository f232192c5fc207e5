#pragma once
// The product code fields of the catalog tools: the search of the company's active products
// ("Código", "Produto", "Categoria", "Qtd. Estoque" in the product's own sector, "Unidade",
// "Preço"; 800 x 500, searched by "Produto", returning the code) and the description shown when
// a code field is left.

#include <string>

class QWidget;

namespace vantre {

// True with the chosen product's code (mat_004); false when the operator cancelled. Combos are
// left out when `semCombos`.
bool BuscaCodigoProduto(QWidget* owner, bool semCombos, std::string& codigo);

// The description of the company's product with the code (trimmed; the code travels as a value);
// empty for an empty code, and empty after the box "Produto não encontrada(o)!" when there is no
// such product (combos count as none when `semCombos`).
std::string DescricaoProdutoCodigo(const std::string& codigo, bool semCombos);

}  // namespace vantre
