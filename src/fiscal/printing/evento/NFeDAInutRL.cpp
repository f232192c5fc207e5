/*
 * Builds and fills the A4 print of a number voiding. The layout class creates its bands and fields
 * once, in the constructor, and hooks the report's before-print event; the data enter the fields
 * only when the report runs. The base class keeps the order of an output: scale the form and take
 * the note, set the document information for a PDF, then run the inherited printing or export. The
 * static functions make a form for one call and drop it afterwards. The voiding and the DANFE
 * component are held by pointer and must outlive the form.
 */
#include "fiscal/printing/evento/NFeDAInutRL.h"

#include <memory>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DAZaNFeDANFEClass.h"
#include "fiscal/printing/base/DFeReportFortes.h"

namespace vantre {

namespace {

// The rows of boxes add up to this width, for example 120 + 120 + 490 = 730, so a change to one
// box has to be balanced in its row.
constexpr double kLargura = 730;
// The footer's text when the print names neither a system nor an operator.
constexpr const char* kCreditoRodape = "Vantre - vantre.com.br";

// Goes down through nested panels, because the frames sit inside the boxes made by NovoCampo and
// not directly in the band.
void PenasDe(TReportObject& o) {
    if (auto* s = dynamic_cast<TReportShape*>(&o)) s->PenWidth = 1;
    if (auto* p = dynamic_cast<TReportPanel*>(&o))
        for (auto& filho : p->Objects) PenasDe(*filho);
}

}  // namespace

TfrmNFeDAInutRL::TfrmNFeDAInutRL(TDAZaNFeDANFEClass& aDANFe, TEstiloDANFeRL AEstilo, TinutNFe& AInutNFe)
    : TDANFeFormRL(aDANFe, std::move(AEstilo)), fpInutNFe(&AInutNFe) {
    RLNFeInut().Name = "RLNFeInut";
}

TfrmNFeDAInutRL::~TfrmNFeDAInutRL() = default;

// Common first step of the three outputs. ANFe may be null; in this class that only leaves the PDF
// information untouched.
void TfrmNFeDAInutRL::Preparar(TNFe* ANFe) {
    AjustarEscala();
    fpNFe = ANFe;
}

void TfrmNFeDAInutRL::Imprimir(TNFe* ANFe) {
    Preparar(ANFe);
    ExecutarImpressao();
}

void TfrmNFeDAInutRL::SalvarPDF(const std::string& AFile, TNFe* ANFe) {
    Preparar(ANFe);
    // Has to come after Preparar, which sets the note it reads, and before ExecutarPDF, which
    // writes the document.
    AjustarInformacoesPDF();
    ExecutarPDF(AFile);
}

void TfrmNFeDAInutRL::SalvarPDF(std::ostream& AStream, TNFe* ANFe) {
    Preparar(ANFe);
    AjustarInformacoesPDF();
    ExecutarPDF(AStream);
}

void TfrmNFeDAInutRL::AjustarInformacoesPDF() {
    if (!fpNFe) return;
    const TNFe& n = *fpNFe;
    // The mask pads the number with zeros to nine digits in groups of three, so 1234 is shown with
    // five leading zeros.
    const std::string numero = FormatFloatBr(n.Ide.nNF, "000,000,000");
    InformacoesPDF.Title = "Inutilização - Nota fiscal nº " + numero;
    InformacoesPDF.Keywords = "Número:" + numero + "; Data de emissão: " + FormatDateTime("dd/mm/yyyy", n.Ide.dEmi) +
                              "; Destinatário: " + n.Dest.xNome + "; CNPJ: " + n.Dest.CNPJCPF;
}

void TfrmNFeDAInutRL::AntesDoPDF() {
    // The pens are changed on the form's own objects and stay so. The static functions make a new
    // form for each output, so a later paper print starts again from NovoCampo's width of 2.
    for (auto& b : RLNFeInut().Bands) PenasDe(*b);
}

// ---- The portrait layout ------------------------------------------------------------------

TfrmNFeDAInutRLRetrato::TfrmNFeDAInutRLRetrato(TDAZaNFeDANFEClass& aDANFe, TEstiloDANFeRL AEstilo, TinutNFe& AInutNFe)
    : TfrmNFeDAInutRL(aDANFe, std::move(AEstilo), AInutNFe) {
    // Must precede the handler's first run, since PreencherDados writes through the pointers set
    // here.
    Montar();
    TituloJob = "Inutilização";
    // The flag is captured by value and lives inside the mutable handler. Margins and font are
    // applied on the first run only, as AplicarFonte alters the texts themselves and takes a point
    // off for Courier; the data are filled in again on each run.
    bool ajustado = false;
    RLNFeInut().BeforeReportPrint = [this, ajustado](TReport& rep, bool&) mutable {
        if (!ajustado) {
            TDFeReportFortes::AjustarMargem(rep, *fpDANFe);
            AplicarFonte();
            ajustado = true;
        }
        PreencherDados();
    };
}

void TfrmNFeDAInutRLRetrato::Imprimir(TDAZaNFeDANFEClass& aDANFe, const TEstiloDANFeRL& AEstilo, TinutNFe& AInutNFe,
                                      TNFe* ANFe) {
    auto form = std::make_unique<TfrmNFeDAInutRLRetrato>(aDANFe, AEstilo, AInutNFe);
    // The qualified name is needed: the static functions of this class hide the base class's
    // methods of the same name.
    form->TfrmNFeDAInutRL::Imprimir(ANFe);
}

void TfrmNFeDAInutRLRetrato::SalvarPDF(TDAZaNFeDANFEClass& aDANFe, const TEstiloDANFeRL& AEstilo, TinutNFe& AInutNFe,
                                       const std::string& AFile, TNFe* ANFe) {
    auto form = std::make_unique<TfrmNFeDAInutRLRetrato>(aDANFe, AEstilo, AInutNFe);
    form->TfrmNFeDAInutRL::SalvarPDF(AFile, ANFe);
}

void TfrmNFeDAInutRLRetrato::SalvarPDF(TDAZaNFeDANFEClass& aDANFe, const TEstiloDANFeRL& AEstilo, TinutNFe& AInutNFe,
                                       std::ostream& AStream, TNFe* ANFe) {
    auto form = std::make_unique<TfrmNFeDAInutRLRetrato>(aDANFe, AEstilo, AInutNFe);
    form->TfrmNFeDAInutRL::SalvarPDF(AStream, ANFe);
}

// Adds a framed box with a small caption and returns the empty value text below it, for
// PreencherDados to fill. Inner positions count from the box: at the default height of 32 the
// value starts at 13 and is 32 - 15 = 17 high, so it ends at 30, inside the frame.
TReportText& TfrmNFeDAInutRLRetrato::NovoCampo(TReportPanel& banda, const std::string& rotulo, double l, double t,
                                               double w, double h) {
    auto& caixa = banda.Add<TReportPanel>();
    caixa.Left = l;
    caixa.Top = t;
    caixa.Width = w;
    caixa.Height = h;
    caixa.AutoSize = false;
    auto& moldura = caixa.Add<TReportShape>();
    moldura.Width = w;
    moldura.Height = h;
    moldura.PenWidth = 2;
    Texto(caixa, rotulo, 3, 2, w - 6, 10, 6);
    TReportText& valor = Texto(caixa, "", 3, 13, w - 6, h - 15, 9);
    // The box has a fixed size, so a long value, such as the status with its reason, is made
    // smaller to fit.
    valor.ShrinkToFit = true;
    return valor;
}

void TfrmNFeDAInutRLRetrato::Montar() {
    TReport& rep = RLNFeInut();

    rlb_01_Titulo = &rep.AddBand(TBandKind::Title, 80, "rlb_01_Titulo");
    rliLogo = &rlb_01_Titulo->Add<TReportImage>("rliLogo");
    rliLogo->Left = 4;
    rliLogo->Top = 4;
    // The logo ends at 4 + 76 = 80, clear of the 88 at which AjustarCabecalho starts the texts
    // beside it. The titles below are placed for a form without a logo.
    rliLogo->Width = 76;
    rliLogo->Height = 64;
    rllTitulo = &Texto(*rlb_01_Titulo, "INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E", 8, 6, kLargura, 24, 14, true,
                       THAlign::Center);
    rllMsg1 = &Texto(*rlb_01_Titulo, "Não possui valor fiscal, simples representação do fato indicado abaixo.", 8,
                     36, kLargura, 14, 9, false, THAlign::Center);
    rllMsg2 = &Texto(*rlb_01_Titulo, "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", 8, 52, kLargura, 14,
                     9, false, THAlign::Center);

    rlb_03_Inutilizacao = &rep.AddBand(TBandKind::Title, 180, "rlb_03_Inutilizacao");
    Texto(*rlb_03_Inutilizacao, "INUTILIZAÇÃO DE NUMERAÇÃO", 0, 4, kLargura, 14, 9, true);
    // Boxes touch each other: a left plus its width is the next left, and the rows step by the box
    // height of 32 (20, 52, 84). The last row ends at 116, just above the justification's caption
    // at 120.
    rllOrgao = &NovoCampo(*rlb_03_Inutilizacao, "ORGÃO", 0, 20, 120);
    rllModelo = &NovoCampo(*rlb_03_Inutilizacao, "MODELO", 120, 20, 120);
    rllProtocolo = &NovoCampo(*rlb_03_Inutilizacao, "Nº PROTOCOLO", 240, 20, 490);
    rllTipoAmbiente = &NovoCampo(*rlb_03_Inutilizacao, "AMBIENTE", 0, 52, 240);
    rllSerie = &NovoCampo(*rlb_03_Inutilizacao, "SÉRIE", 240, 52, 120);
    rllAno = &NovoCampo(*rlb_03_Inutilizacao, "ANO", 360, 52, 120);
    rllNumeracao = &NovoCampo(*rlb_03_Inutilizacao, "NÚMERAÇÃO INUTILIZADA", 480, 52, 250);
    rllStatus = &NovoCampo(*rlb_03_Inutilizacao, "STATUS", 0, 84, kLargura);
    Texto(*rlb_03_Inutilizacao, "JUSTIFICATIVA", 0, 120, kLargura, 14, 9, true);
    rlmJustificativa = &Texto(*rlb_03_Inutilizacao, "", 2, 136, kLargura - 4, 14, 9);
    rlmJustificativa->Name = "rlmJustificativa";
    // The justification has no fixed length, so it wraps and grows downwards; it is the lowest
    // object of the band and has nothing beneath it to run into.
    rlmJustificativa->WordWrap = true;
    rlmJustificativa->AutoGrow = true;

    rlb_07_Rodape = &rep.AddBand(TBandKind::PageFooter, 20, "rlb_07_Rodape");
    auto& linha = rlb_07_Rodape->Add<TReportLine>();
    linha.Width = kLargura;
    rllDataHoraImpressao = &Texto(*rlb_07_Rodape, "", 0, 5, 360, 12, 7);
    rllDataHoraImpressao->Name = "rllDataHoraImpressao";
    rllblSistema = &Texto(*rlb_07_Rodape, "", 360, 5, kLargura - 360, 12, 7, false, THAlign::Right);
    rllblSistema->Name = "rllblSistema";
}

void TfrmNFeDAInutRLRetrato::PreencherDados() {
    AjustarCabecalho(*rliLogo, {rllTitulo, rllMsg1, rllMsg2});

    // The fields come from the authority's answer and not from the request, so the form shows what
    // was registered, including the status and its reason. The authority is printed as its numeric
    // code.
    const TRetInutNFe& r = fpInutNFe->RetInutNFe();
    rllOrgao->Text = std::to_string(r.cUF);
    rllTipoAmbiente->Text = TextoAmbiente(r.tpAmb);
    rllAno->Text = std::to_string(r.ano);
    rllModelo->Text = std::to_string(r.Modelo);
    rllSerie->Text = std::to_string(r.Serie);
    rllNumeracao->Text = std::to_string(r.nNFIni) + " a " + std::to_string(r.nNFFin);
    rllStatus->Text = std::to_string(r.cStat) + " - " + r.xMotivo;
    rllProtocolo->Text = r.nProt + " " + FormatarDataHora(r.dhRecbto, "DD/MM/YYYY hh:nn:ss");
    rlmJustificativa->Text = r.xJust;

    rllDataHoraImpressao->Text =
        "DATA E HORA DA IMPRESSÃO: " + FormatarDataHora(Clock::Now(), "DD/MM/YYYY hh:nn:ss");
    // System "PDV" with operator "op1" gives "PDV - op1"; either one alone stands without the
    // dash, and with neither the constant credit text is used.
    std::string sistema = Trim(fpDANFe->Sistema);
    const std::string& usuario = fpDANFe->Usuario;
    if (!usuario.empty()) sistema = sistema.empty() ? usuario : sistema + " - " + usuario;
    rllblSistema->Text = sistema.empty() ? kCreditoRodape : sistema;
}

}  // namespace vantre
