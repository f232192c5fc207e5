#pragma once
// The product code fields of the catalog tools: the search of the company's active products
// ("Código", "Produto", "Categoria", "Qtd. Estoque" in the product's own sector, "Unidade",
// "Preço"; 800 x 500, searched by "Produto", returning the code) and the description shown when
// a code field is left.

#include <string>

class QLabel;
class QLineEdit;
class QWidget;

namespace vantre {

// True with the chosen product's code (mat_004); false when the operator cancelled. Combos are
// left out when `semCombos`.
bool BuscaCodigoProduto(QWidget* owner, bool semCombos, std::string& codigo);

// The description of the company's product with the code (trimmed; the code travels as a value);
// empty for an empty code, and empty after the box "Produto não encontrada(o)!" when there is no
// such product (combos count as none when `semCombos`).
std::string DescricaoProdutoCodigo(const std::string& codigo, bool semCombos);

// A code field left: its label shows the product's description; a code not found is cleared after
// the box.
void MostraProdutoCodigo(QLineEdit* codigo, QLabel* descricao, bool semCombos);
// The search into the code field, then as when the field is left.
void BuscaProdutoCampo(QWidget* owner, QLineEdit* codigo, QLabel* descricao, bool semCombos);

}  // namespace vantre
