#pragma once
// The boundary of a screen event: what a handler raises ends that action and never reaches Qt's
// event loop. An EAbort ends it silently (a check already told the operator why); any other
// error shows the general error box (title "Vantre", error icon) with its message.

#include <exception>
#include <functional>
#include <string>

namespace vantre {

// Runs `action`; true when it ended without an error.
bool RunGuarded(const std::function<void()>& action);
// The general error box for an error caught at an event boundary (nothing for an EAbort).
void ShowException(const std::exception& e);
// What stops or turns aside the program's start (a start-up file, the database role, the last
// catch of the program's main): the box (title "ATENÇÃO", warning icon), and the same words on
// the standard error for an installation started from a terminal.
void AvisoInicio(const std::string& texto);

}  // namespace vantre
