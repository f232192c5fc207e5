#include "service/TelasService.h"

#include <QDialog>

#include "shell/Telas.h"

namespace vantre {

void RegistraTelasService() {
}

}  // namespace vantre
