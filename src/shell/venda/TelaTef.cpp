/*
 * Tracks the open closing screens and a flag asking to stop the wait.
 */
#include "shell/venda/TelaTef.h"

#include <array>
#include <atomic>

namespace vantre {

namespace {
// Indexed by TOrdemTelaTef, so array order is the search priority.
std::array<TelaTef*, 4> g_telas{};
std::atomic<bool> g_interromper{false};
}  // namespace

void RegistraTelaTef(TOrdemTelaTef ordem, TelaTef* tela) { g_telas[size_t(ordem)] = tela; }

void RemoveTelaTef(TelaTef* tela) {
    for (auto& t : g_telas)
        if (t == tela) t = nullptr;
}

TelaTef* TelaTefAberta(bool mensagem) {
    for (TelaTef* t : g_telas)
        if (t && (!mensagem || t->RecebeMensagens())) return t;
    return nullptr;
}

void SolicitaInterrupcaoTef() { g_interromper = true; }
// Reads and clears in one atomic step, so no request is taken twice.
bool TomaInterrupcaoTef() { return g_interromper.exchange(false); }

}  // namespace vantre
