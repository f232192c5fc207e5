/*
 * Ties a virtual printer to one component in both directions and undoes the tie whichever side
 * goes first. SetECF moves the link and lends the new component's device to the driver in use. The
 * destructor deactivates and unlinks the component, while VinculoLiberado drops the pointer and
 * the device without calling the component.
 */
#include "ecf/componente/DAZaECFVirtual.h"

#include <utility>

#include "ecf/componente/DAZaECF.h"

namespace vantre {

TDAZaECFVirtual::TDAZaECFVirtual() : fpECFVirtualClass(std::make_unique<TDAZaECFVirtualClass>(this)) {}

TDAZaECFVirtual::~TDAZaECFVirtual() {
    SoltaDoECF();
    if (fsECF) fsECF->RemoverDono(this);
}

std::string TDAZaECFVirtual::NomeArqINI() const {
    const std::string nome = fpECFVirtualClass->NomeArqINI();
    return nome.empty() ? fpECFVirtualClass->NomeArqINIPadrao() : nome;
}

TDAZaECFComponente* TDAZaECFVirtual::ComponenteECF() { return fsECF; }

void TDAZaECFVirtual::SetECF(TDAZaECF* ecf) {
    if (ecf == fsECF) return;
    // The pointer changes before either component is called, so a nested SetECF with the same
    // component returns at once.
    TDAZaECF* anterior = std::exchange(fsECF, ecf);
    if (anterior) {
        anterior->RemoverDono(this);
        if (anterior->ECFVirtual() == this) anterior->SetECFVirtual(nullptr);
    }
    if (TDAZaECFClass* driver = ECFVirtualClass()) driver->SetDevice(ecf ? ecf->Device() : nullptr);
    if (ecf) {
        ecf->RegistrarDono(this);
        ecf->SetECFVirtual(this);
    }
}

void TDAZaECFVirtual::SoltaDoECF() noexcept {
    if (!fsECF) return;
    try {
        fsECF->Desativar();
    } catch (...) {
    }
    try {
        SetECF(nullptr);
    } catch (...) {
        // Still registered with the component, which forgets this printer when it goes.
    }
}

void TDAZaECFVirtual::VinculoLiberado(TDAZaVinculavel& componente) {
    if (&componente == fsECF) {
        fsECF = nullptr;
        if (TDAZaECFClass* driver = ECFVirtualClass()) driver->SetDevice(nullptr);
    }
}

}  // namespace vantre
