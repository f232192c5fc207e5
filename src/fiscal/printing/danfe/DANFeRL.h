#pragma once
// The report forms of the A4 component. TDANFeFormulario is what every form of the component
// (DANFE layouts, events, voidings) offers the print operations: its report, its PDF filter and
// the PDF allowance; the operations below print forms as one chained job, or write them as PDF.
// TfrlDANFeRL is the base of the DANFE layouts: the note, the component and the texts every
// layout prints the same way.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fiscal/printing/base/DFeReportFortes.h"
#include "report/PreparedReport.h"
#include "report/ReportModel.h"

namespace vantre {

class TDAZaDFeReport;
class TDAZaNFeDANFeRL;
class TNFe;

class TDANFeFormulario {
public:
    TDANFeFormulario() = default;
    virtual ~TDANFeFormulario() = default;
    TDANFeFormulario(const TDANFeFormulario&) = delete;
    TDANFeFormulario& operator=(const TDANFeFormulario&) = delete;

    virtual TReport& Relatorio() = 0;
    TDFeFiltroPDF RLPDFFilter1;    // display name "Documento PDF"
    int fpAuxDiferencaPDF = 0;     // 0 when printing, 10 when writing PDF

    // With AlterarEscalaPadrao the form is scaled by NovaEscala / 96 (the design's density).
    void AjustarEscala(const TDAZaDFeReport& AConfig);
    // The PDF's document information: title and keywords of the form, the print's Sistema as
    // author, the program as creator.
    virtual void AjustarInformacoesPDF(const TDAZaDFeReport& AConfig);
};

// Prints the forms as one job, each numbered from its own page 1: to the preview (the installed
// report screens) when the component's MostraPreview is set, else to the printer (its queue,
// copies, duplex off, the printer dialog with MostraSetup).
void ImprimirFormularios(const std::vector<TDANFeFormulario*>& AFormularios, const TDAZaDFeReport& AConfig,
                         const std::string& ATituloJob);
// One form to the PDF file (AjustarFiltroPDF's errors raise before anything is written).
void SalvarFormularioPDF(TDANFeFormulario& AFormulario, const TDAZaDFeReport& AConfig, const std::string& AFile);
// The forms into the stream as one PDF, each numbered from its own page 1.
void SalvarFormulariosPDF(const std::vector<TDANFeFormulario*>& AFormularios, const TDAZaDFeReport& AConfig,
                          std::ostream& AStream);

class TfrlDANFeRL : public TDANFeFormulario {
public:
    TfrlDANFeRL();
    ~TfrlDANFeRL() override = default;

    TReport& Relatorio() override { return RLNFe; }
    // Gives the form its note and component; the layout fills itself when the report prepares.
    void Iniciar(TNFe& ANFe, TDAZaNFeDANFeRL& ADANFe);
    void AjustarInformacoesPDF(const TDAZaDFeReport& AConfig) override;

    // The layout chosen by TipoDANFE: landscape, simplified, else portrait.
    static std::unique_ptr<TfrlDANFeRL> CriarLayout(const TDAZaNFeDANFeRL& ADANFe);
    // The notes as one job, to the preview or the printer; the forms are freed also on failure.
    static void Imprimir(TDAZaNFeDANFeRL& ADANFe, const std::vector<TNFe*>& ANotas);
    static void SalvarPDF(TDAZaNFeDANFeRL& ADANFe, TNFe& ANFe, const std::string& AFile);
    static void SalvarPDF(TDAZaNFeDANFeRL& ADANFe, const std::vector<TNFe*>& ANotas, std::ostream& AStream);

    // The note number grouped as 000.000.000 with FormatarNumeroDocumento, else plain.
    static std::string NumeroFormatado(const TNFe& ANFe, bool AFormatar);
    // The duplicates from the (ALimite + 1)-th and the payments from the (ALimitePag + 1)-th, in
    // order, as the text that heads the additional data; empty when all fit the grids.
    static std::string DuplicatasEPagamentosExcedentes(const TNFe& ANFe, int ALimite, int ALimitePag,
                                                       bool AComPagamentos);

    TReport RLNFe;
    TNFe* fpNFe = nullptr;
    TDAZaNFeDANFeRL* fpDANFe = nullptr;
    TReportColor fpCorDestaqueProdutos{229, 229, 229, 255};
    int fpLinhasUtilizadas = 0;
    int fpQuantItens = 0;
    int fpItemAtual = 0;

protected:
    // Builds the bands (called by the layouts' constructors) and fills them before the report.
    virtual void RLNFeBeforePrint() = 0;
};

}  // namespace vantre
