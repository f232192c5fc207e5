#include "sales/TelasSales.h"

#include <QDialog>

#include "shell/Telas.h"

namespace vantre {

void RegistraTelasSales() {
}

}  // namespace vantre
