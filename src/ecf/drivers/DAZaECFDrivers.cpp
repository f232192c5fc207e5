#include "ecf/drivers/DAZaECFDrivers.h"

#include "ecf/drivers/DAZaECFBematech.h"
#include "ecf/drivers/DAZaECFDaruma.h"
#include "ecf/drivers/DAZaECFDataRegis.h"
#include "ecf/drivers/DAZaECFEpson.h"
#include "ecf/drivers/DAZaECFEscECFDriver.h"
#include "ecf/drivers/DAZaECFFiscNET.h"
#include "ecf/drivers/DAZaECFICash.h"
#include "ecf/drivers/DAZaECFMecaf.h"
#include "ecf/drivers/DAZaECFNCR.h"
#include "ecf/drivers/DAZaECFSchalter.h"
#include "ecf/drivers/DAZaECFSweda.h"
#include "ecf/drivers/DAZaECFUrano.h"
#include "ecf/drivers/DAZaECFYanco.h"

// Each brand's unit gives one registration function; list it here, one line per brand.

namespace vantre {

void RegistraDriversECF() {
    RegistraDriverBematech();
    RegistraDriverDaruma();
    RegistraDriverEpson();
    RegistraDriverEscECF();
    RegistraDriverFiscNET();
    RegistraDriverSchalter();
    RegistraDriverMecaf();
    RegistraDriverUrano();
    RegistraDriverNCR();
    RegistraDriverDataRegis();
    RegistraDriversSweda();
    RegistraDriversYanco();
    RegistraDriversICash();
}

}  // namespace vantre
