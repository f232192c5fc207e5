/*
 * Points the shared field-file manager at the TEF_DIAL request and response folders, but at a
 * program under DPOS8.
 */
#include "tef/DAZaTEFDDirecao.h"

namespace vantre {

TDAZaTEFDDirecao::TDAZaTEFDDirecao(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpTefDirecao, "TEF_Direcao", "C:\\TEF_DIAL\\req\\intpos.001", "C:\\TEF_DIAL\\resp\\intpos.001",
               "C:\\TEF_DIAL\\resp\\intpos.sts", "C:\\TEF_DIAL\\req\\intpos.tmp", "C:\\DPOS8\\Bin\\GPDirecao.exe");
}

}  // namespace vantre
