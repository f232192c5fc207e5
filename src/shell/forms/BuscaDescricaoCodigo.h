#pragma once
// A code box with the name label beside it (a customer's code and name, an account's): the code
// typed is looked up when the box is left.

#include <string>

#include "base/Variant.h"

class QLabel;
class QLineEdit;

namespace vantre {

// A blank box gives `id` 0 and an empty label. Otherwise `id` := the trimmed text as a whole number
// (0 when it is not one) and the first column of `sql` is looked up with BuscaValorString (`nome`,
// `mostra_mensagem`: " não encontrada(o)!"), its parameters the code, then `parametros`. Found: the
// label shows it, true. Not found: the box takes the focus (emptied with `limpa`), the label is
// emptied, `id` := 0, false.
bool BuscaDescricaoCodigo(int& id, QLineEdit* edit, QLabel* label, const std::string& sql,
                          const VariantArray& parametros, const std::string& nome, bool mostra_mensagem,
                          bool limpa = false);

}  // namespace vantre
