#pragma once
// The Scope/Getcard manager program on the TEF_DIAL files: it announces the automation and its
// capabilities in every request, stamps the transaction time, and answers with separate
// customer (full or reduced) and establishment copies.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDRespScopeGetcard : public TDAZaTEFDRespTXT {
public:
    void ConteudoToProperty() override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
};

class TDAZaTEFDDialScopeGetcard : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDDialScopeGetcard(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDDialScopeGetcard"; }
    void GravarCamposGerenciador() override;
    void FinalizarRequisicao() override;
    void ProcessarResposta() override;

    bool SuportaViasDiferenciadas = true;
};

}  // namespace vantre
