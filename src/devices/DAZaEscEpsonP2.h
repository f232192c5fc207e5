#pragma once
// TDAZaEscEpsonP2: the dot-matrix command language; text, fonts and line spacing only.

#include "devices/DAZaPosPrinterClass.h"

namespace vantre {

class TDAZaEscEpsonP2 : public TDAZaPosPrinterClass {
public:
    explicit TDAZaEscEpsonP2(TDAZaPosPrinter* AOwner);
};

}  // namespace vantre
