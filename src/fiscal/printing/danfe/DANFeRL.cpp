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
#include "report/ReportEngine.h"
#include "report/ReportRender.h"

namespace vantre {

namespace {

void Escalar(TReportObject& o, double f) {
    o.Left *= f;
    o.Top *= f;
    o.Width *= f;
    o.Height *= f;
    if (auto* t = dynamic_cast<TReportText*>(&o)) t->Font.Size *= f;
    if (auto* p = dynamic_cast<TReportPanel*>(&o))
        for (auto& c : p->Objects) Escalar(*c, f);
    if (auto* b = dynamic_cast<TReportBand*>(&o); b && b->SubReport)
        for (auto& sb : b->SubReport->Bands) Escalar(*sb, f);
}

// The job's printing as the component sets it (AjustarReport), applied to the prepared job.
TReportPrintOptions OpcoesImpressao(TReport& primeiro, const TDAZaDFeReport& AConfig, const std::string& titulo) {
    TDFeRelatorio rel;
    rel.Report = &primeiro;
    rel.Impressao.Copies = primeiro.Copies;
    TDFeReportFortes::AjustarReport(rel, AConfig);
    rel.Impressao.Title = titulo;
    return rel.Impressao;
}

TPreparedReport PrepararJob(const std::vector<TDANFeFormulario*>& forms, const TDocumentInfo& info) {
    TReportJob job;
    static_cast<TDocumentInfo&>(job) = info;
    for (auto* f : forms) job.Reports.push_back(&f->Relatorio());
    return TReportEngine().Prepare(job);
}

}  // namespace

TDANFePreview& DANFePreview() {
    static TDANFePreview preview;
    return preview;
}

void TDANFeFormulario::AjustarEscala(const TDAZaDFeReport& AConfig) {
    if (!AConfig.AlterarEscalaPadrao || AConfig.NovaEscala <= 0 || AConfig.NovaEscala == 96) return;
    const double f = double(AConfig.NovaEscala) / 96.0;
    for (auto& b : Relatorio().Bands) Escalar(*b, f);
    if (Relatorio().SidePanel) Escalar(*Relatorio().SidePanel, f);
}

void TDANFeFormulario::AjustarInformacoesPDF() {
    Relatorio().Author = kAutorPDF;
    Relatorio().Creator = kCriadorPDF;
}

void ImprimirFormularios(const std::vector<TDANFeFormulario*>& AFormularios, const TDAZaDFeReport& AConfig,
                         const std::string& ATituloJob) {
    if (AFormularios.empty()) return;
    for (auto* f : AFormularios) f->fpAuxDiferencaPDF = 0;
    TReport& primeiro = AFormularios.front()->Relatorio();
    TReportPrintOptions opcoes = OpcoesImpressao(primeiro, AConfig, ATituloJob);
    TDocumentInfo info;
    info.Title = ATituloJob;
    TPreparedReport job = PrepararJob(AFormularios, info);
    job.Copies = opcoes.Copies;
    job.Duplex = false;
    if (AConfig.MostraPreview && DANFePreview()) {
        DANFePreview()(job, "DANFe");
        return;
    }
    PrintReport(job, opcoes);
}

void SalvarFormularioPDF(TDANFeFormulario& AFormulario, const TDAZaDFeReport& AConfig, const std::string& AFile) {
    TDFeReportFortes::AjustarFiltroPDF(AFormulario.RLPDFFilter1, AConfig, AFile);
    AFormulario.AjustarInformacoesPDF();
    AFormulario.fpAuxDiferencaPDF = 10;
    TPreparedReport pronto = TReportEngine().Prepare(AFormulario.Relatorio());
    SaveReportPDF(pronto, AFormulario.RLPDFFilter1.NomeArquivo);
}

void SalvarFormulariosPDF(const std::vector<TDANFeFormulario*>& AFormularios, const TDAZaDFeReport& AConfig,
                          std::ostream& AStream) {
    if (AFormularios.empty()) return;
    for (auto* f : AFormularios) {
        TDFeReportFortes::AjustarFiltroStream(f->RLPDFFilter1, AConfig);
        f->AjustarInformacoesPDF();
        f->fpAuxDiferencaPDF = 10;
    }
    const TPreparedReport job = PrepararJob(AFormularios, AFormularios.front()->Relatorio());
    const std::string pdf = ReportPDF(job);
    AStream.write(pdf.data(), std::streamsize(pdf.size()));
}

// ---- TfrlDANFeRL ------------------------------------------------------------------------------

TfrlDANFeRL::TfrlDANFeRL() {
    RLNFe.Name = "RLNFe";
    RLNFe.Page = TReportPage::A4();
    RLNFe.Font.Name = "Arial";
    RLNFe.BeforeReportPrint = [this](TReport&, bool&) { RLNFeBeforePrint(); };
}

void TfrlDANFeRL::Iniciar(TNFe& ANFe, TDAZaNFeDANFeRL& ADANFe) {
    fpNFe = &ANFe;
    fpDANFe = &ADANFe;
    AjustarEscala(ADANFe);
    TDFeRelatorio rel;
    rel.Report = &RLNFe;
    TDFeReportFortes::AjustarReport(rel, ADANFe);
}

std::string TfrlDANFeRL::NumeroFormatado(const TNFe& ANFe, bool AFormatar) {
    const std::string n = std::to_string(ANFe.Ide.nNF);
    return AFormatar ? FormatarNumeroDocumentoFiscal(n) : n;
}

void TfrlDANFeRL::AjustarInformacoesPDF() {
    TDANFeFormulario::AjustarInformacoesPDF();
    if (!fpNFe || !fpDANFe) return;
    const std::string numero = NumeroFormatado(*fpNFe, fpDANFe->FormatarNumeroDocumento);
    RLNFe.Title = "DANFE - Nota fiscal nº " + numero;
    RLNFe.Keywords = "Número:" + numero + "; Data de emissão: " + FormatarDataHora(fpNFe->Ide.dEmi, "dd/mm/yyyy") +
                     "; Destinatário: " + fpNFe->Dest.xNome + "; CNPJ: " + fpNFe->Dest.CNPJCPF +
                     "; Valor total: " + FormatFloatBr(fpNFe->Total.ICMSTot.vNF, ",0.00");
}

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
        default: return std::make_unique<TfrlDANFeRLRetrato>();
    }
}

void TfrlDANFeRL::Imprimir(TDAZaNFeDANFeRL& ADANFe, const std::vector<TNFe*>& ANotas) {
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    std::vector<TDANFeFormulario*> job;
    for (TNFe* nfe : ANotas) {
        forms.push_back(CriarLayout(ADANFe));
        forms.back()->Iniciar(*nfe, ADANFe);
        job.push_back(forms.back().get());
    }
    if (job.empty()) return;
    ImprimirFormularios(job, ADANFe, SomenteNumeros(ANotas.front()->infNFe.ID));
}

void TfrlDANFeRL::SalvarPDF(TDAZaNFeDANFeRL& ADANFe, TNFe& ANFe, const std::string& AFile) {
    auto form = CriarLayout(ADANFe);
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
