#pragma once
// The one barcode encoder of the program (zint underneath): QR codes as module matrices and
// Code 128 as bar widths. Receipt printers rasterise them, the report engine scales them into
// their boxes.

#include <string>
#include <string_view>
#include <vector>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(EBarcodeError, Exception);

// Square module matrix, row by row; true = dark module. One module per pixel of a bitmap.
struct TQRMatrix {
    int Size = 0;                 // modules per side, quiet zone included
    std::vector<bool> Modules;    // Size * Size
    bool Dark(int x, int y) const { return Modules[size_t(y) * size_t(Size) + size_t(x)]; }
};

// The QR of the bytes as given (the caller chooses UTF-8 with or without byte-order mark);
// quietZone blank modules on every side. EBarcodeError when the data does not fit.
TQRMatrix EncodeQRCode(std::string_view bytes, int quietZone = 1);

// Code 128 as alternating bar/space widths in modules, starting with a bar (quiet zones not
// included). Auto picks the subsets itself; SubsetC takes digits only, in pairs.
enum class TCode128Mode { Auto, SubsetC };
std::vector<int> EncodeCode128(std::string_view data, TCode128Mode mode = TCode128Mode::Auto);

}  // namespace vantre
