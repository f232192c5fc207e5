#include "shell/printing/ImpressaoProducao.h"

#include <utility>

namespace vantre {

namespace {
std::function<void()>& Instalada() {
    static std::function<void()> executa;
    return executa;
}
}  // namespace

void DefineImpressaoProducao(std::function<void()> executa) { Instalada() = std::move(executa); }

bool ExecutaImpressaoProducao() {
    if (!Instalada()) return false;
    Instalada()();
    return true;
}

}  // namespace vantre
