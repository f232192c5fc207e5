#pragma once
// Components that another one links without owning (the e-mail and print components of the
// fiscal components, the files and the virtual printer of the fiscal printer): the linked one
// knows who holds it and tells them when it goes, so no holder keeps a pointer to a component
// that no longer exists.

#include <algorithm>
#include <vector>

namespace vantre {

class TDAZaVinculavel;

// Who holds links: forgets the component it is told of.
class TDAZaDonoDeVinculos {
public:
    virtual void VinculoLiberado(TDAZaVinculavel& componente) = 0;

protected:
    ~TDAZaDonoDeVinculos() = default;
};

class TDAZaVinculavel {
public:
    TDAZaVinculavel() = default;
    TDAZaVinculavel(const TDAZaVinculavel&) = delete;
    TDAZaVinculavel& operator=(const TDAZaVinculavel&) = delete;
    // Tells every holder still registered.
    virtual ~TDAZaVinculavel() {
        const std::vector<TDAZaDonoDeVinculos*> donos = std::move(donos_);
        donos_.clear();
        for (TDAZaDonoDeVinculos* d : donos) d->VinculoLiberado(*this);
    }

    void RegistrarDono(TDAZaDonoDeVinculos* dono) {
        if (dono && std::find(donos_.begin(), donos_.end(), dono) == donos_.end()) donos_.push_back(dono);
    }
    void RemoverDono(TDAZaDonoDeVinculos* dono) { donos_.erase(std::remove(donos_.begin(), donos_.end(), dono), donos_.end()); }

private:
    std::vector<TDAZaDonoDeVinculos*> donos_;
};

}  // namespace vantre
