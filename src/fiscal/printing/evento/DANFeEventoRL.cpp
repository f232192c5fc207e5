/*
 * Builds and fills the A4 page of one NF-e event, then hands it to the print and PDF steps of
 * TDANFeFormRL. The portrait form's constructor lays out the bands with empty values and installs
 * a BeforeReportPrint handler. Imprimir, SalvarPDF or PrepararPDF then scale the report and store
 * the note, and the handler adjusts the layout and writes the texts when the report is about to
 * print. The event is held by pointer from construction on; the note arrives with Preparar and may
 * be null. The fields are reached later through pointers saved while building.
 */
#include "fiscal/printing/evento/DANFeEventoRL.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DAZaNFeDANFEClass.h"
#include "fiscal/printing/base/DFeReportFortes.h"

namespace vantre {

namespace {

// The boxes of each row add up to this width, such as 500 + 230 or 400 + 210 + 120, so changing it
// means redoing the rows in Montar and MontarParte.
constexpr double kLargura = 730;  // the bands' width
constexpr const char* kMascaraData = "DD/MM/YYYY hh:nn:ss";

// Positions from 1, as the key's fields are given; what lies beyond the text is empty.
std::string Copia(const std::string& s, size_t de, size_t n) {
    // Both tests guard the substr below: de - 1 would wrap around for 0, and substr throws when it
    // starts beyond the end. Copia(ch, 21, 2) reads the characters at indexes 20 and 21.
    if (de == 0 || de > s.size()) return "";
    return s.substr(de - 1, n);
}

std::string Endereco(const std::string& xLgr, const std::string& nro, const std::string& xCpl) {
    std::string r = xLgr + ", " + nro;
    // A complement of blanks alone counts as none, so the address does not end in stray spaces.
    if (!Trim(xCpl).empty()) r += " " + xCpl;
    return r;
}

// The number of the note as its DANFE prints it.
std::string NumeroNota(const TNFe& nfe, bool agrupado) {
    // Grouped, the number is padded to nine digits: 1234 becomes the groups 000, 001 and 234.
    // Ungrouped it stays 1234.
    return agrupado ? FormatFloatBr(nfe.Ide.nNF, "000,000,000") : std::to_string(nfe.Ide.nNF);
}

}  // namespace

// ---- The base form ------------------------------------------------------------------------

TfrlDANFeEventoRL::TfrlDANFeEventoRL(TDAZaNFeDANFEClass& ADANFe, TEstiloDANFeRL AEstilo,
                                     TInfEventoCollectionItem& AEvento)
    : TDANFeFormRL(ADANFe, std::move(AEstilo)), fpEventoNFe(&AEvento) {
    // The event is kept by address, not copied, so it must outlive the form.
    RLEvento().Name = "RLEvento";
}

TfrlDANFeEventoRL::~TfrlDANFeEventoRL() = default;

// Must run before the report does: AjustarLayout and PreencherDados decide by fpNFe what to show.
// Calling it twice is harmless to the scale, which AjustarEscala applies once.
void TfrlDANFeEventoRL::Preparar(TNFe* ANFe) {
    AjustarEscala();
    fpNFe = ANFe;
}

void TfrlDANFeEventoRL::Imprimir(TNFe* ANFe) {
    Preparar(ANFe);
    // Without a preview or a note the job keeps the title "DANFe" given by the base constructor.
    if (fpDANFe->MostraPreview && fpNFe) TituloJob = SomenteNumeros(fpNFe->infNFe.ID);
    ExecutarImpressao();
}

void TfrlDANFeEventoRL::SalvarPDF(const std::string& AFile, TNFe* ANFe) {
    // Preparar comes first because AjustarInformacoesPDF reads the note it stores.
    Preparar(ANFe);
    AjustarInformacoesPDF();
    ExecutarPDF(AFile);
}

void TfrlDANFeEventoRL::SalvarPDF(std::ostream& AStream, TNFe* ANFe) {
    Preparar(ANFe);
    AjustarInformacoesPDF();
    ExecutarPDF(AStream);
}

// Stops short of producing the PDF: the caller still has to run the report, and the handler fills
// it then.
void TfrlDANFeEventoRL::PrepararPDF(TNFe* ANFe) {
    Preparar(ANFe);
    AjustarInformacoesPDF();
}

void TfrlDANFeEventoRL::AjustarInformacoesPDF() {
    // With no note the title and keywords stay as they were, since every part of them comes from
    // the note.
    if (!fpNFe) return;
    const TNFe& n = *fpNFe;
    const std::string numero = NumeroNota(n, fpDANFe->FormatarNumeroDocumento);
    InformacoesPDF.Title = "Evento - Nota fiscal nº " + numero;
    InformacoesPDF.Keywords = "Número:" + numero + "; Data de emissão: " + FormatDateTime("DD/MM/YYYY", n.Ide.dEmi) +
                              "; Destinatário: " + n.Dest.xNome + "; CNPJ: " + n.Dest.CNPJCPF +
                              "; Valor total: " + FormatFloatBr(n.Total.ICMSTot.vNF, ",0.00");
}

// ---- The portrait layout ------------------------------------------------------------------

TfrlDANFeEventoRLRetrato::TfrlDANFeEventoRLRetrato(TDAZaNFeDANFEClass& ADANFe, TEstiloDANFeRL AEstilo,
                                                   TInfEventoCollectionItem& AEvento)
    : TfrlDANFeEventoRL(ADANFe, std::move(AEstilo), AEvento) {
    Montar();
    bool ajustado = false;
    // The layout waits for this handler because the constructor runs before Preparar has set the
    // note. It is applied once per form, as AplicarFonte lowers the Courier New size on each call,
    // while the texts are written again on every run. The flag lives inside the lambda, and the
    // captured this ties the handler to this form object.
    RLEvento().BeforeReportPrint = [this, ajustado](TReport&, bool&) mutable {
        if (!ajustado) {
            AjustarLayout();
            ajustado = true;
        }
        PreencherDados();
    };
}

void TfrlDANFeEventoRLRetrato::Imprimir(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo,
                                        TInfEventoCollectionItem& FEventoNFe, TNFe* ANFe) {
    auto form = std::make_unique<TfrlDANFeEventoRLRetrato>(ADANFe, AEstilo, FEventoNFe);
    // The qualified name is needed: the static Imprimir of this class hides the inherited one, so
    // a plain call would find only the static function and its different parameters. The SalvarPDF
    // functions below do the same.
    form->TfrlDANFeEventoRL::Imprimir(ANFe);
}

void TfrlDANFeEventoRLRetrato::SalvarPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo,
                                         TInfEventoCollectionItem& FEventoNFe, const std::string& AFile, TNFe* ANFe) {
    auto form = std::make_unique<TfrlDANFeEventoRLRetrato>(ADANFe, AEstilo, FEventoNFe);
    form->TfrlDANFeEventoRL::SalvarPDF(AFile, ANFe);
}

void TfrlDANFeEventoRLRetrato::SalvarPDF(TDAZaNFeDANFEClass& ADANFe, const TEstiloDANFeRL& AEstilo,
                                         TInfEventoCollectionItem& FEventoNFe, std::ostream& AStream, TNFe* ANFe) {
    auto form = std::make_unique<TfrlDANFeEventoRLRetrato>(ADANFe, AEstilo, FEventoNFe);
    form->TfrlDANFeEventoRL::SalvarPDF(AStream, ANFe);
}

// Makes a framed box with a small caption on top and an empty value under it. The value starts at
// 12 and takes h - 13, so the default height of 30 leaves 17 for it and the access key's 40 leaves
// 27. PreencherDados writes the text later through the returned pointers.
TfrlDANFeEventoRLRetrato::Campo TfrlDANFeEventoRLRetrato::NovoCampo(TReportPanel& banda, const std::string& rotulo,
                                                                    double l, double t, double w, double h) {
    Campo c;
    c.Caixa = &banda.Add<TReportPanel>();
    c.Caixa->Left = l;
    c.Caixa->Top = t;
    c.Caixa->Width = w;
    c.Caixa->Height = h;
    c.Caixa->Frame = true;
    c.Caixa->AutoSize = false;
    Texto(*c.Caixa, rotulo, 2, 1, w - 4, 10, 6);
    c.Valor = &Texto(*c.Caixa, "", 2, 12, w - 4, h - 13, 8);
    // The box has a fixed size, so a long name or address is made smaller instead of growing the
    // row.
    c.Valor->ShrinkToFit = true;
    valores_.push_back(c.Valor);
    return c;
}

// c must point to nine entries. Their order is a contract with the emit and dest arrays of
// PreencherDados, which are copied in by index; moving a field here means moving it there. The
// three rows start at 18, 48 and 78 and end at 108, within the 112 of the band.
void TfrlDANFeEventoRLRetrato::MontarParte(TReportBand& banda, const std::string& titulo, Campo* c) {
    Texto(banda, titulo, 0, 2, kLargura, 14, 9, true);
    c[0] = NovoCampo(banda, "NOME / RAZÃO SOCIAL", 0, 18, 500);
    c[1] = NovoCampo(banda, "CNPJ / CPF", 500, 18, 230);
    c[2] = NovoCampo(banda, "ENDEREÇO", 0, 48, 400);
    c[3] = NovoCampo(banda, "BAIRRO / DISTRITO", 400, 48, 210);
    c[4] = NovoCampo(banda, "CEP", 610, 48, 120);
    c[5] = NovoCampo(banda, "MUNICÍPIO", 0, 78, 400);
    c[6] = NovoCampo(banda, "FONE / FAX", 400, 78, 150);
    c[7] = NovoCampo(banda, "UF", 550, 78, 50);
    c[8] = NovoCampo(banda, "INSCRIÇÃO ESTADUAL", 600, 78, 130);
}

// Creates every band and object once, with no data from the event or note. PosicionarMarcaDagua
// lists the bands from the header to the correction in the order they are added here, so a new or
// moved band must be changed in both places.
void TfrlDANFeEventoRLRetrato::Montar() {
    TReport& rep = RLEvento();
    // Makes a free text that wraps and grows with its content, unlike the boxed fields. It does
    // not add itself to valores_; each caller does that, or the bold setting would miss it.
    auto Memo = [this](TReport&, TReportPanel& onde, const std::string& nome, double t) -> TReportText& {
        TReportText& m = Texto(onde, "", 2, t, kLargura - 4, 14, 8);
        m.Name = nome;
        m.WordWrap = true;
        m.AutoGrow = true;
        return m;
    };

    rlbCabecalho = &rep.AddBand(TBandKind::PageHeader, 76, "rlbCabecalho");
    rliLogo = &rlbCabecalho->Add<TReportImage>("rliLogo");
    rliLogo->Left = 4;
    rliLogo->Top = 4;
    rliLogo->Width = 76;
    rliLogo->Height = 64;
    // Position and width of the three header texts are provisional: AjustarCabecalho sets them
    // again on each run, depending on whether a logo loads.
    rllTitulo = &Texto(*rlbCabecalho, "NOME DO EVENTO", 8, 6, kLargura, 24, 14, true, THAlign::Center);
    rllTitulo->Name = "rllTitulo";
    rllTitulo->ShrinkToFit = true;
    rllMsg1 = &Texto(*rlbCabecalho, "Não possui valor fiscal. Simples representação do evento indicado abaixo.", 8,
                     36, kLargura, 14, 9, false, THAlign::Center);
    rllMsg2 = &Texto(*rlbCabecalho, "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", 8, 52, kLargura, 14,
                     9, false, THAlign::Center);

    rlbNFe = &rep.AddBand(TBandKind::Title, 100, "rlbNFe");
    Texto(*rlbNFe, "NOTA FISCAL ELETRÔNICA", 0, 4, kLargura, 14, 9, true);
    rllModelo = NovoCampo(*rlbNFe, "MODELO", 0, 20, 70);
    rllSerie = NovoCampo(*rlbNFe, "SÉRIE", 70, 20, 70);
    rllNumNF = NovoCampo(*rlbNFe, "NÚMERO", 140, 20, 120);
    rllEmissao = NovoCampo(*rlbNFe, "MÊS / ANO DA EMISSÃO", 260, 20, 130);
    // The key box spans 50 to 90 and the barcode box 20 to 90, so both end level. The barcode box
    // begins at 390, where the emission box ends (260 + 130), and takes the remaining 340, with
    // 316 for the bars.
    rllChave = NovoCampo(*rlbNFe, "CHAVE DE ACESSO", 0, 50, 390, 40);
    rllChave.Valor->Font.Size = 10;
    rllChave.Valor->VAlign = TVAlign::Middle;
    auto& caixaBarras = rlbNFe->Add<TReportPanel>();
    caixaBarras.Left = 390;
    caixaBarras.Top = 20;
    caixaBarras.Width = kLargura - 390;
    caixaBarras.Height = 70;
    caixaBarras.Frame = true;
    caixaBarras.AutoSize = false;
    rlbCodigoBarras = &caixaBarras.Add<TReportBarcode>("rlbCodigoBarras");
    // Code 128 set C packs two digits into each symbol and takes digits only, which is why
    // PreencherDados strips everything else from the key.
    rlbCodigoBarras->Type = TBarcodeKind::Code128C;
    rlbCodigoBarras->Left = 12;
    rlbCodigoBarras->Top = 8;
    rlbCodigoBarras->Width = caixaBarras.Width - 24;
    rlbCodigoBarras->Height = 54;

    rlbEvento = &rep.AddBand(TBandKind::Title, 100, "rlbEvento");
    rllDescricaoEvento = NovoCampo(*rlbEvento, "NOME DO EVENTO", 0, 4, 470);
    rllOrgao = NovoCampo(*rlbEvento, "ORGAO", 470, 4, 70);
    rllTipoAmbiente = NovoCampo(*rlbEvento, "AMBIENTE", 540, 4, 190);
    rllEmissaoEvento = NovoCampo(*rlbEvento, "DATA / HORA DO EVENTO", 0, 34, 140);
    rllTipoEvento = NovoCampo(*rlbEvento, "EVENTO", 140, 34, 70);
    rllDescricao = NovoCampo(*rlbEvento, "DESCRIÇÃO DO EVENTO", 210, 34, 280);
    rllSequencia = NovoCampo(*rlbEvento, "SEQUÊNCIA DO EVENTO", 490, 34, 120);
    rllVersao = NovoCampo(*rlbEvento, "VERSÃO DO EVENTO", 610, 34, 120);
    rllStatus = NovoCampo(*rlbEvento, "STATUS", 0, 64, 400);
    rllProtocolo = NovoCampo(*rlbEvento, "PROTOCOLO", 400, 64, 170);
    rllDataHoraRegistro = NovoCampo(*rlbEvento, "DATA / HORA DO REGISTRO", 570, 64, 160);

    rlbJustificativa = &rep.AddBand(TBandKind::Title, 40, "rlbJustificativa");
    Texto(*rlbJustificativa, "JUSTIFICATIVA", 0, 4, kLargura, 14, 9, true);
    rlmJustificativa = &Memo(rep, *rlbJustificativa, "rlmJustificativa", 20);
    valores_.push_back(rlmJustificativa);

    rlbEmitente = &rep.AddBand(TBandKind::Title, 112, "rlbEmitente");
    MontarParte(*rlbEmitente, "EMITENTE", emitente_);
    rlbDestinatario = &rep.AddBand(TBandKind::Title, 112, "rlbDestinatario");
    MontarParte(*rlbDestinatario, "DESTINATÁRIO / REMETENTE", destinatario_);

    rlbCondUso = &rep.AddBand(TBandKind::Title, 40, "rlbCondUso");
    RLLabel21 = &Texto(*rlbCondUso, "CONDIÇÕES DE USO", 0, 4, kLargura, 14, 9, true);
    RLLabel21->Name = "RLLabel21";
    rldCondUso = &rlbCondUso->Add<TReportLine>("rldCondUso");
    rldCondUso->Top = 19;
    rldCondUso->Width = kLargura;
    rlmCondUso = &Memo(rep, *rlbCondUso, "rlmCondUso", 22);
    valores_.push_back(rlmCondUso);

    rlbCorrecao = &rep.AddBand(TBandKind::Summary, 40, "rlbCorrecao");
    RLLabel6 = &Texto(*rlbCorrecao, "CORREÇÃO", 0, 4, kLargura, 14, 9, true);
    RLLabel6->Name = "RLLabel6";
    rldCorrecao = &rlbCorrecao->Add<TReportLine>("rldCorrecao");
    rldCorrecao->Top = 19;
    rldCorrecao->Width = kLargura;
    rlmCorrecao = &Memo(rep, *rlbCorrecao, "rlmCorrecao", 22);
    valores_.push_back(rlmCorrecao);

    rlbUsuario = &rep.AddBand(TBandKind::PageFooter, 18, "rlbUsuario");
    auto& linha = rlbUsuario->Add<TReportLine>();
    linha.Width = kLargura;
    rllUsuario = &Texto(*rlbUsuario, "", 0, 4, 440, 12, 7);
    rllUsuario->Name = "rllUsuario";
    rllSistema = &Texto(*rlbUsuario, "", 440, 4, kLargura - 440, 12, 7, false, THAlign::Right);
    rllSistema->Name = "rllSistema";

    // The watermark hangs on the report and not on a band, so AplicarFonte, which walks the bands,
    // does not reach it.
    rep.Watermark = std::make_unique<TReportPanel>();
    rep.Watermark->AutoSize = false;
    rliMarcaDagua1 = &rep.Watermark->Add<TReportImage>("rliMarcaDagua1");
    rliMarcaDagua1->Width = 400;
    rliMarcaDagua1->Height = 300;
    // The picture keeps its proportions inside the 400 by 300 area, and the low opacity leaves the
    // text over it readable.
    rliMarcaDagua1->Mode = TImageMode::Proportional;
    rliMarcaDagua1->Opacity = 0.25;
}

// Centres the watermark over the bands from the top down to referencia. The visibility of the
// bands must be settled before the call, since hidden ones add no height.
void TfrlDANFeEventoRLRetrato::PosicionarMarcaDagua(TReportBand& referencia) {
    // The bands' designed heights down to the reference band's bottom.
    double fundo = 0;
    // With the heights given in Montar, a correction letter with a note sums 76 + 100 + 100 + 112
    // + 112 + 40 + 40 = 580, so the picture's top is 290 - 150 = 140. Without the note the sum is
    // 356 and the top 28.
    for (TReportBand* b : {rlbCabecalho, rlbNFe, rlbEvento, rlbJustificativa, rlbEmitente, rlbDestinatario, rlbCondUso,
                           rlbCorrecao}) {
        if (b->Visible) fundo += b->Height;
        // Tested apart from Visible, so the walk also stops at a hidden reference band, as with
        // rlbDestinatario when there is no note.
        if (b == &referencia) break;
    }
    const TReportPage& pg = RLEvento().Page;
    // Clamped at zero, so a short form or a narrow page does not push the picture off the top or
    // left edge.
    rliMarcaDagua1->Top = std::max(0.0, fundo / 2 - rliMarcaDagua1->Height / 2);
    rliMarcaDagua1->Left = std::max(0.0, (pg.Width - pg.MarginLeft - pg.MarginRight - rliMarcaDagua1->Width) / 2);
}

void TfrlDANFeEventoRLRetrato::AjustarLayout() {
    // The margins come first, because PosicionarMarcaDagua centres the picture in the width they
    // leave.
    TDFeReportFortes::AjustarMargem(RLEvento(), *fpDANFe);
    AplicarFonte();
    // Only the collected values follow the setting; captions and headings keep the weight they
    // were built with.
    for (TReportText* v : valores_) v->Font.Bold = fpEstilo.Negrito;

    // Set before the switch, as the watermark's height sum depends on these two bands.
    rlbEmitente->Visible = fpNFe != nullptr;
    rlbDestinatario->Visible = fpNFe != nullptr;

    // The correction letter and EPEC trade the justification for the conditions band and centre
    // the watermark down to the correction. Cancellation and the manifestations do the reverse and
    // stop at the recipient. Other types leave both bands as they were built.
    switch (fpEventoNFe->InfEvento.tpEvento) {
        case teCCe:
            rlbJustificativa->Visible = false;
            rlbCondUso->Visible = true;
            RLLabel6->Visible = true;
            PosicionarMarcaDagua(*rlbCorrecao);
            break;
        case teEPECNFe:
            rlbJustificativa->Visible = false;
            rlbCondUso->Visible = true;
            PosicionarMarcaDagua(*rlbCorrecao);
            break;
        case teCancelamento:
        case teManifDestConfirmacao:
        case teManifDestCiencia:
        case teManifDestDesconhecimento:
        case teManifDestOperNaoRealizada:
            rlbJustificativa->Visible = true;
            rlbCondUso->Visible = false;
            PosicionarMarcaDagua(*rlbDestinatario);
            break;
        default: PosicionarMarcaDagua(*rlbDestinatario); break;
    }
}

// Runs before each print of the report, so whatever an earlier run may have written or hidden is
// set again here rather than assumed fresh.
void TfrlDANFeEventoRLRetrato::PreencherDados() {
    const TInfEvento& ev = fpEventoNFe->InfEvento;
    const TDetEvento& det = ev.detEvento;
    const TRetInfEvento& ret = fpEventoNFe->RetInfEvento;

    // Logo and watermark
    AjustarCabecalho(*rliLogo, {rllTitulo, rllMsg1, rllMsg2});
    // Cleared first, so a missing file leaves the name empty and the image hidden. The error_code
    // form of is_regular_file returns false on a bad path instead of throwing.
    rliMarcaDagua1->FileName.clear();
    std::error_code ec;
    if (!fpEstilo.MarcadAgua.empty() && std::filesystem::is_regular_file(fpEstilo.MarcadAgua, ec))
        rliMarcaDagua1->FileName = fpEstilo.MarcadAgua;
    rliMarcaDagua1->Visible = !rliMarcaDagua1->FileName.empty();

    // The note, from the event's key
    const std::string& ch = ev.chNFe;
    // Model, series, number and date are cut from the access key, so they print without a note
    // too. Positions 3 to 6 hold year and month: "2405" there prints as 05/24. Positions 26 to 34
    // hold the number: "000001234" prints as 000.001.234. A key that is too short leaves empty
    // parts between the separators.
    rllModelo.Valor->Text = Copia(ch, 21, 2);
    rllSerie.Valor->Text = Copia(ch, 23, 3);
    rllNumNF.Valor->Text = Copia(ch, 26, 3) + "." + Copia(ch, 29, 3) + "." + Copia(ch, 32, 3);
    rllEmissao.Valor->Text = Copia(ch, 5, 2) + "/" + Copia(ch, 3, 2);
    rllChave.Valor->Text = FormatarChaveAcesso(ch);
    rlbCodigoBarras->Data = SomenteNumeros(ch);

    // The event and its registration
    rllOrgao.Valor->Text = std::to_string(ev.cOrgao());
    rllTipoAmbiente.Valor->Text = TextoAmbiente(ev.tpAmb);
    rllEmissaoEvento.Valor->Text = FormatarDataHora(ev.dhEvento, kMascaraData);
    rllTipoEvento.Valor->Text = ev.TipoEvento();
    rllDescricao.Valor->Text = ev.DescEvento();
    rllSequencia.Valor->Text = std::to_string(ev.nSeqEvento);
    rllVersao.Valor->Text = ev.versaoEvento;
    // A zero cStat means there is no status to show, and the whole box goes, caption included.
    rllStatus.Caixa->Visible = ret.cStat != 0;
    rllStatus.Valor->Text = std::to_string(ret.cStat) + " - " + ret.xMotivo;
    rllProtocolo.Valor->Text = ret.nProt;
    // A time before 1900 is taken as not set. Only the value is hidden then; the box and its
    // caption still print.
    const bool registrado = ret.dhRegEvento >= EncodeDate(1900, 1, 1);
    rllDataHoraRegistro.Valor->Visible = registrado;
    rllDataHoraRegistro.Valor->Text = registrado ? FormatarDataHora(ret.dhRegEvento, kMascaraData) : "";

    // Issuer and recipient
    if (fpNFe) {
        const TEmit& e = fpNFe->Emit;
        // Same order as the boxes made in MontarParte; the loop below pairs them by index.
        const std::string emit[9] = {e.xNome,
                                     FormatarDocumento(e.CNPJCPF),
                                     Endereco(e.EnderEmit.xLgr, e.EnderEmit.nro, e.EnderEmit.xCpl),
                                     e.EnderEmit.xBairro,
                                     FormatarCEP(e.EnderEmit.CEP),
                                     e.EnderEmit.xMun,
                                     FormatarFone(e.EnderEmit.fone),
                                     e.EnderEmit.UF,
                                     e.IE};
        const TDest& d = fpNFe->Dest;
        const std::string dest[9] = {d.xNome,
                                     FormatarDocumento(d.CNPJCPF),
                                     Endereco(d.EnderDest.xLgr, d.EnderDest.nro, d.EnderDest.xCpl),
                                     d.EnderDest.xBairro,
                                     FormatarCEP(d.EnderDest.CEP),
                                     d.EnderDest.xMun,
                                     FormatarFone(d.EnderDest.fone),
                                     d.EnderDest.UF,
                                     d.IE};
        for (int i = 0; i < 9; ++i) {
            emitente_[i].Valor->Text = emit[i];
            destinatario_[i].Valor->Text = dest[i];
        }
    }

    // Conditions, justification and correction by the event type
    for (TReportObject* o : std::initializer_list<TReportObject*>{RLLabel21, rldCondUso, rlmCondUso, rlbCorrecao,
                                                                  RLLabel6, rlmCorrecao})
        o->Visible = true;
    // Each case writes only the texts it uses, so the others must start empty or a repeated run
    // could show old content.
    rlmCondUso->Text.clear();
    rlmCorrecao->Text.clear();
    rlmJustificativa->Text.clear();
    std::string titulo;
    // For the delivery failure events, whose text goes into the justification: hides the
    // correction band and the contents of the conditions band.
    auto esconderCondicoesECorrecao = [&] {
        for (TReportObject* o : std::initializer_list<TReportObject*>{RLLabel21, rldCondUso, rlmCondUso, rlbCorrecao,
                                                                      RLLabel6, rlmCorrecao})
            o->Visible = false;
    };
    switch (ev.tpEvento) {
        case teCCe:
            titulo = "CARTA DE CORREÇÃO ELETRÔNICA";
            RLLabel21->Text = "CONDIÇÕES DE USO";
            // Puts each clause on its own line: "uso: I - x; II - y" first breaks at the
            // semicolon, then between the colon and the first numeral, giving "uso:", "I - x" and
            // " II - y". The order of the two replacements does not matter here.
            rlmCondUso->Text = StringReplaceAll(StringReplaceAll(det.xCondUso(), ";", "\n"), ": I", ":\nI");
            rlmCorrecao->Text = StringReplaceAll(det.xCorrecao, ";", "\n");
            break;
        case teCancelamento:
            titulo = "CANCELAMENTO DE NF-E";
            rlmJustificativa->Text = det.xJust;
            break;
        case teManifDestConfirmacao: titulo = "CONFIRMAÇÃO DA OPERAÇÃO"; break;
        case teManifDestCiencia: titulo = "CIÊNCIA DA EMISSÃO/OPERAÇÃO"; break;
        case teManifDestDesconhecimento: titulo = "DESCONHECIMENTO DA OPERAÇÃO"; break;
        case teManifDestOperNaoRealizada:
            titulo = "OPERAÇÃO NÃO REALIZADA";
            rlmJustificativa->Text = det.xJust;
            break;
        case teEPECNFe: {
            titulo = "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC";
            RLLabel21->Text = "DESCRIÇÃO";
            const char* mascara = "#,###,###,###,##0.00";
            // These figures come from the event's own detail, so they print without a note. The
            // labels are padded to one length, which lines the colons up in a fixed-width font
            // such as Courier New.
            rlmCondUso->Text = "Destinatário    : " + FormatarDocumento(det.dest.CNPJCPF) + "\n" +
                               "Valor da Nota   : " + FormatFloatBr(det.vNF, mascara) + "\n" +
                               "Valor do ICMS   : " + FormatFloatBr(det.vICMS, mascara) + "\n" +
                               "Valor do ICMS ST: " + FormatFloatBr(det.vST, mascara);
            break;
        }
        case tePedProrrog1:
        case tePedProrrog2: titulo = "EVENTO DE PEDIDO DE PRORROGAÇÃO"; break;
        case teCanPedProrrog1:
        case teCanPedProrrog2:
            titulo = "EVENTO DE CANCELAMENTO DO PEDIDO DE PRORROGAÇÃO";
            RLLabel21->Text = "Identificação do Pedido Cancelado";
            rlmCondUso->Text = det.idPedidoCancelado;
            break;
        case teCancSubst:
            titulo = "CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO";
            // The referenced key goes on a line of its own under the justification.
            rlmJustificativa->Text = det.xJust + "\n" + det.chNFeRef;
            break;
        case teComprEntregaNFe:
            titulo = "EVENTO DE COMPROVANTE DE ENTREGA";
            RLLabel21->Text = "DESCRIÇÃO";
            // The quoted T in the mask is literal text, so the time prints like
            // 2024-05-03T14:05:09.
            rlmCondUso->Text = "Destinatário: " + det.xNome + "\n" + "Data/Hora   : " +
                               FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", det.dhEntrega) + "\n" +
                               "Num. Doc.   : " + det.nDoc;
            break;
        case teCancComprEntregaNFe: titulo = "EVENTO DE CANCELAMENTO DO COMPROVANTE DE ENTREGA"; break;
        case teAtorInteressadoNFe: {
            titulo = "EVENTO DE ATOR INTERESSADO";
            RLLabel21->Text = "ATOR";
            std::string atores;
            // The line break goes before every entry but the first, so there is no trailing one;
            // an empty list gives an empty text.
            for (int i = 0; i < det.autXML.Count(); ++i)
                atores += (atores.empty() ? "" : "\n") + std::string("CNPJ/CPF: ") + det.autXML[i].CNPJCPF;
            rlmCondUso->Text = atores;
            break;
        }
        case teInsucessoEntregaNFe:
            titulo = "INSUCESSO DE ENTREGA DE NFE";
            esconderCondicoesECorrecao();
            // These two events carry their reason in xJustMotivo, not in the xJust of the
            // cancellations.
            rlmJustificativa->Text = det.xJustMotivo;
            break;
        case teCancInsucessoEntregaNFe:
            titulo = "CANCELAMENTO DE INSUCESSO DE ENTREGA DE NFE";
            esconderCondicoesECorrecao();
            rlmJustificativa->Text = det.xJustMotivo;
            break;
        default: break;
    }
    // An event type without a case keeps the title already there, at first the "NOME DO EVENTO"
    // set in Montar. The description box copies the title, so it must be filled after it.
    if (!titulo.empty()) rllTitulo->Text = titulo;
    rllDescricaoEvento.Valor->Text = rllTitulo->Text;

    // Footer
    const std::string sistema = fpDANFe->Sistema;
    rllSistema->Visible = !Trim(sistema).empty();
    rllSistema->Text = sistema;
    // The print time shares this text with the operator, so a blank Usuario hides both.
    rllUsuario->Visible = !Trim(fpDANFe->Usuario).empty();
    rllUsuario->Text = "DATA / HORA DA IMPRESSÃO: " + FormatarDataHora(Clock::Now(), kMascaraData) + " - " +
                       fpDANFe->Usuario;
}

}  // namespace vantre
