#include "ecf/drivers/DAZaECFDrivers.h"

#include "ecf/drivers/DAZaECFBematech.h"

// Each brand's unit gives one registration function; list it here, one line per brand.

namespace vantre {

void RegistraDriversECF() {
    RegistraDriverBematech();
}

}  // namespace vantre
