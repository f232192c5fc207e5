/*
 * Points the text-file exchange at C:\Client, with requests under req, answers and status under
 * resp, and ClientSiTef.exe as the program.
 */
#include "tef/DAZaTEFDCliSiTefModular.h"

namespace vantre {

TDAZaTEFDCliSitefModular::TDAZaTEFDCliSitefModular(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpCliSiTefModular, "CliSiTefModular", "C:\\Client\\req\\intpos.001", "C:\\Client\\resp\\intpos.001",
               "C:\\Client\\resp\\intpos.sts", "C:\\Client\\req\\intpos.tmp", "C:\\Client\\ClientSiTef.exe");
}

}  // namespace vantre
