#pragma once
// The screens of the sales folder, registered once at start.

namespace vantre {

void RegistraTelasSales();

}  // namespace vantre
