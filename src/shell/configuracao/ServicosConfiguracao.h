#pragma once
// What the settings screen calls above its own room: the main window's reload of the company row
// and the card-payment keys into the login record (installed by the main window), and the reload
// of the SAT settings of the fiscal emission (installed by the fiscal emission). Nothing installed:
// the call does nothing.

#include <functional>
#include <string>

namespace vantre {

void DefineRecargaConfiguracoes(std::function<void()> recarga);
void RecarregaConfiguracoes();

// The SAT settings the screen's SAT tests use, as last confirmed (the fiscal emission reloads its
// own and hands them over).
struct ConfiguracaoSATTela {
    std::string CNPJSoftwareHouse, CaminhoDLLSAT, CodigoAtivacao, AssinaturaSoftwareHouse;
    std::string PastaCFeVenda, PastaCFeCancelamento;
    double VersaoDadosEnt = 0.07;
};
void DefineRecargaConfiguracaoSAT(std::function<ConfiguracaoSATTela()> recarga);
// Exception when nothing installed the reload (a program without the fiscal emission).
ConfiguracaoSATTela RecarregaConfiguracaoSAT();

// The screens of the settings room, registered once at start.
void RegistraTelasConfiguracao();

}  // namespace vantre
