/*
 * Runs screen actions inside a catch for std::exception and turns what is caught into an error
 * box, except an EAbort; RunGuarded returns false in both cases, so its caller can stop.
 */
#include "ui/EventBoundary.h"

#include <cstdio>

#include "base/Dialogs.h"
#include "base/Exception.h"

namespace vantre {

void ShowException(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;
    MessageBox(e.what(), "Vantre", DialogIcon::Error);
}

void AvisoInicio(const std::string& texto) {
    std::fprintf(stderr, "Vantre: %s\n", texto.c_str());
    std::fflush(stderr);
    MessageBox(texto, "ATENÇÃO", DialogIcon::Warning);
}

bool RunGuarded(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
    }
    return false;
}

}  // namespace vantre
