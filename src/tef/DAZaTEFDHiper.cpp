/*
 * Configures a field-file manager on the HiperTEF folders, where the exchange files are spelled
 * IntPos; the inherited code does the rest.
 */
#include "tef/DAZaTEFDHiper.h"

namespace vantre {

TDAZaTEFDHiper::TDAZaTEFDHiper(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpHiperTef, "HiperTEF", "C:\\HiperTEF\\req\\IntPos.001", "C:\\HiperTEF\\resp\\IntPos.001",
               "C:\\HiperTEF\\resp\\IntPos.sts", "c:\\HiperTEF\\req\\IntPos.tmp", "C:\\HiperTEF\\HiperTEF.exe");
}

}  // namespace vantre
