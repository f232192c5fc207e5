#pragma once
// The production run: prints the sale lines waiting for production (marked ite_011 = "S") on the
// printer of each role and marks them printed. The main window's 4-second timer runs it, and a
// screen that has just marked lines may run it at once. The production tickets install it at
// start; until then nothing is printed and the marked lines wait for it.

#include <functional>

namespace vantre {

void DefineImpressaoProducao(std::function<void()> executa);
// Runs the installed run now; false when none is installed.
bool ExecutaImpressaoProducao();

}  // namespace vantre
