/*
 * Turns bytes into bar patterns through zint and hands them back in plain containers, so no zint
 * type reaches the caller. Both public functions go through Encode, which returns an owned symbol
 * or throws, and then read its bitmap with ModuleSet. The symbol is freed when its owner goes out
 * of scope, also when an exception passes.
 */
#include "base/Barcode.h"

#include <zint.h>

#include <memory>

namespace vantre {

namespace {

struct SymbolFree {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolFree>;

// Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
bool ModuleSet(const zint_symbol* s, int row, int col) {
    return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1;
}

Symbol Encode(int symbology, std::string_view data) {
    if (data.empty()) throw EBarcodeError("Código de barras sem conteúdo");
    Symbol s(ZBarcode_Create());
    if (!s) throw EBarcodeError("Sem memória para o código de barras");
    s->symbology = symbology;
    s->input_mode = DATA_MODE;  // raw bytes: no conversion of the caller's encoding
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    // Return codes below ZINT_ERROR are warnings; the symbol is still usable, so they pass.
    if (rc >= ZINT_ERROR) throw EBarcodeError(std::string("Código de barras inválido: ") + s->errtxt);
    return s;
}

}  // namespace

TQRMatrix EncodeQRCode(std::string_view bytes, int quietZone) {
    if (quietZone < 0) quietZone = 0;
    Symbol s = Encode(BARCODE_QRCODE, bytes);
    TQRMatrix m;
    // A symbol 21 modules wide with quietZone 1 gives a side of 23.
    m.Size = s->width + 2 * quietZone;
    m.Modules.assign(size_t(m.Size) * size_t(m.Size), false);
    for (int y = 0; y < s->rows; ++y)
        for (int x = 0; x < s->width; ++x)
            if (ModuleSet(s.get(), y, x))
                m.Modules[size_t(y + quietZone) * size_t(m.Size) + size_t(x + quietZone)] = true;
    return m;
}

std::vector<int> EncodeCode128(std::string_view data, TCode128Mode mode) {
    if (mode == TCode128Mode::SubsetC) {
        if (data.empty() || data.size() % 2 != 0)
            throw EBarcodeError("Código 128C exige uma quantidade par de dígitos");
        for (char c : data)
            if (c < '0' || c > '9') throw EBarcodeError("Código 128C aceita somente dígitos");
        // An even run of digits is encoded wholly in subset C by the automatic choice.
    }
    Symbol s = Encode(BARCODE_CODE128, data);
    std::vector<int> widths;
    // Starting on dark makes the first width a bar: modules 1101 give 2, 1, 1.
    bool dark = true;
    int run = 0;
    for (int x = 0; x < s->width; ++x) {
        const bool set = ModuleSet(s.get(), 0, x);
        if (set == dark) {
            ++run;
        } else {
            widths.push_back(run);
            dark = set;
            run = 1;
        }
    }
    if (run > 0) widths.push_back(run);
    return widths;
}

}  // namespace vantre
