#pragma once
// The screens of the catalog folder (the registers of products, stock and sales), registered once
// at start: the lists of the ribbon's entries and their record screens, and the supplier search.

namespace vantre {

void RegistraTelasCatalog();

}  // namespace vantre
