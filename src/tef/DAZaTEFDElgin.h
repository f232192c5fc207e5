#pragma once
// The Elgin manager program (field files): every request carries the operation code, and it
// takes PIX payments.

#include "tef/DAZaTEFDClassTXT.h"

namespace vantre {

class TDAZaTEFDElgin : public TDAZaTEFDClassTXT {
public:
    explicit TDAZaTEFDElgin(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDElgin"; }
    void GravarCamposGerenciador() override;
    // A PIX payment: like a card payment, pending until confirmed.
    bool PIX(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "", int Moeda = 0);

    int OperacaoCRT = 0;  // sent with every request (011-000)
};

}  // namespace vantre
