#pragma once
// The category filter of the product tools.

#include <string>

class QComboBox;

namespace vantre {

// The company's categories (by name, the id as the item's value) after a first item `primeiro`
// of value 0 ("(TODAS)", "TODOS"); none chosen.
void PreencheCategorias(QComboBox* lista, const std::string& primeiro);

}  // namespace vantre
