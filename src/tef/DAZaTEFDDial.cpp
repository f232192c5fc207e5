/*
 * Points the text-file exchange at C:\TEF_DIAL, using intpos files in req and resp plus
 * tef_dial.exe.
 */
#include "tef/DAZaTEFDDial.h"

namespace vantre {

TDAZaTEFDDial::TDAZaTEFDDial(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpTefDial, "TEF_DIAL", "C:\\TEF_DIAL\\req\\intpos.001", "C:\\TEF_DIAL\\resp\\intpos.001",
               "C:\\TEF_DIAL\\resp\\intpos.sts", "C:\\TEF_DIAL\\req\\intpos.tmp", "C:\\TEF_DIAL\\tef_dial.exe");
}

}  // namespace vantre
