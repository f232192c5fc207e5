#pragma once
// The stock batch screens and reports of the catalog folder: the adjustment, the transfer between
// sectors and the stock reports (RegistraTelasCatalog registers them).

namespace vantre {

void RegistraTelasEstoque();

}  // namespace vantre
