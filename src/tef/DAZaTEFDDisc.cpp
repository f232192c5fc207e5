/*
 * Configures a field-file manager with its own folder tree; requests and answers then run through
 * the inherited code.
 */
#include "tef/DAZaTEFDDisc.h"

namespace vantre {

TDAZaTEFDDisc::TDAZaTEFDDisc(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpTefDisc, "TEF_Disc", "C:\\TEF_Disc\\req\\intpos.001", "C:\\TEF_Disc\\resp\\intpos.001",
               "C:\\TEF_Disc\\resp\\intpos.sts", "C:\\TEF_Disc\\req\\intpos.tmp", "C:\\TEF_Disc\\tef_Disc.exe");
}

}  // namespace vantre
