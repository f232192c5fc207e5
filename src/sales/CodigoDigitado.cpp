/*
 * Splits what was typed at a sale screen into product code and quantity. A "*" is looked for
 * first, so a text that has one is not tried as a scale label.
 */
#include "sales/CodigoDigitado.h"

#include "base/Format.h"
#include "base/Text.h"

namespace vantre {

CodigoDigitado LeCodigoDigitado(const std::string& texto_digitado, const LayoutEtiquetaBalanca& layout) {
    CodigoDigitado c;
    const std::string texto = Trim(texto_digitado);
    // The first one counts: "2*3*789" is quantity 2 of the code "3*789".
    const size_t asterisco = texto.find('*');
    if (asterisco != std::string::npos) {
        c.tipo = TCodigoDigitado::cdQuantidade;
        const std::string qtd = Trim(texto.substr(0, asterisco));
        c.codigo = Trim(texto.substr(asterisco + 1));
        // A thousands separator is refused before parsing, so that "1.500" can't be taken for
        // another quantity where the point is that separator.
        if (qtd.find(ThousandSeparator) != std::string::npos || !TryStrToFloat(qtd, c.quantidade)) {
            c.quantidade = 0;
            c.valido = false;
        }
        return c;
    }
    switch (LeEtiquetaBalanca(texto, layout, c.codigo, c.quantidade, &c.valor_campo)) {
        case TEtiquetaBalanca::tbValida: c.tipo = TCodigoDigitado::cdEtiqueta; break;
        case TEtiquetaBalanca::tbInvalida:
            c.tipo = TCodigoDigitado::cdEtiqueta;
            c.valido = false;
            // LeEtiquetaBalanca leaves the quantity untouched for an invalid label, so the default
            // of 1 has to be cleared here.
            c.quantidade = 0;
            break;
        case TEtiquetaBalanca::tbNenhuma:
            c.codigo = texto;
            c.quantidade = 1;
            break;
    }
    return c;
}

}  // namespace vantre
