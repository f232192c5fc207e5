/*
 * Configures a field-file manager whose answers arrive under rsp, and adds no behaviour of its own
 * to the base class.
 */
#include "tef/DAZaTEFDFoxWin.h"

namespace vantre {

TDAZaTEFDFoxWin::TDAZaTEFDFoxWin(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpFoxWin, "FwTEF", "C:\\FwTEF\\req\\intpos.001", "C:\\FwTEF\\rsp\\intpos.001",
               "C:\\FwTEF\\rsp\\intpos.sts", "C:\\FwTEF\\req\\intpos.tmp", "C:\\FwTEF\\bin\\FwTEF.exe");
}

}  // namespace vantre
