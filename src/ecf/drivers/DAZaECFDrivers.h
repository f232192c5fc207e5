#pragma once
// Puts the driver of every brand built into this program in the fiscal printers' model table.
// Called once at start, before any fiscal printer component is created (the program's start and
// the tests that drive a brand through the component).

namespace vantre {

void RegistraDriversECF();

}  // namespace vantre
