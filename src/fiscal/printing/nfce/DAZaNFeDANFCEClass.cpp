#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"

#include "fiscal/model/pcnNFe.h"

namespace vantre {

void TDAZaNFeDANFCEClass::SetImprimeEmUmaLinha(bool valor) {
    if (valor == imprimeEmUmaLinha_) return;
    imprimeEmUmaLinha_ = valor;
    if (valor) imprimeEmDuasLinhas_ = false;
}

void TDAZaNFeDANFCEClass::SetImprimeEmDuasLinhas(bool valor) {
    if (valor == imprimeEmDuasLinhas_) return;
    imprimeEmDuasLinhas_ = valor;
    if (valor) imprimeEmUmaLinha_ = false;
}

std::string TDAZaNFeDANFCEClass::ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const {
    try {
        std::string r;
        if (DescricaoPagamentos.count(icaTipo)) r += FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + " ";
        if (DescricaoPagamentos.count(icaBandeira)) r += BandeiraCartaoToDescricao(aPagto.tBand) + " ";
        if (DescricaoPagamentos.count(icaAutorizacao) && !aPagto.cAut.empty()) r += "- Aut: " + aPagto.cAut;
        return r;
    } catch (const std::exception&) {
        return FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + " ";
    }
}

}  // namespace vantre
