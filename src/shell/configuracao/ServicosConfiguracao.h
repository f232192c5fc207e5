#pragma once
// What the settings screen calls above its own room: the main window's reload of the company row
// and the card-payment keys into the login record (installed by the main window), and the reload
// of the SAT settings of the fiscal emission (installed by the fiscal emission). Nothing installed:
// the call does nothing.

#include <functional>

namespace vantre {

void DefineRecargaConfiguracoes(std::function<void()> recarga);
void RecarregaConfiguracoes();

void DefineRecargaConfiguracaoSAT(std::function<void()> recarga);
void RecarregaConfiguracaoSAT();

// The screens of the settings room, registered once at start.
void RegistraTelasConfiguracao();

}  // namespace vantre
