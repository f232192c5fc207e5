#pragma once
// The screens of the catalog folder (the registers of products, stock and sales), registered once
// at start: the lists of the ribbon's entries and their record screens, the supplier search, the
// product list and register and the stock movement.

namespace vantre {

void RegistraTelasCatalog();
// The product tools' screens (RegistraTelasCatalog registers them too).
void RegistraTelasFerramentasProduto();

}  // namespace vantre
