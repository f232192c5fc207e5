#pragma once
// The file-exchange manager: a manager program reached through the request, temporary, status
// and response field files. The managers by kind derive from it and set their files in their
// constructors; its response is a TDAZaTEFDRespTXT.

#include "tef/DAZaTEFDClass.h"

namespace vantre {

class TDAZaTEFDClassTXT : public TDAZaTEFDClass {
public:
    explicit TDAZaTEFDClassTXT(TDAZaTEFD* owner);
    // A manager of the given kind and name without files of its own (they are set afterwards).
    TDAZaTEFDClassTXT(TDAZaTEFD* owner, TDAZaTEFDTipo tipo, const std::string& nome);
    std::string ClassName() const override { return "TDAZaTEFDClassTXT"; }
    bool EhArquivoTXT() const override { return true; }

protected:
    // The kind, the name and the default files of a manager (Windows drive paths map under the
    // program folder when used).
    void Configurar(TDAZaTEFDTipo tipo, const std::string& nome, const std::string& arqReq, const std::string& arqResp,
                    const std::string& arqSTS, const std::string& arqTemp, const std::string& gpExeName);
};

}  // namespace vantre
