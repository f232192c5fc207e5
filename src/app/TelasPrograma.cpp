#include "app/TelasPrograma.h"

#include "sales/TelasSales.h"
#include "service/TelasService.h"
#include "shell/menu/uMenu.h"

namespace vantre {

void RegistraTelasPrograma() {
    RegistraTelasShell();
    RegistraTelasSales();
    RegistraTelasService();
}

}  // namespace vantre
