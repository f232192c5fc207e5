#pragma once
// The printer models and the driver each one creates: one row per model of TDAZaECFModelo. The
// component (TDAZaECF) takes its driver from here when its Modelo is written. A row without a
// constructor is a model not available in this build: writing it is refused and the model
// search passes it by.
//
// The driver base (ecfNenhum) has its row here; the library of each brand driver adds its own
// with DefineConstrutorECF before a component is created (tests put their drivers in a row the
// same way, and put the previous one back). ecfECFVirtual has no row: its driver belongs to the
// virtual printer linked in the component's ECFVirtual.

#include <memory>

#include "ecf/DAZaECFTipos.h"

namespace vantre {

class TDAZaECFClass;
class TDAZaECFDono;

using TDAZaECFConstrutor = std::unique_ptr<TDAZaECFClass> (*)(TDAZaECFDono* dono);

template <class Driver>
std::unique_ptr<TDAZaECFClass> CriaDriverECF(TDAZaECFDono* dono) {
    return std::make_unique<Driver>(dono);
}

// The row of a model (null: not available).
TDAZaECFConstrutor ConstrutorECF(TDAZaECFModelo modelo);
// Sets the row of a model and returns the one it had.
TDAZaECFConstrutor DefineConstrutorECF(TDAZaECFModelo modelo, TDAZaECFConstrutor construtor);
// The model's identifier as written in messages: "ecfBematech".
const char* NomeModeloECF(TDAZaECFModelo modelo);

}  // namespace vantre
