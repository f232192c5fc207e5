#pragma once
// The A4 print of a number voiding ("inutilização": a range of note numbers declared as never to
// be used), from the tax authority's answer: no fiscal value, a plain representation of the fact.
// TfrmNFeDAInutRL holds the voiding, the note (when given) and the report; TfrmNFeDAInutRLRetrato
// lays the portrait form out and fills it before it prints:
//
//   rlb_01_Titulo        title: "INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E" and the "not fiscal" lines
//   rlb_03_Inutilizacao  authority, model, protocol, environment, series, year, the voided range,
//                        status and the justification
//   rlb_07_Rodape        page footer: a line, the print time and the system text

#include <iosfwd>
#include <string>

#include "fiscal/printing/evento/DANFeFormRL.h"

namespace vantre {

class TinutNFe;

class TfrmNFeDAInutRL : public TDANFeFormRL {
public:
    TfrmNFeDAInutRL(TDAZaNFeDANFEClass& aDANFe, TEstiloDANFeRL AEstilo, TinutNFe& AInutNFe);
    ~TfrmNFeDAInutRL() override;

    TReport& RLNFeInut() { return Relatorio(); }
    TinutNFe* fpInutNFe;

    void Imprimir(TNFe* ANFe);
    // With a note, the PDF's title and keywords name it; every frame drawn with a 1-pixel pen.
    void SalvarPDF(const std::string& AFile, TNFe* ANFe);
    void SalvarPDF(std::ostream& AStream, TNFe* ANFe);

protected:
    void Preparar(TNFe* ANFe);
    void AjustarInformacoesPDF();
    void AntesDoPDF() override;
};

class TfrmNFeDAInutRLRetrato : public TfrmNFeDAInutRL {
public:
    TfrmNFeDAInutRLRetrato(TDAZaNFeDANFEClass& aDANFe, TEstiloDANFeRL AEstilo, TinutNFe& AInutNFe);

    static void Imprimir(TDAZaNFeDANFEClass& aDANFe, const TEstiloDANFeRL& AEstilo, TinutNFe& AInutNFe,
                         TNFe* ANFe = nullptr);
    static void SalvarPDF(TDAZaNFeDANFEClass& aDANFe, const TEstiloDANFeRL& AEstilo, TinutNFe& AInutNFe,
                          const std::string& AFile, TNFe* ANFe = nullptr);
    static void SalvarPDF(TDAZaNFeDANFEClass& aDANFe, const TEstiloDANFeRL& AEstilo, TinutNFe& AInutNFe,
                          std::ostream& AStream, TNFe* ANFe = nullptr);

private:
    TReportText& NovoCampo(TReportPanel& banda, const std::string& rotulo, double l, double t, double w, double h = 32);
    void Montar();
    void PreencherDados();

    TReportBand *rlb_01_Titulo, *rlb_03_Inutilizacao, *rlb_07_Rodape;
    TReportImage* rliLogo;
    TReportText *rllTitulo, *rllMsg1, *rllMsg2;
    TReportText *rllOrgao, *rllModelo, *rllProtocolo, *rllTipoAmbiente, *rllSerie, *rllAno, *rllNumeracao, *rllStatus,
        *rlmJustificativa;
    TReportText *rllDataHoraImpressao, *rllblSistema;
};

}  // namespace vantre
