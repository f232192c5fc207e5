#pragma once
// TDAZaNFeDANFCEClass: the base of the NFC-e receipts (tag text for the receipt printer, the
// 80 mm report, A4). It adds the receipt's settings (roll width, final space, one-line or
// two-line items, payment descriptions, change, consumer copy) and the payment description text.

#include <cstdint>
#include <set>
#include <string>

#include "fiscal/printing/base/DAZaDFeDANFeReport.h"

namespace vantre {

struct TpagCollectionItem;
class TNFe;

enum TDescricaoPagamento : uint8_t { icaTipo, icaBandeira, icaAutorizacao };
using TDescricaoPagamentos = std::set<TDescricaoPagamento>;

class TDAZaNFeDANFCEClass : public TDAZaDFeDANFeReport {
public:
    int LarguraBobina = 302;            // report pixels
    bool ImprimeDescAcrescItem = true;  // each item's discount and surcharge lines
    bool ImprimeItens = true;           // false: the summary receipt
    bool ImprimeQRCodeLateral = false;  // the QR code beside the consumer data
    bool ImprimeLogoLateral = false;    // the logo beside the issuer data
    int EspacoFinal = 38;
    TDescricaoPagamentos DescricaoPagamentos{icaTipo, icaBandeira};
    bool ImprimeEmUmaLinha() const { return imprimeEmUmaLinha_; }
    void SetImprimeEmUmaLinha(bool valor);    // true clears ImprimeEmDuasLinhas
    bool ImprimeEmDuasLinhas() const { return imprimeEmDuasLinhas_; }
    void SetImprimeEmDuasLinhas(bool valor);  // true clears ImprimeEmUmaLinha
    bool FormatarNumeroDocumento = true;

    double vTroco = 0;           // the change given
    bool ViaConsumidor = false;  // the consumer's copy

    // The payment line: its type's name and a blank, the card brand's and a blank, "- Aut: " and
    // the authorisation code, as DescricaoPagamentos asks; the type's name and a blank when the
    // text cannot be built.
    virtual std::string ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const;

    // The consumer consultation address of the note: its urlChave, else the linked component's
    // for the note's state and environment ("Componente DAZaNFe não atribuído" without one).
    std::string URLConsultaNFCe(const TNFe& ANFe) const;
    // The QR code's content: the note's qrCode as stored when not blank, else the linked
    // component's, built from the note with the key and consumer as the receipt passes them.
    std::string ConteudoQRCodeNFCe(const TNFe& ANFe, const std::string& AChave, const std::string& AConsumidor) const;

protected:
    std::string NomeClasse() const override { return "TDAZaNFeDANFCEClass"; }

private:
    bool imprimeEmUmaLinha_ = false;
    bool imprimeEmDuasLinhas_ = false;
};

}  // namespace vantre
