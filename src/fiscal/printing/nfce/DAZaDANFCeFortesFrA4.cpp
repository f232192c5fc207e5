/*
 * Lays out and fills the A4 receipt of a consumer note (NFC-e). The constructor builds the bands
 * once, for the width left between the margins, and keeps pointers to the fields that change. When
 * the report runs, one handler fills what occurs once per note, and the item and payment handlers
 * fill their detail band for the current record. Two callback sources step through items and
 * payments and share the current index with those handlers through FNumItem and FNumPag. The
 * component's FpNFe must point to a note before the report runs.
 */
#include "fiscal/printing/nfce/DAZaDANFCeFortesFrA4.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/nfce/NFCeFortesTextos.h"

namespace vantre {

namespace {

using namespace nfcefortes;

// The part after the semicolon serves negative values and puts the minus sign between the currency
// sign and the number.
constexpr const char* kMascaraValor = "R$ ,0.00;R$ -,0.00";
const TReportColor kCinza{229, 229, 229, 255};

TReportFont Fonte(double tamanho, bool negrito = false) { return dfelayout::Fonte("Arial", tamanho, negrito); }

// Issuer address of the A4 receipt: " - " between the parts, the postal code as nnnnn-nnn.
std::string EnderecoEmitenteA4(const TNFe& n) {
    const auto& e = n.Emit.EnderEmit;
    std::string r = e.xLgr;
    if (!e.nro.empty()) r += ", " + e.nro;
    // An empty part drops out together with its separator: street "Rua A", number "10", no
    // complement and district "Centro" give "Rua A, 10 - Centro".
    for (const std::string* parte : {&e.xCpl, &e.xBairro, &e.xMun, &e.UF})
        if (!parte->empty()) r += " - " + *parte;
    // The postal code is stored as a number and so loses its leading zeros; 1310100 is padded to
    // "01310100" and printed as "01310-100". Zero counts as no postal code.
    if (e.CEP != 0) {
        const std::string cep = ZerosEsquerda(e.CEP, 8);
        r += " - " + cep.substr(0, 5) + "-" + cep.substr(5);
    }
    if (!e.fone.empty()) r += " - TEL: " + FormatarFone(e.fone);
    return r;
}

// The approximate taxes' title: per level, or the one sentence of the normal form.
std::string TituloTributos(const TDAZaNFeDANFCEClass& d) {
    // Here the title only opens the sentence; the amounts follow line by line in RLBand15.
    if (d.ImprimeTributos == trbSeparadamente) return "Você pagou aproximadamente : ";
    const double fed = d.vTribFed, est = d.vTribEst, mun = d.vTribMun;
    if (fed + est + mun <= 0) return {};
    // Chooses the joining words. With all three levels above zero, federal is followed by a comma
    // and state by "e"; with federal and just one of the other two, "e" comes straight after
    // federal.
    const bool estadualEMunicipal = est > 0 && mun > 0;
    std::string r = "Tributos aproxidamente R$:";
    if (fed > 0) r += " " + FormatFloatBr(fed) + (estadualEMunicipal ? " Federal, " : " Federal e ");
    if (est > 0) r += " " + FormatFloatBr(est) + (estadualEMunicipal ? " Estadual e " : " Estadual");
    if (mun > 0) r += " " + FormatFloatBr(mun) + " municipal";
    return r;
}

}  // namespace

// Pointers to the report objects that the handlers change after Montar has created them. They own
// nothing, since the objects belong to their bands, and they are null until Montar runs because
// make_unique value-initializes the struct.
struct TfrmDAZaDANFCeFortesFrA4Controles {
    TReportBand *rlbReciboHeader, *rlbDivisaoRecibo;
    TReportText *rllRecebemosDe, *rllNumNF0, *rllSERIE0, *rllResumo;
    TReportImage* imgLogo;
    TReportPanel* pnlEmitente;
    TReportText *lNomeFantasia, *lRazaoSocial, *lCNPJ, *lInscricaoMunicipal, *lInscricaoEstadual, *lEndereco;
    TReportText *lTitDesconto, *lTitAcrescimo;
    TReportText *lCodigo, *mDescricao, *lQuantidade, *lValorUnitario, *lValorTotal, *lDesconto, *lAcrescimo;
    TReportBand *RLBand12, *RLBand13, *RLBand17;
    TReportText *lQtdItens, *lSubtotal, *lValorDesconto, *lValorAcrescimo, *lValorFrete, *lValorTotalNota;
    TReportBand* RLBand8;
    TReportText *lFormaPagamento, *lValorPago, *lTroco;
    TReportBand *RLBand9, *RLBand15, *RLBand16, *RLBand10;
    TReportText *lTituloTributos, *lTribFederais, *lTribEstaduais, *lTribMunicipais, *lTitLiquido, *lValorLiquido;
    TReportText *lFonteTributos, *mMsgContribuinte;
    TReportText *lCancelada, *rllFisco, *lMensagemFiscal, *lNumeroSerie, *lConsulta, *lChave;
    TReportText *lConsumidor, *lEnderecoConsumidor;
    TReportBarcode* imgQRCode;
    TReportText *lSistema, *lProtocolo;
};

TfrmDAZaDANFCeFortesFrA4::TfrmDAZaDANFCeFortesFrA4(TDAZaNFeDANFCeFortesA4& AOwner)
    : FDAZaNFeDANFCeFortesA4(&AOwner),
      itens_([this](int rec) {
          // Records count from 1 and Det from 0, so record 1 sets FNumItem to 0. The index is set
          // before the range test: once the source has answered false, FNumItem may equal
          // Det.Count() and must not be used to read an item. Without a note the source is empty.
          FNumItem = rec - 1;
          return FDAZaNFeDANFCeFortesA4->FpNFe && rec <= FDAZaNFeDANFCeFortesA4->FpNFe->Det.Count();
      }),
      pagamentos_([this](int rec) {
          // Same scheme as the items: the index is valid for pag only while the source answers
          // true.
          FNumPag = rec - 1;
          return FDAZaNFeDANFCeFortesA4->FpNFe && rec <= FDAZaNFeDANFCeFortesA4->FpNFe->pag.Count();
      }),
      ctl_(std::make_unique<TfrmDAZaDANFCeFortesFrA4Controles>()) {
    rlReportA4.Page = TReportPage::A4();
    rlReportA4.Font = Fonte(8);
    // Margins come first, because the width is taken from them and Montar places the fields by
    // that width. Margins changed on the component later do not move this form's fields. The lower
    // bound of 1 keeps the width positive when the margins use up the page.
    TDFeReportFortes::AjustarMargem(rlReportA4, AOwner);
    largura_ = std::max(1.0, rlReportA4.Page.Width - rlReportA4.Page.MarginLeft - rlReportA4.Page.MarginRight);
    Montar();
}

// Defined here and not in the header because the unique_ptr member needs the complete type of the
// controls struct to delete it.
TfrmDAZaDANFCeFortesFrA4::~TfrmDAZaDANFCeFortesFrA4() = default;

// Runs once, from the constructor. Fixed wording is set here; what depends on the note or on the
// component's settings is kept in ctl_ and filled by the handlers. Most positions are counted back
// from W, so they follow the right edge when the margins change.
void TfrmDAZaDANFCeFortesFrA4::Montar() {
    auto& c = *ctl_;
    TReport& r = rlReportA4;
    const double W = largura_;

    // Receipt stub and its dividing line: page 1, a named consumer only.
    c.rlbReciboHeader = &r.AddBand(TBandKind::PageHeader, 70, "rlbReciboHeader");
    TReportBand& stub = *c.rlbReciboHeader;
    auto& caixa = stub.Add<TReportShape>("shpRecibo");
    // Ends at W - 124 and leaves a gap of 4 before the number box, which runs from W - 120 to W.
    // The lines at 24 split the box into the receipt sentence above and the date and signature
    // fields below.
    caixa.Width = W - 124;
    caixa.Height = 48;
    c.rllRecebemosDe = &Rotulo(stub, "rllRecebemosDe", 4, W - 132, Fonte(7), THAlign::Left, 2);
    c.rllRecebemosDe->WordWrap = true;
    auto& meio = stub.Add<TReportLine>();
    meio.Top = 24;
    meio.Width = W - 124;
    Rotulo(stub, "lDataRecebimento", 4, 150, Fonte(6), THAlign::Left, 26).Text = "DATA DE RECEBIMENTO";
    auto& divisor = stub.Add<TReportLine>();
    divisor.Vertical = true;
    divisor.Left = 160;
    divisor.Top = 24;
    divisor.Height = 24;
    Rotulo(stub, "lAssinatura", 164, W - 300, Fonte(6), THAlign::Left, 26).Text = "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR";
    auto& caixaNF = stub.Add<TReportShape>("shpNFCe");
    caixaNF.Left = W - 120;
    caixaNF.Width = 120;
    caixaNF.Height = 48;
    Rotulo(stub, "lNFCe", W - 120, 120, Fonte(11, true), THAlign::Center, 3).Text = "NFC-e";
    c.rllNumNF0 = &Rotulo(stub, "rllNumNF0", W - 120, 120, Fonte(8, true), THAlign::Center, 20);
    c.rllSERIE0 = &Rotulo(stub, "rllSERIE0", W - 120, 120, Fonte(8), THAlign::Center, 32);
    // Sits at 52, just under the boxes, which are 48 high, and uses the full width.
    c.rllResumo = &Rotulo(stub, "rllResumo", 0, W, Fonte(7), THAlign::Left, 52);
    c.rlbDivisaoRecibo = &r.AddBand(TBandKind::PageHeader, 12, "rlbDivisaoRecibo");
    auto& corte = c.rlbDivisaoRecibo->Add<TReportLine>();
    corte.Top = 6;
    corte.Width = W;
    corte.PenWidth = 0.5;
    corte.Color = clr::Gray;
    for (TReportBand* b : {c.rlbReciboHeader, c.rlbDivisaoRecibo}) {
        b->AutoSize = false;
        // As page headers these two bands come up again on later pages, so the page is tested at
        // each call. The handler reads FpNFe without a check, which is one reason the note must be
        // set before printing.
        b->BeforeBandPrint = [this](TReportBand&, const TPrintContext& ctx, bool& print) {
            print = ctx.Page == 1 && !Trim(FDAZaNFeDANFCeFortesA4->FpNFe->Dest.xNome).empty();
        };
    }

    // Issuer and title.
    TReportBand& emitente = r.AddBand(TBandKind::Title, 0, "RLBand1");
    c.imgLogo = &emitente.Add<TReportImage>("imgLogo");
    c.imgLogo->Width = 120;
    c.imgLogo->Height = 80;
    c.pnlEmitente = &emitente.Add<TReportPanel>("pnlEmitente");
    c.pnlEmitente->AutoSize = true;
    // Starting width only; rlReportA4BeforePrint sets the panel and its texts again, depending on
    // whether a logo is shown.
    c.pnlEmitente->Width = W;
    c.lNomeFantasia = &Memo(*c.pnlEmitente, "lNomeFantasia", W, Fonte(12, true));
    c.lRazaoSocial = &Memo(*c.pnlEmitente, "lRazaoSocial", W, Fonte(9, true));
    c.lCNPJ = &Memo(*c.pnlEmitente, "lCNPJ", W, Fonte(8));
    c.lInscricaoMunicipal = &Memo(*c.pnlEmitente, "lInscricaoMunicipal", W, Fonte(8));
    c.lInscricaoEstadual = &Memo(*c.pnlEmitente, "lInscricaoEstadual", W, Fonte(8));
    c.lEndereco = &Memo(*c.pnlEmitente, "lEndereco", W, Fonte(8));
    TReportBand& titulo = r.AddBand(TBandKind::Title, 0, "RLBand2");
    Regua(titulo, W);
    Memo(titulo, "lTitulo", W, Fonte(9, true), THAlign::Center).Text =
        "DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica";
    Memo(titulo, "lCredito", W, Fonte(7), THAlign::Center).Text = "Não permite aproveitamento de crédito de ICMS";
    Regua(titulo, W);

    // Item columns: code, description, quantity, unit value, total, discount, surcharge.
    const double xDesc = 72, xQtd = W - 420, xUnit = W - 340, xTotal = W - 260, xDesconto = W - 160, xAcresc = W - 80;
    // With W = 700 the value columns start at 280, 360, 440, 540 and 620, each 78 wide, so
    // neighbours 80 apart keep a gap of 2. They hang on the right edge, so a narrower form takes
    // width from the description alone, here 280 - 72 - 4 = 204. Titles and item fields use the
    // same positions and must be changed together.
    TReportBand& colunas = r.AddBand(TBandKind::ColumnHeader, 14, "RLBand3");
    colunas.Fill = kCinza;
    Rotulo(colunas, "lTitProduto", 2, 68, Fonte(7, true), THAlign::Left, 1).Text = "Produto";
    Rotulo(colunas, "lTitDescricao", xDesc, xQtd - xDesc - 4, Fonte(7, true), THAlign::Left, 1).Text =
        "Descrição do Produto";
    Rotulo(colunas, "lTitQuantidade", xQtd, 78, Fonte(7, true), THAlign::Right, 1).Text = "Quantidade";
    Rotulo(colunas, "lTitUnitario", xUnit, 78, Fonte(7, true), THAlign::Right, 1).Text = "Vlr.Unitário";
    Rotulo(colunas, "lTitTotal", xTotal, 78, Fonte(7, true), THAlign::Right, 1).Text = "Valor Total";
    c.lTitDesconto = &Rotulo(colunas, "lTitDesconto", xDesconto, 78, Fonte(7, true), THAlign::Right, 1);
    c.lTitDesconto->Text = "Desconto";
    c.lTitAcrescimo = &Rotulo(colunas, "lTitAcrescimo", xAcresc, 78, Fonte(7, true), THAlign::Right, 1);
    c.lTitAcrescimo->Text = "Acrésc/Frete";

    TSubReport& itens = r.AddBand(TBandKind::SubDetail, 0, "subItens").AddSubReport();
    // The source sets FNumItem when it is asked for a record, and RLBand4BeforePrint reads that
    // index when the band is about to print; the two have to stay paired.
    itens.Source = &itens_;
    TReportBand& item = itens.AddBand(TBandKind::Detail, 14, "RLBand4");
    c.lCodigo = &Rotulo(item, "lCodigo", 2, 68, Fonte(7), THAlign::Left, 1);
    // Code and description are the item texts of open length, so these two wrap inside their
    // columns while the numbers stay on one line.
    c.lCodigo->WordWrap = true;
    c.mDescricao = &Rotulo(item, "mDescricao", xDesc, xQtd - xDesc - 4, Fonte(7), THAlign::Left, 1);
    c.mDescricao->WordWrap = true;
    c.lQuantidade = &Rotulo(item, "lQuantidade", xQtd, 78, Fonte(7), THAlign::Right, 1);
    c.lValorUnitario = &Rotulo(item, "lValorUnitario", xUnit, 78, Fonte(7), THAlign::Right, 1);
    c.lValorTotal = &Rotulo(item, "lValorTotal", xTotal, 78, Fonte(7), THAlign::Right, 1);
    c.lDesconto = &Rotulo(item, "lDesconto", xDesconto, 78, Fonte(7), THAlign::Right, 1);
    c.lAcrescimo = &Rotulo(item, "lAcrescimo", xAcresc, 78, Fonte(7), THAlign::Right, 1);
    item.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) { RLBand4BeforePrint(print); };

    // Totals: the caption right-aligned before the value column.
    auto linha = [&](TReportPanel& b, const std::string& nome, const std::string& rotulo, bool negrito) {
        // Each row is a panel of its own aligned to the top, so several rows can stack in one
        // band. The caption ends at W - 120 and the value starts at W - 110. Only the value is
        // returned; the caption must stay the panel's first object, because the payment band picks
        // it up from there.
        auto& p = b.Add<TReportPanel>("pnl" + nome);
        p.Align = TAlign::Top;
        p.AutoSize = true;
        p.Width = W;
        Rotulo(p, nome + "Rotulo", W - 420, 300, Fonte(8, negrito), THAlign::Right).Text = rotulo;
        return &Rotulo(p, nome, W - 110, 110, Fonte(8, negrito), THAlign::Right);
    };
    // Gives a row a band of its own, so that rlReportA4BeforePrint can hide the whole row through
    // the band's Visible.
    auto total = [&](const char* banda, const char* nome, const std::string& rotulo, bool negrito) {
        TReportBand& b = r.AddBand(TBandKind::Summary, 0, banda);
        return std::pair{&b, linha(b, nome, rotulo, negrito)};
    };
    TReportBand& qtd = r.AddBand(TBandKind::Summary, 0, "RLBand5");
    Regua(qtd, W);
    c.lQtdItens = linha(qtd, "lQtdItens", "Quantidade Total de Itens:", false);
    c.lSubtotal = linha(qtd, "lSubtotal", "Subtotal :", false);
    std::tie(c.RLBand12, c.lValorDesconto) = total("RLBand12", "lValorDesconto", "Valor Desconto :", false);
    std::tie(c.RLBand13, c.lValorAcrescimo) = total("RLBand13", "lValorAcrescimo", "Valor Acréscimo :", false);
    std::tie(c.RLBand17, c.lValorFrete) = total("RLBand17", "lValorFrete", "Valor Frete :", false);
    c.lValorTotalNota = total("RLBand14", "lValorTotalNota", "VALOR TOTAL :", true).second;

    // Payments and change.
    TSubReport& pagtos = r.AddBand(TBandKind::Summary, 0, "RLSubDetail1").AddSubReport();
    pagtos.Source = &pagamentos_;
    TReportBand& cab = pagtos.AddBand(TBandKind::ColumnHeader, 0, "RLBand6");
    Regua(cab, W);
    // The heading reuses the row layout, with the fixed words "Valor Pago" where a payment has its
    // amount, so both stand in the same column.
    linha(cab, "lTitValorPago", "Forma de Pagamento", true)->Text = "Valor Pago";
    TReportBand& pagto = pagtos.AddBand(TBandKind::Detail, 0, "RLBand7");
    c.lValorPago = linha(pagto, "lValorPago", "", false);
    // The caption of this row changes with each payment, but linha returns only the value. It is
    // therefore taken as the first object of the panel just added; another object added to the
    // band in between, or placed before the caption inside linha, would make these casts point at
    // the wrong thing.
    c.lFormaPagamento = static_cast<TReportText*>(static_cast<TReportPanel&>(*pagto.Objects.back()).Objects[0].get());
    pagto.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) { RLBand7BeforePrint(print); };
    // Belongs to the payments' subreport as its summary, so the change follows the last payment.
    c.RLBand8 = &pagtos.AddBand(TBandKind::Summary, 0, "RLBand8");
    c.lTroco = linha(*c.RLBand8, "lTroco", "Troco :", false);

    // Taxes, messages, consumer and footer: one record.
    TSubReport& fim = r.AddBand(TBandKind::Summary, 0, "RLSubDetail2").AddSubReport();
    c.RLBand9 = &fim.AddBand(TBandKind::Detail, 0, "RLBand9");
    Regua(*c.RLBand9, W);
    c.lTituloTributos = &Memo(*c.RLBand9, "lTituloTributos", W, Fonte(8, true));
    c.RLBand15 = &fim.AddBand(TBandKind::Detail, 0, "RLBand15");
    auto nivel = [&](const char* nome, const std::string& rotulo) {
        Linha l = LinhaValor(*c.RLBand15, nome, rotulo, W, Fonte(8));
        return l;
    };
    Linha fed = nivel("lTribFederais", "Tributos Federais :"), est = nivel("lTribEstaduais", "Tributos Estaduais :"),
          mun = nivel("lTribMunicipais", "Tributos Municipais :"), liq = nivel("lValorLiquido", "pelos produtos/serviços :");
    c.lTribFederais = fed.Valor;
    c.lTribEstaduais = est.Valor;
    c.lTribMunicipais = mun.Valor;
    // The caption is kept as well as the value, since its wording depends on which tax levels are
    // present.
    c.lTitLiquido = liq.Rotulo;
    c.lValorLiquido = liq.Valor;
    c.RLBand16 = &fim.AddBand(TBandKind::Detail, 0, "RLBand16");
    c.lFonteTributos = &Memo(*c.RLBand16, "lFonteTributos", W, Fonte(7));
    c.RLBand10 = &fim.AddBand(TBandKind::Detail, 0, "RLBand10");
    Regua(*c.RLBand10, W);
    Memo(*c.RLBand10, "lTitContribuinte", W, Fonte(8, true), THAlign::Center).Text =
        "ÁREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE";
    c.mMsgContribuinte = &Memo(*c.RLBand10, "mMsgContribuinte", W, Fonte(8));
    TReportBand& fiscal = fim.AddBand(TBandKind::Detail, 0, "RLBand11");
    Regua(fiscal, W);
    c.lCancelada = &Memo(fiscal, "lCancelada", W, Fonte(12, true), THAlign::Center);
    // The wording is fixed; only its visibility is set for each run.
    c.lCancelada->Text = "NF-e CANCELADA";
    c.rllFisco = &Memo(fiscal, "rllFisco", W, Fonte(8), THAlign::Center);
    c.lMensagemFiscal = &Memo(fiscal, "lMensagemFiscal", W, Fonte(8, true), THAlign::Center);
    c.lNumeroSerie = &Memo(fiscal, "lNumeroSerie", W, Fonte(8), THAlign::Center);
    c.lConsulta = &Memo(fiscal, "lConsulta", W, Fonte(8), THAlign::Center);
    Memo(fiscal, "lTitChave", W, Fonte(8, true), THAlign::Center).Text = "CHAVE DE ACESSO";
    c.lChave = &Memo(fiscal, "lChave", W, Fonte(9), THAlign::Center);
    TReportBand& consumidor = fim.AddBand(TBandKind::Detail, 0, "rlbConsumidor");
    Regua(consumidor, W);
    Memo(consumidor, "lTitConsumidor", W, Fonte(8, true), THAlign::Center).Text = "CONSUMIDOR";
    c.lConsumidor = &Memo(consumidor, "lConsumidor", W, Fonte(8), THAlign::Center);
    c.lEnderecoConsumidor = &Memo(consumidor, "lEnderecoConsumidor", W, Fonte(8), THAlign::Center);
    TReportBand& rodape = fim.AddBand(TBandKind::Detail, 0, "rlbRodape");
    Regua(rodape, W);
    Memo(rodape, "lTitQRCode", W, Fonte(8, true), THAlign::Center).Text = "Consulta via leitor de QR Code";
    TReportPanel& pnlQR = rodape.Add<TReportPanel>("pnlQRCode");
    pnlQR.Align = TAlign::Top;
    // The code is 146 square with 2 above and 2 below, which makes the panel's 150. It is centred
    // by half the remaining width: W = 700 gives a left of 277.
    pnlQR.Height = 150;
    c.imgQRCode = &pnlQR.Add<TReportBarcode>("imgQRCode");
    c.imgQRCode->Left = (W - 146) / 2;
    c.imgQRCode->Top = 2;
    c.imgQRCode->Width = c.imgQRCode->Height = 146;
    c.lSistema = &Memo(rodape, "lSistema", W, Fonte(7), THAlign::Center);
    c.lProtocolo = &Memo(rodape, "lProtocolo", W, Fonte(8, true), THAlign::Center);

    r.BeforeReportPrint = [this](TReport&, bool& print) { rlReportA4BeforePrint(print); };
}

// Fills the fields that occur once per note and decides which bands and lines show. Visible flags
// and the key's colour are set in both directions, so nothing from an earlier run remains when the
// form is used again.
void TfrmDAZaDANFCeFortesFrA4::rlReportA4BeforePrint(bool& PrintIt) {
    PrintIt = true;
    auto& c = *ctl_;
    TDAZaNFeDANFCeFortesA4& d = *FDAZaNFeDANFCeFortesA4;
    const TNFe& n = *d.FpNFe;
    const double W = largura_;
    FNumItem = 0;
    FNumPag = 0;
    // Shared by the stub and the fiscal message, so both show the same number and series; series 1
    // becomes "001".
    const std::string numero = NumeroNFCe(d, n), serie = ZerosEsquerda(n.Ide.serie, 3);

    // Stub.
    c.rllRecebemosDe->Text = StringReplaceAll(FRecebemoDe, "%s", n.Emit.xNome);
    c.rllNumNF0->Text = "Nº " + numero;
    c.rllSERIE0->Text = " Série " + serie;
    c.rllResumo->Text = "EMISSÃO: " + FormatDateTime("dd/mm/yyyy", n.Ide.dEmi) + "  -  " + "DEST. / REM.: " +
                        n.Dest.xNome + "  -  " + "VALOR TOTAL: R$ " + FormatFloatBr(n.Total.ICMSTot.vNF);

    // Issuer.
    const bool logo = TDFeReportFortes::CarregarLogo(*c.imgLogo, d.Logo);
    c.imgLogo->Visible = logo;
    // With a logo the panel starts at 120 + 6 = 126, which leaves 574 of a width of 700; without
    // one it takes the full width from 0. The texts got the width W in Montar, so each must be
    // narrowed along with the panel.
    c.pnlEmitente->Left = logo ? c.imgLogo->Width + 6 : 0;
    const double larguraEmitente = W - c.pnlEmitente->Left;
    c.pnlEmitente->Width = larguraEmitente;
    for (TReportText* t : {c.lNomeFantasia, c.lRazaoSocial, c.lCNPJ, c.lInscricaoMunicipal, c.lInscricaoEstadual,
                           c.lEndereco})
        t->Width = larguraEmitente;
    c.lNomeFantasia->Visible = d.ImprimeNomeFantasia;
    c.lNomeFantasia->Text = n.Emit.xFant;
    c.lRazaoSocial->Text = n.Emit.xNome;
    c.lCNPJ->Text = "CNPJ: " + FormatarCNPJ(n.Emit.CNPJCPF);
    c.lInscricaoMunicipal->Text = "Inscrição Municipal: " + n.Emit.IM;
    // A blank registration hides the line as a whole, as its caption is part of the same text.
    c.lInscricaoMunicipal->Visible = !Trim(n.Emit.IM).empty();
    c.lInscricaoEstadual->Text = "Inscrição Estadual: " + n.Emit.IE;
    c.lInscricaoEstadual->Visible = !Trim(n.Emit.IE).empty();
    c.lEndereco->Text = EnderecoEmitenteA4(n);

    // Column titles.
    c.lTitDesconto->Visible = d.ImprimeDescAcrescItem;
    // The item handler applies the same setting to the values, so titles and values appear or
    // vanish together.
    c.lTitAcrescimo->Visible = d.ImprimeDescAcrescItem;

    // Totals.
    const TICMSTot& t = n.Total.ICMSTot;
    // Counts the item lines and not the units sold: two lines of three units each give 2.
    c.lQtdItens->Text = FormatFloatBr(n.Det.Count(), ",0");
    c.lSubtotal->Text = FormatFloatBr(t.vProd, kMascaraValor);
    c.RLBand12->Visible = t.vDesc > 0;
    c.lValorDesconto->Text = FormatFloatBr(t.vDesc, kMascaraValor);
    c.RLBand13->Visible = t.vFrete + t.vSeg + t.vOutro > 0;
    c.lValorAcrescimo->Text = FormatFloatBr(t.vSeg + t.vOutro, kMascaraValor);
    c.RLBand17->Visible = t.vFrete > 0;
    c.lValorFrete->Text = FormatFloatBr(t.vFrete, kMascaraValor);
    c.lValorTotalNota->Text = FormatFloatBr(t.vNF, kMascaraValor);
    const double troco = Troco(d, n);
    // Without change to give back, the whole band is left out.
    c.RLBand8->Visible = troco > 0;
    c.lTroco->Text = FormatFloatBr(troco, kMascaraValor);

    // Approximate taxes.
    c.RLBand9->Visible = d.ImprimeTributos != trbNenhum;
    c.lTituloTributos->Text = TituloTributos(d);
    // The lines per level belong only to the separate mode, where they complete the sentence
    // opened by the title; in the other modes the title band carries the amounts itself.
    c.RLBand15->Visible = d.ImprimeTributos == trbSeparadamente;
    c.lTribFederais->Text = FormatFloatBr(d.vTribFed, kMascaraValor);
    c.lTribEstaduais->Text = FormatFloatBr(d.vTribEst, kMascaraValor);
    c.lTribMunicipais->Text = FormatFloatBr(d.vTribMun, kMascaraValor);
    // State tax stands for goods and municipal tax for services. Federal and state without
    // municipal therefore give "pelos produtos", federal and municipal without state give "pelos
    // serviços", and the remaining combinations name both.
    if (d.vTribFed > 0 && d.vTribEst > 0 && d.vTribMun > 0)
        c.lTitLiquido->Text = "pelos produtos/serviços :";
    else if (d.vTribFed > 0 && d.vTribMun > 0 && d.vTribEst == 0)
        c.lTitLiquido->Text = "pelos serviços :";
    else if (d.vTribFed > 0 && d.vTribEst > 0 && d.vTribMun == 0)
        c.lTitLiquido->Text = "pelos produtos :";
    else
        c.lTitLiquido->Text = "pelos produtos/serviços :";
    // What is left for the goods once the taxes are taken out: products 100, discount 10, other
    // costs 5, freight 15 and taxes of 8, 4 and 2 give 100 - 10 + 5 + 15 - 14 = 96.
    c.lValorLiquido->Text = FormatFloatBr(t.vProd - t.vDesc + t.vOutro + t.vFrete - d.vTribFed - d.vTribEst - d.vTribMun,
                                          kMascaraValor);
    std::string fonte;
    if (t.vTotTrib > 0)
        fonte = "Informação dos Tributos Totais (Lei Federal 12.741/2012 ) " + FormatFloatBr(t.vTotTrib, kMascaraValor);
    // Either line may be missing. The line break is added only when the tax total stands before
    // it, and with neither line the band is hidden.
    if (!Trim(d.FonteTributos).empty())
        fonte += std::string(fonte.empty() ? "" : "\r\n") + "Fonte : " + d.FonteTributos + "  " + d.ChaveTributos + " ";
    c.lFonteTributos->Text = fonte;
    c.RLBand16->Visible = !fonte.empty();

    // Taxpayer's message.
    const std::string infCpl = StringReplaceAll(n.InfAdic.infCpl, ";", "\r\n");
    c.RLBand10->Visible = !Trim(infCpl).empty();
    std::string msg;
    // The issuer's remarks come before the complementary information, each as "field: text". A
    // semicolon in the data stands for a line break, and the break after each remark also
    // separates the last one from infCpl.
    if (d.ImprimeInfContr)
        for (int i = 0; i < n.InfAdic.obsCont.Count(); ++i)
            msg += StringReplaceAll(n.InfAdic.obsCont[i].xCampo + ": " + n.InfAdic.obsCont[i].xTexto, ";", "\r\n") + "\r\n";
    c.mMsgContribuinte->Text = msg + infCpl;

    // Fiscal message.
    c.lCancelada->Visible = d.Cancelada;
    c.rllFisco->Text = n.procNFe.xMsg;
    c.rllFisco->Visible = !Trim(n.procNFe.xMsg).empty();
    // Any emission type other than the normal one counts as contingency. Together with the
    // environment this gives four wordings; a normal note in production gets just the heading of
    // the area.
    const bool homologacao = n.Ide.tpAmb == taHomologacao, contingencia = n.Ide.tpEmis != teNormal;
    if (homologacao)
        c.lMensagemFiscal->Text = contingencia ? "EMITIDA EM CONTINGÊNCIA - AMBIENTE DE HOMOLOGAÇÃO -  SEM VALOR FISCAL"
                                               : "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    else
        c.lMensagemFiscal->Text = contingencia ? "EMITIDA EM CONTINGÊNCIA" : "ÁREA DE MENSAGEM FISCAL";
    c.lNumeroSerie->Text =
        "Número " + numero + " Série " + serie + " Emissão " + FormatDateTime("dd/mm/yyyy hh:nn:ss", n.Ide.dEmi);
    c.lConsulta->Text = "Consulte pela Chave de Acesso em " + d.URLConsultaNFCe(n);
    // A status of 0 means that no answer from the authority is recorded. A contingency note is
    // printed before it is authorized, so it is exempt from this test and shows its key.
    const bool naoEnviada = !contingencia && n.procNFe.cStat == 0;
    c.lChave->Text = naoEnviada ? "NFC-E NÃO ENVIADA PARA SEFAZ" : FormatarChaveAcesso(SomenteNumeros(n.infNFe.ID));
    // Black is set explicitly, or the red of an unsent note would stay for the next one printed by
    // this form.
    c.lChave->Font.Color = naoEnviada ? clr::Red : clr::Black;

    // Consumer.
    const TDest& dest = n.Dest;
    // A foreign identification takes precedence over CNPJCPF when both are filled. Otherwise the
    // trimmed length decides the format: 11 digits fall under the limit of 12 and are shown as a
    // CPF, 14 digits as a CNPJ.
    if (dest.idEstrangeiro.empty() && dest.CNPJCPF.empty())
        c.lConsumidor->Text = "CONSUMIDOR NÃO IDENTIFICADO";
    else if (!dest.idEstrangeiro.empty())
        c.lConsumidor->Text = "CNPJ/CPF/ID Estrangeiro -" + dest.idEstrangeiro + " " + dest.xNome;
    else
        c.lConsumidor->Text = "CNPJ/CPF/ID Estrangeiro -" +
                              (Trim(dest.CNPJCPF).size() < 12 ? FormatarCPF(dest.CNPJCPF) : FormatarCNPJ(dest.CNPJCPF)) +
                              " " + dest.xNome;
    c.lEnderecoConsumidor->Text = EnderecoConsumidor(n);
    // Judged on the text just assigned, so it has to follow that line; a consumer without an
    // address leaves no empty line.
    c.lEnderecoConsumidor->Visible = !Trim(c.lEnderecoConsumidor->Text).empty();

    // Footer.
    TDFeReportFortes::CarregarQRCode(*c.imgQRCode, ConteudoQRCode(d, n), qrUTF8NoBOM);
    // A name made only of blanks counts as missing, but a real one is printed as given, without
    // trimming.
    c.lSistema->Text = Trim(d.Sistema).empty() ? kSistemaPadrao : d.Sistema;
    // A receipt date of 0 means none was recorded; it is left blank instead of being formatted as
    // a date.
    c.lProtocolo->Text = "Protocolo de Autorização: " + n.procNFe.nProt + " " +
                         (n.procNFe.dhRecbto.Value != 0 ? FormatarDataHora(n.procNFe.dhRecbto) : std::string());
}

// Runs once per item record, after itens_ has set FNumItem and found it inside Det; calling it
// outside that sequence could read past the items.
void TfrmDAZaDANFCeFortesFrA4::RLBand4BeforePrint(bool& PrintIt) {
    PrintIt = true;
    auto& c = *ctl_;
    TDAZaNFeDANFCeFortesA4& d = *FDAZaNFeDANFCeFortesA4;
    const TDetCollectionItem& det = d.FpNFe->Det[FNumItem];
    const TProd& p = det.Prod;
    c.lCodigo->Text = p.cProd;
    std::string descricao = p.xProd;
    // The additional information shares the description's field, and its semicolons become line
    // breaks, so one item can take several lines.
    if (!det.infAdProd.empty()) descricao += " - " + StringReplaceAll(det.infAdProd, ";", "\r\n");
    c.mDescricao->Text = descricao;
    c.lQuantidade->Text = d.FormatarQuantidade(p.qCom, true) + " " + p.uCom;
    c.lValorUnitario->Text = "R$ " + d.FormatarValorUnitario(p.vUnCom);
    c.lDesconto->Text = FormatFloatBr(p.vDesc);
    c.lDesconto->Visible = d.ImprimeDescAcrescItem;
    // Freight, insurance and other costs share this column: 2, 1 and 0.5 add up to 3.5. The text
    // is filled even when the setting hides the column.
    c.lAcrescimo->Text = FormatFloatBr(p.vFrete + p.vSeg + p.vOutro);
    c.lAcrescimo->Visible = d.ImprimeDescAcrescItem;
    // Prints the item's vProd as it stands; discount and surcharge have their own columns and are
    // not worked into it here.
    c.lValorTotal->Text = FormatFloatBr(p.vProd, "R$ ,0.00");
}

// Fills the single payment row for the record that pagamentos_ has just selected. lFormaPagamento
// is the row's caption, picked up in Montar, and lValorPago its value.
void TfrmDAZaDANFCeFortesFrA4::RLBand7BeforePrint(bool& PrintIt) {
    PrintIt = true;
    auto& c = *ctl_;
    const TpagCollectionItem& pg = FDAZaNFeDANFCeFortesA4->FpNFe->pag[FNumPag];
    // The note's own description goes along with the payment code, so the function has both to
    // choose the wording from.
    c.lFormaPagamento->Text = FormaPagamentoToDescricao(pg.tPag, pg.xPag);
    c.lValorPago->Text = FormatFloatBr(pg.vPag, "R$ ,0.00");
}

}  // namespace vantre
