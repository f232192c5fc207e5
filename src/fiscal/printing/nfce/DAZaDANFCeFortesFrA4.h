#pragma once
// TfrmDAZaDANFCeFortesFrA4: the report form of the NFC-e on A4 (rlReportA4, 794 x 1123 units),
// built in code on the banded model and filled in its hooks from the print component's note.
// In print order: the receipt stub and its dividing line (page 1, a named consumer only); the
// issuer and the document title; the item column titles; one line per item; the totals; the
// payments and the change; the approximate taxes; the taxpayer's and the fiscal message areas; the
// consumer; the QR code, the system text and the protocol.

#include <memory>
#include <string>

#include "fiscal/printing/nfce/DAZaNFeDANFCeFortesA4.h"
#include "report/RecordSource.h"
#include "report/ReportModel.h"

namespace vantre {

struct TfrmDAZaDANFCeFortesFrA4Controles;

class TfrmDAZaDANFCeFortesFrA4 {
public:
    explicit TfrmDAZaDANFCeFortesFrA4(TDAZaNFeDANFCeFortesA4& AOwner);
    ~TfrmDAZaDANFCeFortesFrA4();
    TfrmDAZaDANFCeFortesFrA4(const TfrmDAZaDANFCeFortesFrA4&) = delete;
    TfrmDAZaDANFCeFortesFrA4& operator=(const TfrmDAZaDANFCeFortesFrA4&) = delete;

    TReport rlReportA4;
    int FNumItem = 0;
    int FNumPag = 0;
    TDAZaNFeDANFCeFortesA4* FDAZaNFeDANFCeFortesA4;
    TDAZaNFeDANFCeFortesA4Filtro FFiltro = fiA4Nenhum;
    bool FResumido = false;
    // The stub sentence, "%s" standing for the issuer's name.
    std::string FRecebemoDe = "RECEBEMOS DE %s OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO";

private:
    TCallbackRecordSource itens_;
    TCallbackRecordSource pagamentos_;
    std::unique_ptr<TfrmDAZaDANFCeFortesFrA4Controles> ctl_;
    double largura_ = 0;

    void Montar();
    void rlReportA4BeforePrint(bool& PrintIt);
    void RLBand4BeforePrint(bool& PrintIt);
    void RLBand7BeforePrint(bool& PrintIt);
};

}  // namespace vantre
