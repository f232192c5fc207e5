#pragma once
// The virtual fiscal printer as the fiscal-printer component links it: a component of its own
// that owns its driver and serves one TDAZaECF. For the model ecfECFVirtual the component uses
// that driver (not owning it) and lends it its device. The emulator builds on this class.

#include "base/Vinculo.h"
#include "ecf/DAZaECFComponente.h"

namespace vantre {

class TDAZaECF;
class TDAZaECFClass;

class TDAZaECFVirtual : public TDAZaVinculavel, public TDAZaECFDono, private TDAZaDonoDeVinculos {
public:
    ~TDAZaECFVirtual() override;

    // The driver this printer owns.
    virtual TDAZaECFClass* ECFVirtualClass() = 0;

    TDAZaECF* ECF() const { return fsECF; }
    // Links this printer to a component (or to none): the component's ECFVirtual becomes this
    // printer, its device is lent to the driver, and a previous component is let go.
    void SetECF(TDAZaECF* ecf);

    TDAZaDevice* Device() override { return nullptr; }
    TDAZaECFComponente* ComponenteECF() override;

protected:
    // Lets the linked component go (deactivating it first), while the driver still exists: the
    // first thing a descendant's destructor does.
    void SoltaDoECF() noexcept;

private:
    void VinculoLiberado(TDAZaVinculavel& componente) override;
    TDAZaECF* fsECF = nullptr;
};

}  // namespace vantre
