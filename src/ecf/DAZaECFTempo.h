#pragma once
// The clock of the fiscal printers' waits: the deadlines of a reply, of the wait texts and of the
// pause between copies, and the pauses themselves (after a command, between lines, between
// end-of-printing checks). It runs on the steady clock, so a change of the wall clock neither
// cuts a wait short nor stretches it; dates, times and log stamps stay on base's Clock.
// Tests put a clock of their own in its place, whose pauses move its time at once.

#include "base/DateTime.h"

namespace vantre {

class TDAZaECFTempo {
public:
    virtual ~TDAZaECFTempo() = default;
    virtual TDateTime Agora() = 0;   // for deadlines only: a steady date-time near the wall clock
    virtual void Dorme(int ms) = 0;  // a pause of the calling thread
};

TDAZaECFTempo& TempoECF();
// Installs a clock (tests); null puts the steady one back. Returns the previous one.
TDAZaECFTempo* DefineTempoECF(TDAZaECFTempo* tempo);

// Whole seconds from `agora` to `limite` (0 once it passed), counted on whole milliseconds.
int SegundosAte(TDateTime limite, TDateTime agora);
TDateTime SomaSegundos(TDateTime instante, double segundos);

}  // namespace vantre
