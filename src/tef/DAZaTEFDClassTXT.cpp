/*
 * Gives a file-exchange manager its text-field response at construction and lets derived managers
 * set kind, name, file paths and program in one call.
 */
#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

TDAZaTEFDClassTXT::TDAZaTEFDClassTXT(TDAZaTEFD* owner) : TDAZaTEFDClass(owner) {
    // Both constructors get this response, since the longer one delegates here before setting its
    // kind and name.
    SetResp(std::make_unique<TDAZaTEFDRespTXT>());
}

TDAZaTEFDClassTXT::TDAZaTEFDClassTXT(TDAZaTEFD* owner, TDAZaTEFDTipo tipo, const std::string& nome)
    : TDAZaTEFDClassTXT(owner) {
    SetTipo(tipo);
    SetName(nome);
}

void TDAZaTEFDClassTXT::Configurar(TDAZaTEFDTipo tipo, const std::string& nome, const std::string& arqReq,
                                   const std::string& arqResp, const std::string& arqSTS, const std::string& arqTemp,
                                   const std::string& gpExeName) {
    SetTipo(tipo);
    SetName(nome);
    SetArqReq(arqReq);
    SetArqResp(arqResp);
    SetArqSTS(arqSTS);
    SetArqTemp(arqTemp);
    SetGPExeName(gpExeName);
}

}  // namespace vantre
