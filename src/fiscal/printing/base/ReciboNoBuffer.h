#pragma once
// A receipt is built whole in the receipt printer's buffer before any of it goes out: a failure
// half-way cannot be taken back on paper, and copies would repeat only the rest. So while it is
// built the printer sends nothing on its own (its line limit is held at 0), the buffer starts empty
// (another caller's leftovers never reach the receipt) and is emptied again when building fails.

#include <utility>

#include "devices/DAZaPosPrinter.h"

namespace vantre {

template <class Montar>
void MontarReciboNoBuffer(TDAZaPosPrinter& impressora, Montar&& montar) {
    struct Limite {
        TDAZaPosPrinter& p;
        int linhas;
        ~Limite() { p.LinhasBuffer = linhas; }
    } limite{impressora, impressora.LinhasBuffer};
    impressora.LinhasBuffer = 0;
    impressora.Buffer.Clear();
    try {
        std::forward<Montar>(montar)();
    } catch (...) {
        impressora.Buffer.Clear();
        throw;
    }
}

}  // namespace vantre
