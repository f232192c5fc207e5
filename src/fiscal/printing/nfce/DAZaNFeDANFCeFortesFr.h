#pragma once
// TDAZaNFeDANFCeFortesFr: the report form of the NFC-e receipt on the 80 mm roll. It holds two
// reports built in code on the banded model: rlVenda (the sale receipt, full or summary) and
// rlCancelamento (the cancelled receipt), filled in their before-print hooks from the print
// component's document (pNFe) and settings. One form per print: the component creates it,
// prepares one of its reports and frees it.
//
// rlVenda, in print order: company, title, environment messages and item legend; the items (one
// record per item: item line, discount, freight and surcharge lines, a gap after the last); the
// payments (totals and titles first, one line per payment, the change last); then the key, the
// consumer, the fiscal message, the QR code (or the QR code beside the consumer data), the footer
// and the end gap. rlCancelamento: company, title "DOCUMENTO CANCELADO", the taxpayer's message,
// the consumer, the fiscal data with the key, and the QR code with the protocol.

#include <memory>
#include <string>

#include "fiscal/printing/nfce/DAZaNFeDANFCeFortes.h"
#include "report/RecordSource.h"
#include "report/ReportModel.h"

namespace vantre {

struct TDAZaNFeDANFCeFortesFrControles;

class TDAZaNFeDANFCeFortesFr {
public:
    explicit TDAZaNFeDANFCeFortesFr(TDAZaNFeDANFCeFortes& AOwner);
    ~TDAZaNFeDANFCeFortesFr();
    TDAZaNFeDANFCeFortesFr(const TDAZaNFeDANFCeFortesFr&) = delete;
    TDAZaNFeDANFCeFortesFr& operator=(const TDAZaNFeDANFCeFortesFr&) = delete;

    TDAZaNFeDANFCeFortes* fDAZaNFeDANFCeFortes;
    int fNumItem = 0;
    int fNumPagto = 0;
    bool fResumido = false;
    TDAZaNFeDANFCeFiltro fFiltro = fiNenhum;

    TReport rlVenda;
    TReport rlCancelamento;

    // The widths the layout was built for: the roll's printable width (report units).
    double LarguraUtil() const { return largura_; }

private:
    double largura_ = 0;
    double escala_ = 1;  // the form's scale (NovaEscala / 96 with AlterarEscalaPadrao)
    TCallbackRecordSource itens_;
    TCallbackRecordSource pagamentos_;
    std::unique_ptr<TDAZaNFeDANFCeFortesFrControles> ctl_;

    void MontarVenda();
    void MontarCancelamento();

    // The hooks (the report's and the bands' before-print events).
    void rlVendaBeforePrint(bool& PrintIt);
    void rlCancelamentoBeforePrint(bool& PrintIt);
    void rlbItemBeforePrint(bool& PrintIt);
    void rlbDescItemBeforePrint(bool& PrintIt);
    void rlbFreteItemBeforePrint(bool& PrintIt);
    void rlbAcrescItemBeforePrint(bool& PrintIt);
    void rlbTotaisBeforePrint(bool& PrintIt);
    void rlbPagamentoBeforePrint(bool& PrintIt);
    void rlbTrocoBeforePrint(bool& PrintIt);
    void PreencherChaveConsumidorMensagem();
};

}  // namespace vantre
