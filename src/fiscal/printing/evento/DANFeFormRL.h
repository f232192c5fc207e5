#pragma once
// TDANFeFormRL: what the A4 forms of the NF-e's event and number-voiding prints share. A form is
// made for one print: it holds its report (A4 portrait, Arial), the print component with all its
// settings, the note when one is given, and the PDF's document information; it scales itself as
// the DANFE forms do, takes the component's printer settings, and previews, prints or writes its
// report as PDF into a file or a stream.
//
// The forms read two settings of the A4 DANFE component beyond its DANFE base: its fonts and its
// watermark picture (TEstiloDANFeRL).

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>

#include "fiscal/model/pcnConversao.h"
#include "report/ReportModel.h"

namespace vantre {

class TDAZaNFeDANFEClass;
class TNFe;

// The A4 component's font settings and watermark as the forms apply them.
struct TEstiloDANFeRL {
    enum TNome : uint8_t { TimesNewRoman, CourierNew, Arial };
    TNome Nome = TimesNewRoman;
    bool Negrito = false;     // the value fields in bold
    std::string MarcadAgua;   // the watermark picture's file
};

class TDANFeFormRL {
public:
    TDANFeFormRL(TDAZaNFeDANFEClass& ADANFe, TEstiloDANFeRL AEstilo);
    virtual ~TDANFeFormRL();
    TDANFeFormRL(const TDANFeFormRL&) = delete;
    TDANFeFormRL& operator=(const TDANFeFormRL&) = delete;

    TReport& Relatorio() { return relatorio_; }
    TNFe* fpNFe = nullptr;
    TDAZaNFeDANFEClass* fpDANFe;
    TEstiloDANFeRL fpEstilo;

    // The report shown in the preview or sent to the printer (the queue's job name).
    std::string TituloJob;
    // The PDF's title and keywords (empty: not set).
    TDocumentInfo InformacoesPDF;

    // With AlterarEscalaPadrao, the form scaled by NovaEscala over the design's 96 per inch.
    void AjustarEscala();
    // Preview (with MostraPreview) or printing on the component's queue and copies.
    void ExecutarImpressao();
    // The PDF file (the filter's rules: a blank name or a folder that cannot be made raise).
    void ExecutarPDF(const std::string& AFile);
    void ExecutarPDF(std::ostream& AStream);
    // The report as it goes into a PDF of several forms: its document information set.
    TReport& RelatorioPDF();

protected:
    // Runs after the PDF output is chosen and before the report is laid out.
    virtual void AntesDoPDF() {}
    // Every text of every band in the family of the component's font (Courier one point smaller).
    void AplicarFonte();
    // A label of the layout (document data: printed as it stands).
    TReportText& Texto(TReportPanel& onde, const std::string& texto, double l, double t, double w, double h,
                       double tamanho, bool negrito = false, THAlign alinhamento = THAlign::Left);
    // The component's logo into the header's image; the header's texts start at 88 and are 650
    // wide beside a logo, at 8 and 730 wide without one.
    void AjustarCabecalho(TReportImage& logo, std::initializer_list<TReportText*> textos);
    // "PRODUÇÃO" or "HOMOLOGAÇÃO - SEM VALOR FISCAL".
    static std::string TextoAmbiente(TpcnTipoAmbiente tpAmb);

private:
    TReport relatorio_;
    bool escalado_ = false;
};

}  // namespace vantre
