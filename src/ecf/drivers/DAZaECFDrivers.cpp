#include "ecf/drivers/DAZaECFDrivers.h"

#include "ecf/drivers/DAZaECFDaruma.h"
#include "ecf/drivers/DAZaECFEpson.h"
#include "ecf/drivers/DAZaECFFiscNET.h"
#include "ecf/drivers/DAZaECFSweda.h"

// Each brand's unit gives one registration function; list it here, one line per brand.

namespace vantre {

void RegistraDriversECF() {
    RegistraDriverDaruma();
    RegistraDriverEpson();
    RegistraDriverFiscNET();
    RegistraDriversSweda();
}

}  // namespace vantre
