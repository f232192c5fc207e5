/*
 * Runs seven registration functions in a fixed order, the shell's first; a new screen folder needs
 * both its include and its call here.
 */
#include "app/TelasPrograma.h"

#include "catalog/TelasCatalog.h"
#include "finance/TelasFinance.h"
#include "fiscal/emission/TelasEmissao.h"
#include "invoices/TelasInvoices.h"
#include "sales/TelasSales.h"
#include "service/TelasService.h"
#include "shell/menu/uMenu.h"

namespace vantre {

void RegistraTelasPrograma() {
    RegistraTelasShell();
    RegistraTelasCatalog();
    RegistraTelasFinance();
    RegistraTelasSales();
    RegistraTelasService();
    RegistraTelasInvoices();
    RegistraTelasEmissao();
}

}  // namespace vantre
