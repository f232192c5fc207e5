#include "ecf/drivers/DAZaECFDrivers.h"

#include "ecf/drivers/DAZaECFFiscNET.h"

// Each brand's unit gives one registration function; list it here, one line per brand.

namespace vantre {

void RegistraDriversECF() {
    RegistraDriverFiscNET();
}

}  // namespace vantre
