#pragma once
// The sizes a product is sold by: "P", "M", "G", "GG" and "E" (extra), named per company in
// desc_tamanho_material (tamanho_p ... tamanho_extra) and priced per product (valor_tam_p ...).

#include <string>

namespace vantre {

// The field suffix of a size code ("p", "m", "g", "gg", "extra" for "P", "M", "G", "GG", "E"), as in
// the columns valor_tam_<suffix> and descricao_<suffix>; empty for any other code.
std::string SufixoTamanho(const std::string& tamanho);

// SQL of our own: the company's name of the size code in `coluna_tamanho`, read from the
// desc_tamanho_material row aliased `nomes`; null for any other code.
std::string SqlNomeTamanho(const std::string& coluna_tamanho, const std::string& nomes);

// SQL of our own: the price of a product (alias `m` of materiais) at its default size when it is sold
// by size and that size is "P", "M", "G", "GG" or "E", else its price mat_008.
std::string SqlPrecoTamanhoPadrao(const std::string& m);

}  // namespace vantre
