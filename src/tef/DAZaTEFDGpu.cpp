/*
 * Configures a field-file manager on the TEF_GPU folders; the inherited code does the whole
 * exchange.
 */
#include "tef/DAZaTEFDGpu.h"

namespace vantre {

TDAZaTEFDGpu::TDAZaTEFDGpu(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpTefGpu, "TEF_GPU", "C:\\TEF_GPU\\req\\intpos.001", "C:\\TEF_GPU\\resp\\intpos.001",
               "C:\\TEF_GPU\\resp\\intpos.sts", "C:\\TEF_GPU\\req\\intpos.tmp", "C:\\TEF_GPU\\GPU.exe");
}

}  // namespace vantre
