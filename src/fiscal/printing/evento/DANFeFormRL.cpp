/*
 * Holds what the report forms share: the A4 report, the fonts, the header with or without a logo,
 * and the runs to printer, preview, PDF file or stream. A derived form adds its bands and texts to
 * the one report kept here, scales it, sets TituloJob or InformacoesPDF and then calls
 * ExecutarImpressao or ExecutarPDF.
 */
#include "fiscal/printing/evento/DANFeFormRL.h"

#include <ostream>

#include "fiscal/printing/base/DAZaNFeDANFEClass.h"
#include "fiscal/printing/base/DFeReportFortes.h"

namespace vantre {

namespace {

// Walks down through nested panels, so texts inside field boxes are reached as well. Courier New
// is a wide face and loses one point, 8 becoming 7; a second pass would make it 6, so apply it
// once per form.
void FonteDe(TReportObject& o, const TEstiloDANFeRL& estilo) {
    if (auto* t = dynamic_cast<TReportText*>(&o)) {
        switch (estilo.Nome) {
            case TEstiloDANFeRL::TimesNewRoman: t->Font.Name = "Times New Roman"; break;
            case TEstiloDANFeRL::CourierNew:
                t->Font.Name = "Courier New";
                t->Font.Size -= 1;
                break;
            case TEstiloDANFeRL::Arial: t->Font.Name = "Arial"; break;
        }
    }
    if (auto* p = dynamic_cast<TReportPanel*>(&o))
        for (auto& filho : p->Objects) FonteDe(*filho, estilo);
}

}  // namespace

TDANFeFormRL::TDANFeFormRL(TDAZaNFeDANFEClass& ADANFe, TEstiloDANFeRL AEstilo)
    : fpDANFe(&ADANFe), fpEstilo(std::move(AEstilo)) {
    relatorio_.Page = TReportPage::A4();
    relatorio_.Font.Name = "Arial";
    relatorio_.Title = "DANFe";
    TituloJob = "DANFe";
}

TDANFeFormRL::~TDANFeFormRL() = default;

void TDANFeFormRL::AjustarEscala() {
    // Scaling again would compound, so repeated preparation of the same form must stop here.
    if (escalado_) return;
    escalado_ = true;
    TDFeReportFortes::AjustarEscala(relatorio_, *fpDANFe);
}

void TDANFeFormRL::AplicarFonte() {
    for (auto& b : relatorio_.Bands) FonteDe(*b, fpEstilo);
}

TReportText& TDANFeFormRL::Texto(TReportPanel& onde, const std::string& texto, double l, double t, double w,
                                 double h, double tamanho, bool negrito, THAlign alinhamento) {
    TReportText& r = relatorio_.AddText(onde, texto, l, t, w, h);
    r.Font.Size = tamanho;
    r.Font.Bold = negrito;
    r.HAlign = alinhamento;
    r.Literal = true;
    return r;
}

void TDANFeFormRL::AjustarCabecalho(TReportImage& logo, std::initializer_list<TReportText*> textos) {
    const bool comLogo = TDFeReportFortes::CarregarLogo(logo, fpDANFe->Logo);
    for (TReportText* t : textos) {
        // Both cases end at the same right edge: 88 + 650 and 8 + 730 are 738.
        t->Left = comLogo ? 88 : 8;
        t->Width = comLogo ? 650 : 730;
    }
}

std::string TDANFeFormRL::TextoAmbiente(TpcnTipoAmbiente tpAmb) {
    // Any value other than production prints the notice of no fiscal value.
    return tpAmb == taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL";
}

void TDANFeFormRL::ExecutarImpressao() {
    TDFeRelatorio job;
    job.Report = &relatorio_;
    TDFeReportFortes::AjustarReport(job, *fpDANFe);
    // Set after AjustarReport, so TituloJob is the title that stands.
    relatorio_.Title = TituloJob;
    job.Impressao.Title = TituloJob;
    TDFeReportFortes::Imprimir(job, TDFeReportFortes::Preparar(job), fpDANFe->MostraPreview);
}

TReport& TDANFeFormRL::RelatorioPDF() {
    TDFeReportFortes::AjustarInformacoesPDF(relatorio_, *fpDANFe, InformacoesPDF.Title, InformacoesPDF.Keywords);
    // The hook runs last, when title and keywords are already in the report.
    AntesDoPDF();
    return relatorio_;
}

void TDANFeFormRL::ExecutarPDF(const std::string& AFile) {
    TDFeFiltroPDF filtro;
    TDFeReportFortes::AjustarFiltroPDF(filtro, *fpDANFe, AFile);
    TDFeRelatorio job;
    // RelatorioPDF must be called before Preparar, so that the prepared pages come from the
    // finished report.
    job.Report = &RelatorioPDF();
    TDFeReportFortes::SalvarPDF(TDFeReportFortes::Preparar(job), filtro);
}

void TDANFeFormRL::ExecutarPDF(std::ostream& AStream) {
    TDFeFiltroPDF filtro;
    TDFeReportFortes::AjustarFiltroStream(filtro, *fpDANFe);
    TDFeRelatorio job;
    job.Report = &RelatorioPDF();
    TDFeReportFortes::SalvarPDF(TDFeReportFortes::Preparar(job), AStream);
}

}  // namespace vantre
