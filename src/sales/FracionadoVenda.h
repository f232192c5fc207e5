#pragma once
// The rules of a fractional item (half-and-half pizzas and the like) that the keyboard and the
// touch fractional dialogs share: their parts (cdsItens: nro_item, id_material, quantidade,
// valor_unit, valor_unit_ref, valor_fracionado, tamanho, tamanho_desc, id_categoria,
// b_70pc_valor_unit ...), how the item's price is shared among them and the 70 % rule for parts of
// different categories.

#include <string>

#include "base/DataSet.h"

namespace vantre {

// The refusal of another part of this product: "Item já informado!" when it is a part already,
// "Não é possível informar mais itens!" with four parts; nullptr when it may be added.
const char* RecusaParteFracionado(TMemDataSet& partes, int id_material);

// The apportioning (rateiaValores): every part numbered 1, 2, 3 ... with the quantity 1 / n and
// the item's size; its share (valor_fracionado) is its own price / n, or, charging the dearest part
// (`b_item_maior_valor`), the dearest price / n with every price set to it (unless the 70 % rule is
// in use, which keeps each part's price and shares the average). Returns the item's price: the
// average of the parts' prices (half-even to 2 decimals) or the dearest; without parts 0, and
// `tamanho` and `tamanho_desc` are cleared. The current part stays current.
double RateiaPartesFracionado(TMemDataSet& partes, bool b_item_maior_valor, bool b_70pc_categoria_diferente,
                              std::string& tamanho, std::string& tamanho_desc);

// The 70 % rule (valida70pc): when any part's category differs from the current part's, every part
// is priced valor_unit_ref x 0.7 / its quantity and marked b_70pc_valor_unit, so it is charged 70 %
// of its own price. True when the prices were rewritten; the caller apportions again.
bool Aplica70pcPartes(TMemDataSet& partes);

}  // namespace vantre
