#pragma once
// TDAZaNFeDANFCeFortes: the NFC-e consumer receipt and the cancelled receipt on the report engine,
// for an 80 mm roll printer, the preview, or PDF (a file or a stream). The workstation's default
// NFC-e print: the fiscal emission creates it, sets the printer (an empty name turns the preview
// on), Sistema, Site and the margins, and links it to the NF-e component, whose document list calls
// the print operations. Each print creates its report form (TDAZaNFeDANFCeFortesFr), fills it in
// the band hooks and frees it, also on failure.
//
// A PDF is named NomeDocumento when set, else after the access key: key + "-nfe.pdf", key +
// "-cancelado-nfe.pdf" for the cancelled receipt; ArquivoPDF holds the name written, and is empty
// after a PDF operation that failed (the failure reaches the caller).

#include "fiscal/printing/base/DAZaFiltroRelatorio.h"
#include <ostream>

#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"
#include "report/ReportModel.h"

namespace vantre {

class TNFe;

using TDAZaNFeDANFCeFiltro = TDAZaFiltroRelatorio;

class TDAZaNFeDANFCeFortes : public TDAZaNFeDANFCEClass {
public:
    TDAZaNFeDANFCeFortes();

    int TamanhoLogoHeight = 50;
    int TamanhoLogoWidth = 77;
    TReportFont FonteLinhaItem;  // the item lines: Lucida Console 7

    // The document being printed (not owned); the last one printed afterwards.
    TNFe* pNFe = nullptr;

    void ImprimirDANFE(TNFe* NFE = nullptr) override;
    // The cancelled receipt, printed with Cancelada set (cleared again afterwards, also on failure).
    void ImprimirDANFECancelado(TNFe* NFE = nullptr) override;
    void ImprimirDANFEResumido(TNFe* NFE = nullptr) override;
    void ImprimirDANFEPDF(TNFe* NFE = nullptr) override;
    void ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(TNFe* NFE = nullptr) override;
    void ImprimirDANFEResumidoPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    // The cancelled receipt, as it stands (Cancelada as the caller set it).
    void ImprimirEVENTO(TNFe* NFE = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* NFE = nullptr) override;
    void ImprimirEVENTOPDF(std::ostream& AStream, TNFe* NFE = nullptr) override;

protected:
    std::string NomeClasse() const override { return "TDAZaNFeDANFCeFortes"; }

private:
    friend class TDAZaNFeDANFCeFortesFr;
    // pNFe: the given document, else the first of the linked component's list; "Componente
    // DAZaNFe não atribuído" without either.
    void AtribuirNFeFortes(TNFe* NFE);
    void ImprimirRelatorioFortes(bool cancelado, bool resumido, TDAZaNFeDANFCeFiltro filtro,
                                 std::ostream* stream = nullptr);
};

}  // namespace vantre
