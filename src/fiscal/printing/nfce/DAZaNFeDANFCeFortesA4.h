#pragma once
// TDAZaNFeDANFCeFortesA4: the NFC-e on an A4 page instead of a roll: a receipt stub for the
// customer's signature when the consumer is named, the issuer, the item table, totals, payments
// and change, approximate taxes, the taxpayer's and the fiscal message areas, the consumer, the QR
// code and the authorisation protocol; to the printer or preview, a PDF file or a stream. Each
// print creates its report form (TfrmDAZaDANFCeFortesFrA4) and frees it, also on failure.
//
// A PDF is named NomeDocumento when set, else key + "-nfe.pdf" (key + "-cancelado-nfe.pdf" while
// Cancelada); ArquivoPDF holds the name written, and is empty after a PDF operation that failed.

#include <ostream>

#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"

namespace vantre {

class TNFe;

enum TDAZaNFeDANFCeFortesA4Filtro { fiA4Nenhum, fiA4PDF, fiA4HTML };

class TDAZaNFeDANFCeFortesA4 : public TDAZaNFeDANFCEClass {
public:
    // The note being printed (not owned); the last one printed afterwards.
    TNFe* FpNFe = nullptr;

    void ImprimirDANFE(TNFe* NFE = nullptr) override;
    // The same receipt as the full one.
    void ImprimirDANFEResumido(TNFe* NFE = nullptr) override;
    void ImprimirDANFEPDF(TNFe* NFE = nullptr) override;
    void ImprimirDANFEPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(TNFe* NFE = nullptr) override;
    void ImprimirDANFEResumidoPDF(std::ostream& AStream, TNFe* ANFe = nullptr) override;

protected:
    std::string NomeClasse() const override { return "TDAZaNFeDANFCeFortesA4"; }

private:
    friend class TfrmDAZaDANFCeFortesFrA4;
    void Imprimir(TNFe* NFE, bool resumido, TDAZaNFeDANFCeFortesA4Filtro filtro, std::ostream* stream = nullptr);
};

}  // namespace vantre
