#pragma once
// What the code typed or scanned at a sale screen carries, read the same way at every screen that
// launches items from a code: a quantity before a "*" ("2*789", "3,5*789"), the label of a
// label-printing scale (product and value), or the product's code alone.

#include <string>

#include "sales/BalancaVenda.h"

namespace vantre {

enum class TCodigoDigitado { cdCodigo, cdQuantidade, cdEtiqueta };

struct CodigoDigitado {
    TCodigoDigitado tipo = TCodigoDigitado::cdCodigo;
    // False when the quantity or the label's value is no number ("Informações inválidas!").
    bool valido = true;
    std::string codigo;      // the product's code (of a label: its product field, also when not valid)
    double quantidade = 1;   // the typed quantity, the label's value in thousandths, else 1; 0 when not valid
    double valor_campo = 0;  // a label's value field as it stands
};

// The text trimmed. With a "*": the quantity is the text before the first one, trimmed, with the
// workstation's decimal separator (no thousands separator), the code the text after it, trimmed.
// Otherwise a label of `layout` (LeEtiquetaBalanca: a product field that is no number raises
// EConvertError), else the whole text is the code.
CodigoDigitado LeCodigoDigitado(const std::string& texto, const LayoutEtiquetaBalanca& layout);

}  // namespace vantre
