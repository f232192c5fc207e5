#include "ecf/drivers/DAZaECFDrivers.h"

// Each brand's unit gives one registration function; list it here, one line per brand.

namespace vantre {

void RegistraDriversECF() {
}

}  // namespace vantre
