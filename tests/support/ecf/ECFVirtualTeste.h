#pragma once
// A virtual printer for tests: it owns a recording driver (DAZaECFGravador.h) and lends it to
// the component it is linked to.

#include <memory>

#include "ecf/componente/DAZaECFVirtual.h"
#include "support/ecf/DAZaECFGravador.h"

namespace vantre::test {

class TDAZaECFVirtualTeste : public TDAZaECFVirtual {
public:
    TDAZaECFVirtualTeste() : driver_(std::make_unique<TDAZaECFGravador>(this)) {}
    ~TDAZaECFVirtualTeste() override { SoltaDoECF(); }

    TDAZaECFClass* ECFVirtualClass() override { return driver_.get(); }
    TDAZaECFGravador& Driver() { return *driver_; }

private:
    std::unique_ptr<TDAZaECFGravador> driver_;
};

}  // namespace vantre::test
