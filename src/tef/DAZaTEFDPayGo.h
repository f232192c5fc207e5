#pragma once
// The PayGo manager program, reached through its field files (C:\PAYGO\REQ and RESP, or the
// TEF_DIAL folders of an older installation): it announces the automation and its capabilities in
// every request, and answers with separate customer (full or reduced) and merchant copies and
// the card data, whose network code is looked up in the PayGo networks table.

#include "tef/DAZaTEFDDialScopeGetcard.h"

namespace vantre {

// PayGo's answer: the copies, card type, financing type and confirmation are read as the
// Scope/Getcard answer reads them (the same field numbers); PayGo adds the authorising network
// (739, looked up in the networks table), the masked card number (740), the holder (741), the
// expiry (747) and the administrator (748).
class TDAZaTEFDRespPayGo : public TDAZaTEFDRespScopeGetcard {
public:
    TDAZaTEFDRespPayGo() { TipoGP = TDAZaTEFDTipo::gpPayGo; }
    void ConteudoToProperty() override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
};

// PayGo's requests are Scope/Getcard's (the automation's fields, the receipt time stamp, backups
// only of answers that wait for a confirmation) with its own layout version (733), its own
// capability number (706) and its name (725) on CRT, ADM and CNC.
class TDAZaTEFDPayGo : public TDAZaTEFDDialScopeGetcard {
public:
    explicit TDAZaTEFDPayGo(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDPayGo"; }
    void Inicializar() override;
    void GravarCamposGerenciador() override;
    void FinalizarRequisicao() override;

    // Capabilities announced to the PayGo program (field 706), with SuportaViasDiferenciadas.
    bool SuportaReajusteValor = false;
    bool SuportaNSUEstendido = true;
};

}  // namespace vantre
