#pragma once
// TfrlDANFeRLPaisagem: the DANFE on A4 landscape. The same blocks and values as the portrait
// layout, with the block titles rotated at their left edge, the receipt stub as a panel of rotated
// texts beside the bands of page 1 only (the later pages use the full width), the EAN and ICMS ST
// item columns and grids of five duplicates or payments per row (at most 15 each).

#include "fiscal/printing/danfe/DANFeRLRetrato.h"

namespace vantre {

class TfrlDANFeRLPaisagem : public TfrlDANFeRLRetrato {
public:
    TfrlDANFeRLPaisagem();

    int LimiteDuplicatas() const override { return 15; }
    int LimitePagamentos() const override { return 15; }

    static constexpr double kLarguraCanhoto = 57;
    static constexpr double kLarguraDivisao = 16;

protected:
    bool Paisagem() const override { return true; }
    double TituloBloco(TReportBand& b, const std::string& nome, const std::string& linha1, const std::string& linha2,
                       double altura) override;
    std::string TextoFolha() const override { return "FL. [Page]/[PageCount]"; }
    std::string TextoSerie() const override;
    void LarguraPagina1() override;
    void AjustarColunaDesconto() override;
    void AjustarCabecalhoItens() override;
    void MontarCanhotoLateral() override;

private:
    double larguraTotal_ = 0;
};

}  // namespace vantre
