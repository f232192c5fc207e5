/*
 * Points the text-file exchange at C:\tef_cshp, where the req and resp folders sit beside the
 * program vpos_tef.exe.
 */
#include "tef/DAZaTEFDCrediShop.h"

namespace vantre {

TDAZaTEFDCrediShop::TDAZaTEFDCrediShop(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpCrediShop, "CrediShop", "C:\\tef_cshp\\req\\intpos.001", "C:\\tef_cshp\\resp\\intpos.001",
               "C:\\tef_cshp\\resp\\intpos.sts", "C:\\tef_cshp\\req\\intpos.tmp", "C:\\tef_cshp\\vpos_tef.exe");
}

}  // namespace vantre
