/*
 * Turns notes into printed or PDF documents. The static entry points create one form per note with
 * CriarLayout, bind it with Iniciar and hand the forms to the shared job functions, which join
 * their reports, prepare them and send the pages out. Filling happens during preparation, through
 * the callback set in the constructor, so whatever a layout reads then must be set beforehand. The
 * job works on plain pointers into the forms, which therefore have to live until the operation
 * returns.
 */
#include "fiscal/printing/danfe/DANFeRL.h"

#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DAZaDFeReport.h"
#include "fiscal/printing/danfe/DANFeRLPaisagem.h"
#include "fiscal/printing/danfe/DANFeRLRetrato.h"
#include "fiscal/printing/danfe/DANFeRLSimplificado.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"

namespace vantre {

namespace {

// The forms as one report form with the others chained after it, printed as the component says.
TDFeRelatorio Relatorio(const std::vector<TDANFeFormulario*>& forms, const TDAZaDFeReport& AConfig) {
    TDFeRelatorio rel;
    // Needs at least one form; the callers that take a list return early when it is empty.
    rel.Report = &forms.front()->Relatorio();
    for (size_t i = 1; i < forms.size(); ++i) rel.Encadeados.push_back(&forms[i]->Relatorio());
    // The number of copies is taken from the first form's report alone and stands for the whole
    // chain.
    rel.Impressao.Copies = rel.Report->Copies;
    TDFeReportFortes::AjustarReport(rel, AConfig);
    return rel;
}

}  // namespace

void TDANFeFormulario::AjustarEscala(const TDAZaDFeReport& AConfig) {
    TDFeReportFortes::AjustarEscala(Relatorio(), AConfig);
}

// The base version hands back the title and keywords the report already has; TfrlDANFeRL builds
// its own from the note.
void TDANFeFormulario::AjustarInformacoesPDF(const TDAZaDFeReport& AConfig) {
    TDFeReportFortes::AjustarInformacoesPDF(Relatorio(), AConfig, Relatorio().Title, Relatorio().Keywords);
}

void ImprimirFormularios(const std::vector<TDANFeFormulario*>& AFormularios, const TDAZaDFeReport& AConfig,
                         const std::string& ATituloJob) {
    if (AFormularios.empty()) return;
    // Reset before preparation, because a form saved as PDF earlier would still carry 10.
    for (auto* f : AFormularios) f->fpAuxDiferencaPDF = 0;
    TDFeRelatorio rel = Relatorio(AFormularios, AConfig);
    // Set after the configuration has been applied, so the job title replaces whatever title the
    // report had by then.
    rel.Report->Title = ATituloJob;
    rel.Impressao.Title = ATituloJob;
    TPreparedReport paginas = TDFeReportFortes::Preparar(rel);
    paginas.Title = ATituloJob;
    paginas.Duplex = false;
    TDFeReportFortes::Imprimir(rel, paginas, AConfig.MostraPreview);
}

void SalvarFormularioPDF(TDANFeFormulario& AFormulario, const TDAZaDFeReport& AConfig, const std::string& AFile) {
    TDFeReportFortes::AjustarFiltroPDF(AFormulario.RLPDFFilter1, AConfig, AFile);
    AFormulario.AjustarInformacoesPDF(AConfig);
    // Must precede Preparar, which is when the layout is filled and can read the allowance.
    AFormulario.fpAuxDiferencaPDF = 10;
    TDFeRelatorio rel = Relatorio({&AFormulario}, AConfig);
    TDFeReportFortes::SalvarPDF(TDFeReportFortes::Preparar(rel), AFormulario.RLPDFFilter1);
}

void SalvarFormulariosPDF(const std::vector<TDANFeFormulario*>& AFormularios, const TDAZaDFeReport& AConfig,
                          std::ostream& AStream) {
    // An empty list leaves the stream untouched.
    if (AFormularios.empty()) return;
    for (auto* f : AFormularios) {
        TDFeReportFortes::AjustarFiltroStream(f->RLPDFFilter1, AConfig);
        f->AjustarInformacoesPDF(AConfig);
        f->fpAuxDiferencaPDF = 10;
    }
    TDFeRelatorio rel = Relatorio(AFormularios, AConfig);
    TDFeReportFortes::SalvarPDF(TDFeReportFortes::Preparar(rel), AStream);
}

// ---- TfrlDANFeRL ------------------------------------------------------------------------------

TfrlDANFeRL::TfrlDANFeRL() {
    RLNFe.Name = "RLNFe";
    RLNFe.Page = TReportPage::A4();
    RLNFe.Font.Name = "Arial";
    // The callback keeps the form's address, which stays valid because forms cannot be copied. It
    // runs after construction is complete, so the virtual call reaches the concrete layout.
    RLNFe.BeforeReportPrint = [this](TReport&, bool&) { RLNFeBeforePrint(); };
}

// Only the addresses are kept, so the note and the component must outlive the form.
void TfrlDANFeRL::Iniciar(TNFe& ANFe, TDAZaNFeDANFeRL& ADANFe) {
    fpNFe = &ANFe;
    fpDANFe = &ADANFe;
    TDFeRelatorio rel;
    rel.Report = &RLNFe;
    TDFeReportFortes::AjustarReport(rel, ADANFe);
}

std::string TfrlDANFeRL::NumeroFormatado(const TNFe& ANFe, bool AFormatar) {
    const std::string n = std::to_string(ANFe.Ide.nNF);
    return AFormatar ? FormatarNumeroDocumentoFiscal(n) : n;
}

void TfrlDANFeRL::AjustarInformacoesPDF(const TDAZaDFeReport& AConfig) {
    // Iniciar sets the note and the component together, so this one test also covers fpDANFe
    // below.
    if (!fpNFe) return TDANFeFormulario::AjustarInformacoesPDF(AConfig);
    const std::string numero = NumeroFormatado(*fpNFe, fpDANFe->FormatarNumeroDocumento);
    TDFeReportFortes::AjustarInformacoesPDF(RLNFe, AConfig, "DANFE - Nota fiscal nº " + numero,
                     "Número:" + numero + "; Data de emissão: " + FormatarDataHora(fpNFe->Ide.dEmi, "dd/mm/yyyy") +
                     "; Destinatário: " + fpNFe->Dest.xNome + "; CNPJ: " + fpNFe->Dest.CNPJCPF +
                     "; Valor total: " + FormatFloatBr(fpNFe->Total.ICMSTot.vNF, ",0.00"));
}

// Lists what the layout's grids have no room for. With ALimite = 12 and 14 duplicates, indexes 12
// and 13 are written, the 13th and 14th; with exactly 12 the section is left out. The limits serve
// as starting indexes and must not be negative.
std::string TfrlDANFeRL::DuplicatasEPagamentosExcedentes(const TNFe& ANFe, int ALimite, int ALimitePag,
                                                         bool AComPagamentos) {
    std::string r;
    if (ANFe.Cobr.Dup.Count() > ALimite) {
        r = "DUPLICATAS (CONTINUAÇÃO):";
        for (int i = ALimite; i < ANFe.Cobr.Dup.Count(); ++i) {
            const auto& d = ANFe.Cobr.Dup[i];
            r += std::string(i == ALimite ? " " : "; ") + d.nDup + " " + FormatarDataHora(d.dVenc, "dd/mm/yyyy") +
                 " " + FormatFloatBr(d.vDup, ",0.00");
        }
    }
    if (AComPagamentos && ANFe.pag.Count() > ALimitePag) {
        // The break only separates the two sections, so payments on their own do not start with a
        // blank line.
        if (!r.empty()) r += "\r\n";
        r += "PAGAMENTOS (CONTINUAÇÃO):";
        for (int i = ALimitePag; i < ANFe.pag.Count(); ++i) {
            const auto& p = ANFe.pag[i];
            r += std::string(i == ALimitePag ? " " : "; ") + FormaPagamentoToDescricao(p.tPag, p.xPag) + " " +
                 FormatFloatBr(p.vPag, ",0.00");
        }
    }
    return r;
}

std::unique_ptr<TfrlDANFeRL> TfrlDANFeRL::CriarLayout(const TDAZaNFeDANFeRL& ADANFe) {
    switch (ADANFe.TipoDANFE) {
        case tiPaisagem: return std::make_unique<TfrlDANFeRLPaisagem>();
        case tiSimplificado: return std::make_unique<TfrlDANFeRLSimplificado>();
        // Every other value gets the portrait layout, so the result is never null.
        default: return std::make_unique<TfrlDANFeRLRetrato>();
    }
}

void TfrlDANFeRL::Imprimir(TDAZaNFeDANFeRL& ADANFe, const std::vector<TNFe*>& ANotas) {
    // Owns the forms while job holds their addresses. Growth of this vector moves the owning
    // pointers, not the forms, so those addresses stay good.
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    std::vector<TDANFeFormulario*> job;
    for (TNFe* nfe : ANotas) {
        forms.push_back(CriarLayout(ADANFe));
        forms.back()->Iniciar(*nfe, ADANFe);
        job.push_back(forms.back().get());
    }
    // Has to come before the title is built, since front() on an empty vector is undefined.
    if (job.empty()) return;
    // A job of several notes is titled after the first one.
    ImprimirFormularios(job, ADANFe, SomenteNumeros(ANotas.front()->infNFe.ID));
}

void TfrlDANFeRL::SalvarPDF(TDAZaNFeDANFeRL& ADANFe, TNFe& ANFe, const std::string& AFile) {
    auto form = CriarLayout(ADANFe);
    // The note must be bound before saving, because the PDF's title and keywords are built from
    // it.
    form->Iniciar(ANFe, ADANFe);
    SalvarFormularioPDF(*form, ADANFe, AFile);
}

void TfrlDANFeRL::SalvarPDF(TDAZaNFeDANFeRL& ADANFe, const std::vector<TNFe*>& ANotas, std::ostream& AStream) {
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    std::vector<TDANFeFormulario*> job;
    for (TNFe* nfe : ANotas) {
        forms.push_back(CriarLayout(ADANFe));
        forms.back()->Iniciar(*nfe, ADANFe);
        job.push_back(forms.back().get());
    }
    SalvarFormulariosPDF(job, ADANFe, AStream);
}

}  // namespace vantre
