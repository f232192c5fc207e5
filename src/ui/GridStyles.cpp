/*
 * Gives grid rows their look from one static table that ties a style value and its name to
 * colours, weight and pixel size. GridStyleLook searches it by value and GridStyleByName by name,
 * while GridStyleFont builds a font from the look found. A failed search ends at the None style,
 * so callers need no error path.
 */
#include "ui/GridStyles.h"

#include <array>
#include <utility>

namespace vantre {
namespace {

// The two system colours the styles name, as the desktop's standard theme has them.
const QColor kGradientActiveCaption(0xB9, 0xD1, 0xEA);
const QColor kHotLight(0x00, 0x66, 0xCC);
const QColor kWhite(Qt::white);

struct Entry {
    TGridStyle Style;
    const char* Name;
    TGridStyleLook Look;
};

// The None row must stay first, because GridStyleLook falls back to front(). The array size must
// match the rows: one row too many does not compile, and one too few leaves an entry with a null
// Name for GridStyleByName to compare with.
const std::array<Entry, 18>& Table() {
    static const std::array<Entry, 18> table{{
        {TGridStyle::None, "", {}},
        {TGridStyle::cxZebra1, "cxZebra1", {QColor(0xF2, 0xFF, 0xF2), {}, false, 0}},
        {TGridStyle::cxZebra2, "cxZebra2", {QColor(0xE8, 0xF3, 0xFF), {}, false, 0}},
        {TGridStyle::cxIncSearch, "cxIncSearch", {QColor(0xCC, 0xCC, 0x00), QColor(Qt::red), false, 0}},
        {TGridStyle::cxDestaque, "cxDestaque", {QColor(0xFF, 0x97, 0x97), {}, false, 0}},
        {TGridStyle::cxRiscado, "cxRiscado", {QColor(0xED, 0xDC, 0xDC), {}, false, 0}},
        {TGridStyle::cxNegrito, "cxNegrito", {{}, QColor(Qt::black), true, 11}},
        {TGridStyle::cxPago, "cxPago", {QColor(0xCC, 0xFF, 0xCC), {}, false, 9}},
        {TGridStyle::cxNaoAutorizado, "cxNaoAutorizado", {QColor(0xE9, 0xE9, 0xE9), {}, false, 9}},
        {TGridStyle::cxDesconto, "cxDesconto", {kGradientActiveCaption, {}, false, 0}},
        {TGridStyle::cxFundoVerde, "cxFundoVerde", {QColor(0x64, 0xFF, 0x64), {}, false, 0}},
        {TGridStyle::cxFundoAmarelo, "cxFundoAmarelo", {QColor(0xFF, 0xFF, 0x32), {}, false, 0}},
        {TGridStyle::cxFundoVermelho, "cxFundoVermelho", {QColor(0xFF, 0x64, 0x64), {}, false, 0}},
        {TGridStyle::cxFundoAzul, "cxFundoAzul", {QColor(0x6C, 0xB3, 0xFF), {}, false, 11}},
        {TGridStyle::cxFundoAzulNegrito, "cxFundoAzulNegrito", {kHotLight, kWhite, true, 16}},
        {TGridStyle::cxTextoNegrito12, "cxTextoNegrito12", {kWhite, {}, true, 16}},
        {TGridStyle::cxTexto12, "cxTexto12", {kWhite, {}, false, 16}},
        {TGridStyle::cxFundoAzulEscuroNegrito, "cxFundoAzulEscuroNegrito", {QColor(0x00, 0x00, 0x80), kWhite, true, 16}},
    }};
    return table;
}

}  // namespace

// The reference points into the static table, so callers may keep it.
const TGridStyleLook& GridStyleLook(TGridStyle style) {
    for (const Entry& e : Table())
        if (e.Style == style) return e.Look;
    return Table().front().Look;
}

QFont TahomaFont(int pixelSize, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    // Qt wants a pixel size above 0; otherwise the default font size stays.
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A look with neither size nor weight returns base, family included. So cxZebra1 keeps the grid's
// font, while cxPago gives Tahoma at 9 pixels, not bold.
QFont GridStyleFont(TGridStyle style, const QFont& base) {
    const TGridStyleLook& look = GridStyleLook(style);
    if (look.PixelSize == 0 && !look.Bold) return base;
    // The look's size wins, then the base's. A base font set in points reports a pixelSize() of
    // -1, and 13 is used.
    QFont f = TahomaFont(look.PixelSize > 0 ? look.PixelSize : (base.pixelSize() > 0 ? base.pixelSize() : 13), look.Bold);
    return f;
}

TGridStyle GridStyleByName(std::string_view name) {
    for (const Entry& e : Table())
        if (!name.empty() && name == e.Name) return e.Style;
    return TGridStyle::None;
}

}  // namespace vantre
