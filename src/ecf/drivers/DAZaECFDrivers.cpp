/*
 * Fills the fiscal printers' model table by calling each linked brand's registration function in
 * turn. What a brand registers stays in its own unit, so the function here takes no arguments and
 * returns nothing. The calls are explicit, which also makes the linker bring in those units, and
 * an exception from one of them skips the rest.
 */
#include "ecf/drivers/DAZaECFDrivers.h"

#include "ecf/drivers/bematech/DAZaECFBematech.h"
#include "ecf/drivers/daruma/DAZaECFDaruma.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"
#include "ecf/drivers/icash/DAZaECFICash.h"
#include "ecf/drivers/mecaf/DAZaECFMecaf.h"
#include "ecf/drivers/ncr/DAZaECFNCR.h"
#include "ecf/drivers/schalter/DAZaECFSchalter.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"
#include "ecf/drivers/urano/DAZaECFUrano.h"
#include "ecf/drivers/yanco/DAZaECFYanco.h"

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
