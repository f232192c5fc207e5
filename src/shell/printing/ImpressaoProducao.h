#pragma once
// The production run: prints the sale lines waiting for production (marked ite_011 = "S") on the
// printer of each role and marks them printed. The production tickets install it at start and run
// it from the main window's 4-second timer; a screen that has just marked lines runs it at once.
// Until it is installed nothing is printed and the marked lines wait for it.

#include <functional>

namespace vantre {

void DefineImpressaoProducao(std::function<void()> executa);
// Runs the installed run now; false when none is installed.
bool ExecutaImpressaoProducao();

}  // namespace vantre
