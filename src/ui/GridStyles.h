#pragma once
// The shared row styles of the grids (the main window's style repository, used by name by every
// screen): background, text colour and Tahoma font of each. Sizes are pixels; 0 keeps the grid's
// own font size. Tahoma falls back to the fonts fontconfig has.

#include <QColor>
#include <QFont>
#include <string_view>

namespace vantre {

enum class TGridStyle {
    None,
    cxZebra1,
    cxZebra2,
    cxIncSearch,
    cxDestaque,
    cxRiscado,
    cxNegrito,
    cxPago,
    cxNaoAutorizado,
    cxDesconto,
    cxFundoVerde,
    cxFundoAmarelo,
    cxFundoVermelho,
    cxFundoAzul,
    cxFundoAzulNegrito,
    cxTextoNegrito12,
    cxTexto12,
    cxFundoAzulEscuroNegrito,
};

struct TGridStyleLook {
    QColor Background;  // invalid: the grid's own
    QColor Text;        // invalid: the grid's own
    bool Bold = false;
    int PixelSize = 0;
};

const TGridStyleLook& GridStyleLook(TGridStyle style);
// The style's font: Tahoma (with fallbacks) of its size and weight, else `base` unchanged.
QFont GridStyleFont(TGridStyle style, const QFont& base);
// By the name the screens use ("cxZebra1" ...); None when unknown.
TGridStyle GridStyleByName(std::string_view name);
// Tahoma of the given pixel size, falling back to the sans fonts of the machine.
QFont TahomaFont(int pixelSize, bool bold = false);

}  // namespace vantre
