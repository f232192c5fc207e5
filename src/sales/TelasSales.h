#pragma once
// The screens of the sales folder and of its cash register (sales/caixa), registered once at start.

namespace vantre {

void RegistraTelasSales();

}  // namespace vantre
