/*
 * Builds two roll-paper layouts, the sale receipt and the cancelled receipt, and fills them from
 * the note that the owner's pNFe points to. The constructor sizes both pages and creates every
 * band and control once; the pointers the hooks need are kept in ctl_. Data arrives later, during
 * printing: a report hook fills the parts that hold for the whole receipt, then band hooks fill or
 * suppress single bands. On the sale receipt two record sources move fNumItem and fNumPagto, and
 * the item and payment hooks use them as indexes, so those hooks make sense just while their
 * source stands on a record. The owner must outlive this object, and pNFe must be set before
 * either report prints.
 */
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortesFr.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/nfce/NFCeFortesTextos.h"

namespace vantre {

namespace {

using namespace nfcefortes;

// The controls the hooks fill, by the names of the layout.
struct Venda {
    // These are non-owning pointers: each control is created by, and belongs to, the band or panel
    // it was added to. They stay null until MontarVenda assigns them, so no hook may use them
    // before that.
    TReportBand *rlbEmitente, *rlbTitulo, *rlbMensagens, *rlbLegenda;
    TReportPanel *pnlLogo, *pnlEmitente;
    TReportImage* imgLogo;
    TReportText *lNomeFantasia, *lRazaoSocial, *lEndereco, *lMensagens, *lLegenda;
    TReportBand *rlbItem, *rlbDescItem, *rlbFreteItem, *rlbAcrescItem, *rlbGap;
    TReportText *mLinhaItem, *mLinhaItem2, *lTotalItem;
    TReportPanel* pnlLinhaItem2;
    // Each Linha groups a label, a value and the panel holding both. Hooks hide the panel, not the
    // two texts, when a whole line has to disappear.
    Linha lDescItem, lDescLiquido, lFreteItem, lFreteLiquido, lAcrescItem, lAcrescLiquido;
    TReportBand *rlbTotais, *rlbTitulosPagto, *rlbPagamento, *rlbTroco;
    Linha lQtdItens, lTotal, lDescontos, lFrete, lAcrescimos, lAPagar, lTitulosPagto, lPagamento, lTroco;
    // rlbConsumidor with rlbQRCode, and rlbQRLateral, are alternatives: the report hook makes
    // either the first two or the last one visible, according to ImprimeQRCodeLateral.
    TReportBand *rlbChave, *rlbConsumidor, *rlbMensagemFiscal, *rlbQRCode, *rlbQRLateral, *rlbRodape, *rlbEspacoFinal;
    TReportText *lTituloConsulta, *lURLConsulta, *lChave;
    TReportText *lConsumidor, *lNomeConsumidor, *lEnderecoConsumidor, *lNumero, *lProtocolo, *lDataAutorizacao,
        *mContingencia;
    TReportText *lCancelada, *mMensagemFiscal;
    TReportBarcode *imgQRCode, *imgQRCodeLateral;
    TReportPanel* pnlQRLateralTextos;
    // The names ending in L are the narrow copies shown beside the QR code. They receive the same
    // data as their full-width counterparts, so a change to one set normally has to be made to the
    // other.
    TReportText *lConsumidorL, *lNomeConsumidorL, *lEnderecoConsumidorL, *mNumeroL, *lProtocoloL, *lDataAutorizacaoL,
        *mContingenciaL, *mMensagemFiscalL;
    TReportText *mObservacoes, *mTributos, *lSistema;
};

// Same role as Venda, for the cancelled receipt. Several names occur in both structs but refer to
// different controls in different reports.
struct Cancelamento {
    TReportBand *rlbEmitente, *rlbEspacoFinal, *rlbMsgContribuinte;
    TReportText *lNomeFantasia, *lRazaoSocial, *lDocumentos, *lEndereco;
    TReportImage* imgLogo;
    TReportText *mMsgContribuinte, *lConsumidor, *lEnderecoConsumidor;
    TReportText *lAmbiente, *lNumero, *lEmissao, *lURLConsulta, *lChave, *lCancelada, *lMensagem;
    TReportBarcode* imgQRCode;
    TReportText *lProtocolo, *lSistema;
};

}  // namespace

// The controls live in the reports; these name them for the hooks.
struct TDAZaNFeDANFCeFortesFrControles {
    // The empty braces zero every pointer, so a control that was never built is null and not an
    // arbitrary address.
    Venda v{};
    Cancelamento c{};
};

namespace {

constexpr double kAlturaLinha = 12;
// Unscaled width kept at the right of the second item line for the item's total. The report hook
// multiplies it by escala_ when it recomputes the widths, so both places must keep using this
// constant.
constexpr double kLarguraTotalItem = 62;
constexpr double kLadoQRCode = 140;
// Slightly larger than the centred code because it fills its band from the top edge; the centred
// one has 2 units of space above and below, and 140 + 4 gives the same 144 of height.
constexpr double kLadoQRCodeLateral = 144;

// Sizes given here are design sizes, before escala_ is applied. Hooks that set a font size again
// during printing have to multiply by the scale themselves.
TReportFont Fonte(double tamanho, bool negrito = false) {
    TReportFont f;
    f.Name = "Arial";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

}  // namespace

// Stores the owner's address and captures this in the sources and hooks, so the object must stay
// at the same address for as long as its reports can print.
TDAZaNFeDANFCeFortesFr::TDAZaNFeDANFCeFortesFr(TDAZaNFeDANFCeFortes& AOwner)
    : fDAZaNFeDANFCeFortes(&AOwner),
      itens_([this](int rec) {
          // Records are numbered from 1 and the note's items from 0, so record 1 selects Det[0].
          // The index moves before the end test: with 3 items, the request for record 4 leaves
          // fNumItem at 3, one past the last item, and code running after the item loop must not
          // index Det with it.
          fNumItem = rec - 1;
          // A summarised receipt ends the list at the first record, so no item band has data. The
          // null test comes before Count and makes a missing note an empty list here.
          return !fResumido && fDAZaNFeDANFCeFortes->pNFe && rec <= fDAZaNFeDANFCeFortes->pNFe->Det.Count();
      }),
      pagamentos_([this](int rec) {
          // Same scheme as the items, but without the fResumido test: payments are listed on a
          // summarised receipt too.
          fNumPagto = rec - 1;
          return fDAZaNFeDANFCeFortes->pNFe && rec <= fDAZaNFeDANFCeFortes->pNFe->pag.Count();
      }),
      ctl_(std::make_unique<TDAZaNFeDANFCeFortesFrControles>()) {
    // The roll width is stored in report units; dividing by kUnitsPerMM and rounding gives whole
    // millimetres, so a roll that works out at 79.6 mm gets an 80 mm page.
    const TDAZaNFeDANFCeFortes& d = AOwner;
    // The custom paper: the roll's width in whole millimetres, as tall as the receipt.
    const double larguraMM = std::round(d.LarguraBobina / kUnitsPerMM);
    // Both reports get the same page and margins, which is why one largura_, measured below on
    // rlVenda, serves both layouts.
    for (TReport* r : {&rlVenda, &rlCancelamento}) {
        r->Page = TReportPage::Roll(MMToUnits(larguraMM));
        r->Font = Fonte(8);
        TDFeReportFortes::AjustarMargem(*r, d);
    }
    // Must follow the margin adjustment: measured earlier, the width would ignore the owner's
    // margins and the texts would run past the printable area.
    largura_ = rlVenda.Page.Width - rlVenda.Page.MarginLeft - rlVenda.Page.MarginRight;
    // NovaEscala counts against a base of 96, so 120 gives 1.25 and 96 gives 1. Zero or negative
    // values, or the option switched off, also give 1, so the widths multiplied by it never
    // collapse to nothing.
    escala_ = d.AlterarEscalaPadrao && d.NovaEscala > 0 ? d.NovaEscala / 96.0 : 1;
    // The layouts come last because they use largura_ and the page font. Building reads no note
    // data, so pNFe may still be null at this point.
    MontarVenda();
    MontarCancelamento();
}

TDAZaNFeDANFCeFortesFr::~TDAZaNFeDANFCeFortesFr() = default;

// ---- The sale receipt ---------------------------------------------------------------------------

void TDAZaNFeDANFCeFortesFr::MontarVenda() {
    // Runs once, from the constructor. A second call would add every band again and leave the
    // struct pointing at the new copies.
    Venda& v = ctl_->v;
    TReport& r = rlVenda;
    // The floor of 1 keeps widths positive when the margins use up the whole page. This W is
    // unscaled; the report hook works with largura_ times escala_.
    const double W = std::max(1.0, largura_);
    const TReportFont item = fDAZaNFeDANFCeFortes->FonteLinhaItem;

    // Header: company, title, messages, legend.
    v.rlbEmitente = &r.AddBand(TBandKind::Detail, 0, "rlbEmitente");
    v.pnlLogo = &v.rlbEmitente->Add<TReportPanel>("pnlLogo");
    v.imgLogo = &v.pnlLogo->Add<TReportImage>("imgLogo");
    v.imgLogo->Align = TAlign::Client;
    // Holds the three company texts as one block, so the report hook can move them beside or below
    // the logo by setting one position.
    v.pnlEmitente = &v.rlbEmitente->Add<TReportPanel>("pnlEmitente");
    v.pnlEmitente->AutoSize = true;
    v.lNomeFantasia = &Memo(*v.pnlEmitente, "lNomeFantasia", W, Fonte(10, true), THAlign::Center);
    v.lRazaoSocial = &Memo(*v.pnlEmitente, "lRazaoSocial", W, Fonte(7), THAlign::Center);
    v.lEndereco = &Memo(*v.pnlEmitente, "lEndereco", W, Fonte(7), THAlign::Center);

    v.rlbTitulo = &r.AddBand(TBandKind::Detail, 0, "rlbTitulo");
    // Fixed text, so no pointer is kept; the controls stored in the struct are those that code
    // touches again later.
    Memo(*v.rlbTitulo, "lTitulo", W, Fonte(8, true), THAlign::Center).Text =
        "DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA";
    v.rlbMensagens = &r.AddBand(TBandKind::Detail, 0, "rlbMensagens");
    v.lMensagens = &Memo(*v.rlbMensagens, "lMensagens", W, Fonte(8, true), THAlign::Center);
    v.rlbLegenda = &r.AddBand(TBandKind::Detail, 0, "rlbLegenda");
    v.lLegenda = &Memo(*v.rlbLegenda, "lLegenda", W, item, THAlign::Left, false);
    // Capturing v by reference is valid after this method returns, because it refers to the struct
    // that ctl_ owns on the heap and not to a local copy.
    v.rlbLegenda->BeforeBandPrint = [this, &v, W](TReportBand&, const TPrintContext&, bool& print) {
        print = !fResumido;
        if (print)
            v.lLegenda->Text = TDFeReportFortes::EspacejarTextoGrafico("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total", W - 10,
                                                                       v.lLegenda->Font);
    };

    // Items: one record per item.
    TSubReport& itens = r.AddBand(TBandKind::SubDetail, 0, "subItens").AddSubReport();
    itens.Source = &itens_;
    // This band and the three adjustment bands below are all detail bands of the same record, so
    // their hooks see the same fNumItem and together print one item.
    v.rlbItem = &itens.AddBand(TBandKind::Detail, 0, "rlbItem");
    v.mLinhaItem = &Memo(*v.rlbItem, "mLinhaItem", W, item);
    v.pnlLinhaItem2 = &v.rlbItem->Add<TReportPanel>("pnlLinhaItem2");
    v.pnlLinhaItem2->Align = TAlign::Top;
    v.pnlLinhaItem2->AutoSize = true;
    v.pnlLinhaItem2->Width = W;
    // The second line is split in two: with W at 280, quantity and unit price get 218 units and
    // the total starts at 218 with the remaining 62, aligned right.
    v.mLinhaItem2 = &Rotulo(*v.pnlLinhaItem2, "mLinhaItem2", 0, W - kLarguraTotalItem, item);
    v.lTotalItem = &Rotulo(*v.pnlLinhaItem2, "lTotalItem", W - kLarguraTotalItem, kLarguraTotalItem, item, THAlign::Right);
    v.rlbItem->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) { rlbItemBeforePrint(print); };

    v.rlbDescItem = &itens.AddBand(TBandKind::Detail, 0, "rlbDescItem");
    // Discount, freight and surcharge bands each carry a net value line. The hooks hide it in a
    // band when a later one will print, so the net value appears once, after the last adjustment.
    v.lDescItem = LinhaValor(*v.rlbDescItem, "lDescItem", "Desconto", W, item);
    v.lDescLiquido = LinhaValor(*v.rlbDescItem, "lDescLiquido", "Valor Líquido", W, item);
    v.rlbFreteItem = &itens.AddBand(TBandKind::Detail, 0, "rlbFreteItem");
    v.lFreteItem = LinhaValor(*v.rlbFreteItem, "lFreteItem", "Frete", W, Fonte(7));
    v.lFreteLiquido = LinhaValor(*v.rlbFreteItem, "lFreteLiquido", "Valor Líquido", W, Fonte(7));
    v.rlbAcrescItem = &itens.AddBand(TBandKind::Detail, 0, "rlbAcrescItem");
    v.lAcrescItem = LinhaValor(*v.rlbAcrescItem, "lAcrescItem", "Acréscimo", W, item);
    v.lAcrescLiquido = LinhaValor(*v.rlbAcrescItem, "lAcrescLiquido", "Valor Líquido", W, item);
    v.rlbDescItem->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        rlbDescItemBeforePrint(print);
    };
    v.rlbFreteItem->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        rlbFreteItemBeforePrint(print);
    };
    v.rlbAcrescItem->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        rlbAcrescItemBeforePrint(print);
    };
    v.rlbGap = &itens.AddBand(TBandKind::Summary, 2, "rlbGap");
    // The band has no controls, so its 2 units of spacing must be a fixed height; automatic sizing
    // would go by its content.
    v.rlbGap->AutoSize = false;
    v.rlbGap->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) { print = !fResumido; };

    // Payments: totals and titles first, one line per payment, the change last.
    TSubReport& pagtos = r.AddBand(TBandKind::SubDetail, 0, "subPagamentos").AddSubReport();
    pagtos.Source = &pagamentos_;
    // Totals and column titles belong to the payment subreport as its headers, which places them
    // between the items and the first payment line.
    v.rlbTotais = &pagtos.AddBand(TBandKind::ColumnHeader, 0, "rlbTotais");
    v.lQtdItens = LinhaValor(*v.rlbTotais, "lQtdItens", "QTD. TOTAL DE ITENS", W, Fonte(8, true));
    v.lTotal = LinhaValor(*v.rlbTotais, "lTotal", "VALOR TOTAL R$", W, Fonte(8, true));
    v.lDescontos = LinhaValor(*v.rlbTotais, "lDescontos", "Descontos R$", W, Fonte(8, true));
    v.lFrete = LinhaValor(*v.rlbTotais, "lFrete", "Frete R$", W, Fonte(8, true));
    v.lAcrescimos = LinhaValor(*v.rlbTotais, "lAcrescimos", "Acréscimos R$", W, Fonte(8, true));
    v.lAPagar = LinhaValor(*v.rlbTotais, "lAPagar", "VALOR A PAGAR R$", W, Fonte(8, true));
    v.rlbTotais->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        rlbTotaisBeforePrint(print);
    };
    v.rlbTitulosPagto = &pagtos.AddBand(TBandKind::ColumnHeader, 0, "rlbTitulosPagto");
    v.lTitulosPagto = LinhaValor(*v.rlbTitulosPagto, "lTitulosPagto", "FORMA DE PAGAMENTO", W, Fonte(8, true));
    // This row serves as the column heading, so its value side gets a fixed caption where the
    // other rows receive an amount from a hook.
    v.lTitulosPagto.Valor->Text = "Valor Pago";
    v.rlbPagamento = &pagtos.AddBand(TBandKind::Detail, 0, "rlbPagamento");
    v.lPagamento = LinhaValor(*v.rlbPagamento, "lPagamento", "", W, Fonte(8));
    v.rlbPagamento->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        rlbPagamentoBeforePrint(print);
    };
    // A summary band of the subreport, so the change follows the last payment and not each one.
    v.rlbTroco = &pagtos.AddBand(TBandKind::Summary, 0, "rlbTroco");
    v.lTroco = LinhaValor(*v.rlbTroco, "lTroco", "Troco R$", W, Fonte(8));
    v.rlbTroco->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        rlbTrocoBeforePrint(print);
    };

    // Summary: key, consumer, fiscal message, QR code (or beside), footer, end gap.
    v.rlbChave = &r.AddBand(TBandKind::Summary, 0, "rlbChave");
    v.lTituloConsulta = &Memo(*v.rlbChave, "lTituloConsulta", W, Fonte(7, true), THAlign::Center);
    v.lTituloConsulta->Text = "Consulte pela Chave de Acesso em";
    v.lURLConsulta = &Memo(*v.rlbChave, "lURLConsulta", W, Fonte(7), THAlign::Center, false);
    v.lChave = &Memo(*v.rlbChave, "lChave", W, Fonte(7), THAlign::Center);

    v.rlbConsumidor = &r.AddBand(TBandKind::Summary, 0, "rlbConsumidor");
    v.lConsumidor = &Memo(*v.rlbConsumidor, "lConsumidor", W, Fonte(7, true), THAlign::Center);
    v.lNomeConsumidor = &Memo(*v.rlbConsumidor, "lNomeConsumidor", W, Fonte(7), THAlign::Center);
    v.lEnderecoConsumidor = &Memo(*v.rlbConsumidor, "lEnderecoConsumidor", W, Fonte(7), THAlign::Center);
    v.lNumero = &Memo(*v.rlbConsumidor, "lNumero", W, Fonte(7, true), THAlign::Center);
    v.lProtocolo = &Memo(*v.rlbConsumidor, "lProtocolo", W, Fonte(7), THAlign::Center);
    v.lDataAutorizacao = &Memo(*v.rlbConsumidor, "lDataAutorizacao", W, Fonte(7), THAlign::Center);
    v.mContingencia = &Memo(*v.rlbConsumidor, "mContingencia", W, Fonte(7, true), THAlign::Center);

    v.rlbMensagemFiscal = &r.AddBand(TBandKind::Summary, 0, "rlbMensagemFiscal");
    v.lCancelada = &Memo(*v.rlbMensagemFiscal, "lCancelada", W, Fonte(10, true), THAlign::Center);
    v.lCancelada->Text = "NFC-e CANCELADA";
    v.mMensagemFiscal = &Memo(*v.rlbMensagemFiscal, "mMensagemFiscal", W, Fonte(7), THAlign::Center);
    // All three bands run the same filling method, which sets the texts and the visibility of the
    // message band just before the decision to print. The repetition is harmless because each run
    // assigns the same values from the same note.
    for (TReportBand* b : {v.rlbChave, v.rlbConsumidor, v.rlbMensagemFiscal})
        b->BeforeBandPrint = [this](TReportBand& self, const TPrintContext&, bool& print) {
            PreencherChaveConsumidorMensagem();
            // Print has to follow Visible explicitly: rlVendaBeforePrint may have turned the
            // consumer band off, and the call just above may have turned the message band off.
            print = self.Visible;
        };

    v.rlbQRCode = &r.AddBand(TBandKind::Summary, kLadoQRCode + 4, "rlbQRCode");
    v.imgQRCode = &v.rlbQRCode->Add<TReportBarcode>("imgQRCode");
    // Centres the code: on a width of 280, (280 - 140) / 2 places it 70 units from the left.
    v.imgQRCode->Left = (W - kLadoQRCode) / 2;
    v.imgQRCode->Top = 2;
    v.imgQRCode->Width = v.imgQRCode->Height = kLadoQRCode;

    v.rlbQRLateral = &r.AddBand(TBandKind::Summary, kLadoQRCodeLateral, "rlbQRLateral");
    v.imgQRCodeLateral = &v.rlbQRLateral->Add<TReportBarcode>("imgQRCodeLateral");
    v.imgQRCodeLateral->Width = v.imgQRCodeLateral->Height = kLadoQRCodeLateral;
    v.pnlQRLateralTextos = &v.rlbQRLateral->Add<TReportPanel>("pnlQRLateralTextos");
    v.pnlQRLateralTextos->Left = kLadoQRCodeLateral;
    // The texts take what the code leaves, 136 units on a width of 280. On a roll narrower than
    // the code the difference would be negative, hence the floor of 1.
    v.pnlQRLateralTextos->Width = std::max(1.0, W - kLadoQRCodeLateral);
    v.pnlQRLateralTextos->AutoSize = true;
    const double WL = v.pnlQRLateralTextos->Width;
    TReportPanel& lat = *v.pnlQRLateralTextos;
    v.lConsumidorL = &Memo(lat, "lConsumidorL", WL, Fonte(6, true));
    v.lNomeConsumidorL = &Memo(lat, "lNomeConsumidorL", WL, Fonte(6));
    v.lEnderecoConsumidorL = &Memo(lat, "lEnderecoConsumidorL", WL, Fonte(6));
    v.mNumeroL = &Memo(lat, "mNumeroL", WL, Fonte(6, true));
    v.lProtocoloL = &Memo(lat, "lProtocoloL", WL, Fonte(6));
    v.lDataAutorizacaoL = &Memo(lat, "lDataAutorizacaoL", WL, Fonte(6));
    v.mContingenciaL = &Memo(lat, "mContingenciaL", WL, Fonte(6, true));
    v.mMensagemFiscalL = &Memo(lat, "mMensagemFiscalL", WL, Fonte(6));
    // The side panel shows the same consumer and message data, so it uses the same filling method
    // as the full-width bands.
    v.rlbQRLateral->BeforeBandPrint = [this](TReportBand& self, const TPrintContext&, bool& print) {
        PreencherChaveConsumidorMensagem();
        print = self.Visible;
    };

    v.rlbRodape = &r.AddBand(TBandKind::Summary, 0, "rlbRodape");
    v.mObservacoes = &Memo(*v.rlbRodape, "mObservacoes", W, Fonte(7));
    v.mTributos = &Memo(*v.rlbRodape, "mTributos", W, Fonte(7));
    TReportFont sistema = Fonte(6, true);
    sistema.Italic = true;
    v.lSistema = &Memo(*v.rlbRodape, "lSistema", W, sistema, THAlign::Right, false);
    // Default text, kept until a print finds a non-empty Sistema in the owner.
    v.lSistema->Text = kSistemaPadrao;
    v.rlbEspacoFinal = &r.AddBand(TBandKind::Summary, 0, "rlbEspacoFinal");
    // Automatic sizing would shrink this empty band; switching it off lets the height set from
    // EspacoFinal stand.
    v.rlbEspacoFinal->AutoSize = false;

    // Attached after all the controls exist, since this hook dereferences nearly the whole struct.
    r.BeforeReportPrint = [this](TReport&, bool& print) { rlVendaBeforePrint(print); };
}

void TDAZaNFeDANFCeFortesFr::rlVendaBeforePrint(bool& PrintIt) {
    PrintIt = true;
    // Runs at the start of each print of the sale receipt. It recomputes from the owner's current
    // options, so options changed between two prints take effect without rebuilding the layout.
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;
    const double W = largura_ * escala_;  // the form as scaled
    // Returns both indexes to the first record, because an earlier print leaves them one past the
    // end.
    fNumItem = 0;
    fNumPagto = 0;
    v.rlbEspacoFinal->Height = d.EspacoFinal;

    // The item, discount and surcharge lines in the item font; one line or two.
    TReportFont fonteItem = d.FonteLinhaItem;
    fonteItem.Size *= escala_;
    for (TReportText* t : {v.mLinhaItem, v.mLinhaItem2, v.lTotalItem, v.lDescItem.Rotulo, v.lDescItem.Valor,
                           v.lDescLiquido.Rotulo, v.lDescLiquido.Valor, v.lAcrescItem.Rotulo, v.lAcrescItem.Valor,
                           v.lAcrescLiquido.Rotulo, v.lAcrescLiquido.Valor})
        t->Font = fonteItem;
    v.mLinhaItem->Width = W;
    // Example: largura_ 280 at scale 1.25 makes W 350, and the reserved total column 62 * 1.25 =
    // 77.5, which leaves 272.5 for the quantity text.
    v.mLinhaItem2->Width = W - kLarguraTotalItem * escala_;
    // In the one-line layout the total is part of the first line, so the whole second-line panel
    // goes.
    v.pnlLinhaItem2->Visible = !d.ImprimeEmUmaLinha();

    // Company block.
    v.lNomeFantasia->Visible = d.ImprimeNomeFantasia;
    v.lNomeFantasia->Text = n.Emit.xFant;
    v.lRazaoSocial->Text = "CNPJ: " + FormatarCNPJ(n.Emit.CNPJCPF) + " " + n.Emit.xNome;
    v.lEndereco->Text = EnderecoEmitente(n);
    // The result of the load decides the layout: without an image the logo panel is hidden and the
    // texts keep the defaults set below, full width and centred from the top.
    const bool logo = TDFeReportFortes::CarregarLogo(*v.imgLogo, d.Logo);
    v.pnlLogo->Visible = logo;
    v.imgLogo->Mode = d.ExpandeLogoMarca ? TImageMode::Stretch : TImageMode::Proportional;
    double larguraTextos = W, esquerdaTextos = 0, topoTextos = 0;
    THAlign alinhamento = THAlign::Center;
    // Logo at the left, texts beside it: a logo 60 wide starts the texts at 62, and on a width of
    // 280 leaves them 218. They are aligned left so that they stay next to the image.
    if (logo && d.ImprimeLogoLateral) {
        v.pnlLogo->Left = 0;
        v.pnlLogo->Top = 0;
        v.pnlLogo->Width = d.TamanhoLogoWidth;
        v.pnlLogo->Height = d.TamanhoLogoHeight;
        esquerdaTextos = d.TamanhoLogoWidth + 2;
        larguraTextos = std::max(1.0, W - esquerdaTextos);
        alinhamento = THAlign::Left;
    } else if (logo) {
        // Logo above the texts: the panel is centred, and the texts start 2 units below its
        // height.
        v.pnlLogo->Width = d.TamanhoLogoWidth;
        v.pnlLogo->Height = d.TamanhoLogoHeight;
        v.pnlLogo->Left = (W - d.TamanhoLogoWidth) / 2;
        v.pnlLogo->Top = 0;
        topoTextos = d.TamanhoLogoHeight + 2;
    }
    v.pnlEmitente->Left = esquerdaTextos;
    v.pnlEmitente->Top = topoTextos;
    v.pnlEmitente->Width = larguraTextos;
    for (TReportText* t : {v.lNomeFantasia, v.lRazaoSocial, v.lEndereco}) {
        t->Width = larguraTextos;
        t->HAlign = alinhamento;
    }

    // Environment and contingency messages.
    const bool homologacao = n.Ide.tpAmb == taHomologacao;
    const bool semProtocolo = Trim(n.procNFe.nProt).empty();
    std::string mensagens;
    if (homologacao) mensagens += "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO\r\nSEM VALOR FISCAL";
    // The contingency notice lasts until a protocol exists. Once the note is authorised it goes
    // away, even though tpEmis still records the contingency. The line break is added only when
    // the test-environment notice comes first.
    if (n.Ide.tpEmis != teNormal && semProtocolo)
        mensagens += std::string(mensagens.empty() ? "" : "\r\n") + "EMITIDA EM CONTINGÊNCIA\r\nPendente de Autorização";
    v.lMensagens->Text = mensagens;
    // The emptiness test matters for a contingency note that already has its protocol in the
    // production environment: tpEmis alone would print a blank band.
    v.rlbMensagens->Visible = (n.Ide.tpEmis != teNormal || homologacao) && !mensagens.empty();

    // QR code beside the consumer data, or below it.
    v.rlbQRLateral->Visible = d.ImprimeQRCodeLateral;
    v.rlbConsumidor->Visible = !d.ImprimeQRCodeLateral;
    v.rlbQRCode->Visible = !d.ImprimeQRCodeLateral;
    const std::string qr = ConteudoQRCode(d, n);
    // Just the code in use is loaded; the other sits in a band hidden by the lines above, so these
    // choices must all test the same option.
    TDFeReportFortes::CarregarQRCode(*(d.ImprimeQRCodeLateral ? v.imgQRCodeLateral : v.imgQRCode), qr, qrUTF8NoBOM);

    // Protocol.
    for (TReportText* t : {v.lProtocolo, v.lProtocoloL, v.lDataAutorizacao, v.lDataAutorizacaoL}) {
        t->Text.clear();
        t->Visible = false;
    }
    if (!semProtocolo) {
        for (TReportText* t : {v.lProtocolo, v.lProtocoloL}) {
            t->Text = "Protocolo de Autorização: " + Trim(n.procNFe.nProt);
            t->Visible = true;
        }
        // A zero timestamp means no receipt date, and the date line stays hidden while the
        // protocol line still prints.
        if (n.procNFe.dhRecbto.Value != 0)
            for (TReportText* t : {v.lDataAutorizacao, v.lDataAutorizacaoL}) {
                t->Text = "Data de Autorização " + FormatarDataHora(n.procNFe.dhRecbto);
                t->Visible = true;
            }
    }

    // Footer: observations, taxes, system line.
    v.mObservacoes->Text = Observacoes(d, n);
    v.mObservacoes->Visible = !v.mObservacoes->Text.empty();
    v.mTributos->Text = TributosRolo(d, n);
    v.mTributos->Visible = !v.mTributos->Text.empty();
    // The trailing spaces pad a right-aligned line. When Sistema is empty the control keeps the
    // text it already has.
    if (!d.Sistema.empty()) v.lSistema->Text = d.Sistema + std::string(8, ' ');
}

void TDAZaNFeDANFCeFortesFr::rlbItemBeforePrint(bool& PrintIt) {
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;
    PrintIt = !fResumido;
    // Leaves before Det is indexed, since a summarised receipt has no current item.
    if (!PrintIt) return;
    const TProd& p = n.Det[fNumItem].Prod;
    const std::string qtd = d.FormatarQuantidade(p.qCom, false);
    const std::string unit = d.FormatarValorUnitario(p.vUnCom);
    const std::string codigo = d.ManterCodigo(p.cEAN, p.cProd);
    // Prints the number stored in the item, padded to three digits (7 becomes 007), and not the
    // position in the list.
    const std::string num = ZerosEsquerda(p.nItem, 3);
    const std::string un = Trim(p.uCom);
    if (d.ImprimeEmUmaLinha()) {
        // [DesProd] marks where the description belongs. The helper receives the line with its
        // marker, the description and the width and font, so these must already have been set by
        // the report hook. Item 1 could start as "001 789 [DesProd] 2 UN X 5,00 10,00".
        const std::string linha =
            num + " " + codigo + " " + "[DesProd] " + qtd + " " + un + " X " + unit + " " + FormatFloatBr(p.vProd);
        v.mLinhaItem->Text = AjustarDescricaoFortes(linha, p.xProd, v.mLinhaItem->Width, v.mLinhaItem->Font);
        // Nothing is written to the second line here because its panel is hidden in this layout.
        return;
    }
    if (d.ImprimeEmDuasLinhas()) {
        // In two lines, the description shares the first line with number and code; quantity,
        // price and total go to the second.
        v.mLinhaItem->Text =
            AjustarDescricaoFortes(num + " " + codigo + " " + "[DesProd]", p.xProd, v.mLinhaItem->Width, v.mLinhaItem->Font);
    } else {
        std::string texto = num + " " + codigo + " " + Trim(p.xProd);
        // This layout takes the full description, without the marker, and appends the item's extra
        // information directly, with no separator added here.
        const std::string adicional = d.ManterinfAdProd(n, fNumItem);
        if (!Trim(adicional).empty()) texto += adicional;
        v.mLinhaItem->Text = texto;
    }
    v.mLinhaItem2->Text = TDFeReportFortes::EspacejarTextoGrafico("| " + qtd + "|" + un + " X " + unit + "|",
                                                                  v.mLinhaItem2->Width - 10, v.mLinhaItem2->Font);
    v.lTotalItem->Text = FormatFloatBr(p.vProd);
}

void TDAZaNFeDANFCeFortesFr::rlbDescItemBeforePrint(bool& PrintIt) {
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;
    // Computed before the print decision because the discount itself is part of that decision; the
    // band needs an amount above zero.
    const double desconto = d.CalcularValorDescontoItem(n, fNumItem);
    PrintIt = !fResumido && d.ImprimeDescAcrescItem && desconto > 0;
    if (!PrintIt) return;
    const TProd& p = n.Det[fNumItem].Prod;
    // The amount is positive here, so the minus sign comes from the mask.
    v.lDescItem.Valor->Text = FormatFloatBr(desconto, "-,0.00");
    // If freight, insurance or other charges follow, the net value waits for a later band. A
    // discount of 2.00 alone shows it here; with freight of 5.00 and no other charges it moves to
    // the freight band.
    const bool outros = p.vFrete + p.vSeg + p.vOutro > 0;
    v.lDescLiquido.Painel->Visible = !outros;
    v.lDescLiquido.Valor->Text = FormatFloatBr(d.CalcularValorLiquidoItem(n, fNumItem, TVLDesconto));
}

void TDAZaNFeDANFCeFortesFr::rlbFreteItemBeforePrint(bool& PrintIt) {
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;
    const TProd& p = n.Det[fNumItem].Prod;
    PrintIt = !fResumido && d.ImprimeDescAcrescItem && p.vFrete > 0;
    if (!PrintIt) return;
    v.lFreteItem.Valor->Text = FormatFloatBr(p.vFrete, "+,0.00");
    // Same handover as in the discount band: insurance or other charges above zero leave the net
    // value to the surcharge band.
    v.lFreteLiquido.Painel->Visible = !(p.vSeg + p.vOutro > 0);
    // The flags grow from band to band: discount, then freight and discount, then all three. Each
    // net value thus covers the adjustments printed up to that point.
    v.lFreteLiquido.Valor->Text = FormatFloatBr(d.CalcularValorLiquidoItem(n, fNumItem, TVLFrete | TVLDesconto));
}

void TDAZaNFeDANFCeFortesFr::rlbAcrescItemBeforePrint(bool& PrintIt) {
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;
    const TProd& p = n.Det[fNumItem].Prod;
    // Insurance and other charges are shown as one surcharge, so the band appears when their sum
    // is above zero.
    PrintIt = !fResumido && d.ImprimeDescAcrescItem && p.vSeg + p.vOutro > 0;
    if (!PrintIt) return;
    v.lAcrescItem.Valor->Text = FormatFloatBr(p.vSeg + p.vOutro, "+,0.00");
    v.lAcrescLiquido.Valor->Text =
        FormatFloatBr(d.CalcularValorLiquidoItem(n, fNumItem, TVLFrete | TVLDesconto | TVLOutros));
}

void TDAZaNFeDANFCeFortesFr::rlbTotaisBeforePrint(bool& PrintIt) {
    PrintIt = true;
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;
    const TICMSTot& t = n.Total.ICMSTot;
    // Counts the item lines, not the units sold: 12 lines print as 012 whatever their quantities.
    v.lQtdItens.Valor->Text = ZerosEsquerda(n.Det.Count(), 3);
    // Goods and services are totalled in separate groups of the note, so both are added here,
    // before discounts and surcharges.
    v.lTotal.Valor->Text = FormatFloatBr(t.vProd + n.Total.ISSQNtot.vServ);
    const double desconto = d.CalcularValorDescontoTotal(n);
    // Values are written even when their panels are hidden, so no line depends on what an earlier
    // print left in it.
    v.lDescontos.Painel->Visible = desconto > 0;
    v.lDescontos.Valor->Text = "-" + FormatFloatBr(desconto);
    v.lFrete.Painel->Visible = t.vFrete > 0;
    v.lFrete.Valor->Text = "+" + FormatFloatBr(t.vFrete);
    v.lAcrescimos.Painel->Visible = t.vSeg + t.vOutro > 0;
    v.lAcrescimos.Valor->Text = "+" + FormatFloatBr(t.vSeg + t.vOutro);
    // Without adjustments the amount payable would repeat the total, so the line is dropped. With
    // goods of 100, vDesc 10 and vNF 90, it appears and shows 90,00.
    v.lAPagar.Painel->Visible = t.vFrete + t.vSeg + t.vOutro > 0 || t.vDesc > 0;
    v.lAPagar.Valor->Text = FormatFloatBr(t.vNF);
}

void TDAZaNFeDANFCeFortesFr::rlbPagamentoBeforePrint(bool& PrintIt) {
    PrintIt = true;
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    // The payment source has already moved the index to this record, so the lookup stays within
    // the list.
    const TpagCollectionItem& pg = d.pNFe->pag[fNumPagto];
    v.lPagamento.Rotulo->Text = d.ManterDescricaoPagamentos(pg);
    v.lPagamento.Valor->Text = FormatFloatBr(pg.vPag);
}

void TDAZaNFeDANFCeFortesFr::rlbTrocoBeforePrint(bool& PrintIt) {
    Venda& v = ctl_->v;
    const double troco = Troco(*fDAZaNFeDANFCeFortes, *fDAZaNFeDANFCeFortes->pNFe);
    // Zero or negative change suppresses the band, caption included.
    PrintIt = troco > 0;
    v.lTroco.Valor->Text = FormatFloatBr(troco);
}

void TDAZaNFeDANFCeFortesFr::PreencherChaveConsumidorMensagem() {
    // Called from the hooks of four bands, so it can run several times per print. Every value must
    // be assigned and not accumulated; appending to a control's existing text would duplicate it.
    Venda& v = ctl_->v;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;

    // Key.
    v.lURLConsulta->Text = d.URLConsultaNFCe(n);
    // The size is restored before the fitting step, because that step works on the same control
    // and a size reduced for one long address would otherwise carry over to the next run.
    v.lURLConsulta->Font.Size = 7 * escala_;
    TDFeReportFortes::DiminuirFonteSeNecessario(*v.lURLConsulta, 5);
    // A zero status on a normal emission replaces the key with a red notice. A contingency note
    // still shows its key, since it is handed out before being transmitted.
    const bool naoEnviada = n.Ide.tpEmis == teNormal && n.procNFe.cStat == 0;
    // The ID holds the letters NFe before the key, so everything but digits is stripped before
    // formatting.
    v.lChave->Text = naoEnviada ? "NFC-E NÃO ENVIADA PARA SEFAZ" : FormatarChaveAcesso(SomenteNumeros(n.infNFe.ID));
    // Black has to be set explicitly, or a note printed after an unsent one would keep the red.
    v.lChave->Font.Color = naoEnviada ? clr::Red : clr::Black;

    // Consumer.
    const TextoConsumidor c = ConsumidorFortes(n);
    const bool semProtocolo = Trim(n.procNFe.nProt).empty();
    // The copy name is printed while there is no protocol; the leading space separates it from the
    // date in the joined line.
    const std::string via = semProtocolo ? std::string(" Via ") + (d.ViaConsumidor ? "Consumidor" : "Empresa") : "";
    const std::string numero = NumeroNFCe(d, n), serie = ZerosEsquerda(n.Ide.serie, 3);
    const std::string emissao = FormatarDataHora(n.Ide.dEmi);
    const std::string contingencia =
        n.Ide.tpEmis != teNormal && semProtocolo ? "EMITIDA EM CONTINGÊNCIA\r\nPendente de Autorização" : "";
    // Each tuple holds pointers to one set of controls, full width or side panel, so one loop body
    // keeps both layouts the same. The visible set is chosen elsewhere, by band.
    for (auto [linha, nome, endereco, cont] :
         {std::tuple{v.lConsumidor, v.lNomeConsumidor, v.lEnderecoConsumidor, v.mContingencia},
          std::tuple{v.lConsumidorL, v.lNomeConsumidorL, v.lEnderecoConsumidorL, v.mContingenciaL}}) {
        linha->Text = c.Linha;
        nome->Text = c.Nome;
        nome->Visible = c.NomeVisivel;
        endereco->Text = c.Endereco;
        endereco->Visible = !Trim(c.Endereco).empty();
        cont->Text = contingencia;
        cont->Visible = !contingencia.empty();
    }
    v.lNumero->Text = "NFC-e nº " + numero + " " + "Série " + serie + " " + emissao + via;
    // The same data as the line above, broken into several lines to suit the narrow side panel.
    v.mNumeroL->Text = "NFC-e nº " + numero + " \r\nSérie " + serie + " \r\n" + emissao + "\r\n" + via;

    // Fiscal message.
    v.lCancelada->Visible = d.Cancelada;
    std::string mensagem;
    if (n.Ide.tpAmb == taHomologacao) mensagem = "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO\r\nSEM VALOR FISCAL";
    // The authority's message follows the test-environment notice on a new line; the break is left
    // out when the message stands alone.
    if (!Trim(n.procNFe.xMsg).empty()) mensagem += (mensagem.empty() ? "" : "\r\n") + n.procNFe.xMsg;
    v.mMensagemFiscal->Text = mensagem;
    v.mMensagemFiscal->Visible = !mensagem.empty();
    v.mMensagemFiscalL->Text = mensagem;
    v.mMensagemFiscalL->Visible = !mensagem.empty();
    // The cancellation notice or a message is enough to show the band; with neither, printing it
    // would leave a gap.
    v.rlbMensagemFiscal->Visible = d.Cancelada || !mensagem.empty();
}

// ---- The cancelled receipt ----------------------------------------------------------------------

void TDAZaNFeDANFCeFortesFr::MontarCancelamento() {
    // This report has no item or payment subreports, so everything it shows comes from the single
    // report hook. Like MontarVenda, it must run once.
    Cancelamento& c = ctl_->c;
    TReport& r = rlCancelamento;
    const double W = std::max(1.0, largura_);

    c.rlbEmitente = &r.AddBand(TBandKind::Detail, 0, "rlbEmitente");
    c.imgLogo = &c.rlbEmitente->Add<TReportImage>("imgLogo");  // not loaded: an empty box
    c.imgLogo->Visible = false;
    c.lNomeFantasia = &Memo(*c.rlbEmitente, "lNomeFantasia", W, Fonte(10, true), THAlign::Center);
    c.lRazaoSocial = &Memo(*c.rlbEmitente, "lRazaoSocial", W, Fonte(7), THAlign::Center);
    c.lDocumentos = &Memo(*c.rlbEmitente, "lDocumentos", W, Fonte(7), THAlign::Center);
    c.lEndereco = &Memo(*c.rlbEmitente, "lEndereco", W, Fonte(7), THAlign::Center);
    Regua(*c.rlbEmitente, W);

    TReportBand& titulo = r.AddBand(TBandKind::Detail, 0, "rlbTitulo");
    Memo(titulo, "lTitulo1", W, Fonte(8), THAlign::Center).Text = "DANFE NFC-e - Documento Auxiliar";
    Memo(titulo, "lTitulo2", W, Fonte(8), THAlign::Center).Text = "da Nota Fiscal Eletrônica para Consumidor Final";
    Memo(titulo, "lTitulo3", W, Fonte(9, true), THAlign::Center).Text = "DOCUMENTO CANCELADO";
    // The legend's rule: a legend band, never printed in this always-summary report.
    TReportBand& legenda = r.AddBand(TBandKind::Detail, 0, "rlbLegenda");
    Regua(legenda, W);
    legenda.BeforeBandPrint = [](TReportBand&, const TPrintContext&, bool& print) { print = false; };

    c.rlbMsgContribuinte = &r.AddBand(TBandKind::Summary, 0, "rlbMsgContribuinte");
    Regua(*c.rlbMsgContribuinte, W);
    // Title, rule and text share one band, so hiding it for a note without additional information
    // removes the heading as well.
    Memo(*c.rlbMsgContribuinte, "lTituloContribuinte", W, Fonte(7, true), THAlign::Center).Text =
        "AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE";
    c.mMsgContribuinte = &Memo(*c.rlbMsgContribuinte, "mMsgContribuinte", W, Fonte(7));

    TReportBand& consumidor = r.AddBand(TBandKind::Summary, 0, "rlbConsumidor");
    Regua(consumidor, W);
    Memo(consumidor, "lTituloConsumidor", W, Fonte(7, true), THAlign::Center).Text = "CONSUMIDOR";
    c.lConsumidor = &Memo(consumidor, "lConsumidor", W, Fonte(7), THAlign::Center);
    c.lEnderecoConsumidor = &Memo(consumidor, "lEnderecoConsumidor", W, Fonte(7), THAlign::Center);

    TReportBand& fiscal = r.AddBand(TBandKind::Summary, 0, "rlbMensagemFiscal");
    Regua(fiscal, W);
    c.lAmbiente = &Memo(fiscal, "lAmbiente", W, Fonte(7, true), THAlign::Center);
    c.lNumero = &Memo(fiscal, "lNumero", W, Fonte(7), THAlign::Center);
    c.lEmissao = &Memo(fiscal, "lEmissao", W, Fonte(7), THAlign::Center);
    Regua(fiscal, W);
    c.lURLConsulta = &Memo(fiscal, "lURLConsulta", W, Fonte(7), THAlign::Center, false);
    Memo(fiscal, "lTituloChave", W, Fonte(7, true), THAlign::Center).Text = "CHAVE DE ACESSO";
    c.lChave = &Memo(fiscal, "lChave", W, Fonte(7), THAlign::Center);
    c.lCancelada = &Memo(fiscal, "lCancelada", W, Fonte(10, true), THAlign::Center);
    c.lCancelada->Text = "NFC-e CANCELADA";
    c.lMensagem = &Memo(fiscal, "lMensagem", W, Fonte(7), THAlign::Center);

    TReportBand& rodape = r.AddBand(TBandKind::Summary, 0, "rlbRodape");
    Regua(rodape, W);
    Memo(rodape, "lTituloQRCode", W, Fonte(7), THAlign::Center).Text = "Consulta via leitor de QR Code";
    // Here the QR code shares its band with texts, so a panel aligned to the top reserves its
    // height in the stack. The code is placed freely inside the panel, with 2 units above and
    // below.
    TReportPanel& pnlQR = rodape.Add<TReportPanel>("pnlQRCode");
    pnlQR.Align = TAlign::Top;
    pnlQR.Height = kLadoQRCode + 4;
    c.imgQRCode = &pnlQR.Add<TReportBarcode>("imgQRCode");
    c.imgQRCode->Left = (W - kLadoQRCode) / 2;
    c.imgQRCode->Top = 2;
    c.imgQRCode->Width = c.imgQRCode->Height = kLadoQRCode;
    c.lProtocolo = &Memo(rodape, "lProtocolo", W, Fonte(7, true), THAlign::Center);
    TReportFont sistema = Fonte(6, true);
    sistema.Italic = true;
    c.lSistema = &Memo(rodape, "lSistema", W, sistema, THAlign::Right, false);
    c.lSistema->Text = kSistemaPadrao;
    c.rlbEspacoFinal = &r.AddBand(TBandKind::Summary, 0, "rlbEspacoFinal");
    c.rlbEspacoFinal->AutoSize = false;

    r.BeforeReportPrint = [this](TReport&, bool& print) { rlCancelamentoBeforePrint(print); };
}

void TDAZaNFeDANFCeFortesFr::rlCancelamentoBeforePrint(bool& PrintIt) {
    PrintIt = true;
    Cancelamento& c = ctl_->c;
    TDAZaNFeDANFCeFortes& d = *fDAZaNFeDANFCeFortes;
    const TNFe& n = *d.pNFe;
    fNumItem = 0;
    fNumPagto = 0;
    // Works because automatic sizing was switched off for this band when it was built.
    c.rlbEspacoFinal->Height = d.EspacoFinal;

    c.lNomeFantasia->Text = n.Emit.xFant;
    // Depends on the name being present, unlike the sale receipt, where the ImprimeNomeFantasia
    // option decides.
    c.lNomeFantasia->Visible = !Trim(n.Emit.xFant).empty();
    c.lRazaoSocial->Text = n.Emit.xNome;
    std::string documentos = "CNPJ:" + n.Emit.CNPJCPF;
    // The registrations are optional; testing each one avoids a label with nothing after it.
    if (!n.Emit.IE.empty()) documentos += " IE:" + n.Emit.IE;
    if (!n.Emit.IM.empty()) documentos += " IM:" + n.Emit.IM;
    c.lDocumentos->Text = documentos;
    c.lEndereco->Text = EnderecoEmitente(n);
    TDFeReportFortes::CarregarQRCode(*c.imgQRCode, ConteudoQRCode(d, n), qrUTF8NoBOM);
    c.lProtocolo->Text = "Protocolo de Autorização: " + n.procNFe.nProt + " " +
                         (n.procNFe.dhRecbto.Value != 0 ? FormatarDataHora(n.procNFe.dhRecbto) : std::string());

    // Semicolons in the additional information stand for line breaks: "A;B" prints on two lines.
    const std::string infCpl = StringReplaceAll(n.InfAdic.infCpl, ";", "\r");
    c.mMsgContribuinte->Text = infCpl;
    c.rlbMsgContribuinte->Visible = !n.InfAdic.infCpl.empty();

    const TDest& dest = n.Dest;
    std::string consumidor;
    // The order settles which document is shown: neither one gives the unidentified text, a
    // foreign ID wins over CNPJCPF, and the length decides the rest. An unpunctuated CPF has 11
    // digits and passes the test below 12; a CNPJ has 14 and falls to the last case.
    if (dest.idEstrangeiro.empty() && dest.CNPJCPF.empty())
        consumidor = "CONSUMIDOR NÃO IDENTIFICADO";
    else if (!dest.idEstrangeiro.empty())
        consumidor = "CONSUMIDOR ID Estrangeiro: " + dest.idEstrangeiro + " " + dest.xNome;
    else if (Trim(dest.CNPJCPF).size() < 12)
        consumidor = "CONSUMIDOR CPF: " + FormatarCPF(dest.CNPJCPF) + " " + dest.xNome;
    else
        consumidor = "CONSUMIDOR CNPJ: " + FormatarCNPJ(dest.CNPJCPF) + " " + dest.xNome;
    c.lConsumidor->Text = consumidor;
    c.lEnderecoConsumidor->Text = EnderecoConsumidor(n);
    c.lEnderecoConsumidor->Visible = !Trim(c.lEnderecoConsumidor->Text).empty();

    // One line shows one notice, with the test environment taking precedence. Contingency is
    // announced here whether or not a protocol exists, unlike on the sale receipt.
    if (n.Ide.tpAmb == taHomologacao)
        c.lAmbiente->Text = "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    else if (n.Ide.tpEmis != teNormal)
        c.lAmbiente->Text = "EMITIDA EM CONTINGÊNCIA";
    else
        c.lAmbiente->Text.clear();
    c.lAmbiente->Visible = !c.lAmbiente->Text.empty();
    c.lNumero->Text = "Número " + NumeroNFCe(d, n) + " - " + "Série " + ZerosEsquerda(n.Ide.serie, 3);
    c.lEmissao->Text = "Emissão " + FormatarDataHora(n.Ide.dEmi) + " - " + "Via " +
                       (d.ViaConsumidor ? "Consumidor" : "Estabelecimento");
    c.lURLConsulta->Text = "Consulte pela Chave de Acesso em " + d.URLConsultaNFCe(n);
    // Restored before fitting for the same reason as on the sale receipt: the control keeps its
    // font from one print to the next.
    c.lURLConsulta->Font.Size = 7 * escala_;
    TDFeReportFortes::DiminuirFonteSeNecessario(*c.lURLConsulta, 5);
    // Status alone decides here, so a contingency note with status zero shows the notice too,
    // whereas the sale receipt would show its key.
    const bool naoEnviada = n.procNFe.cStat == 0;
    c.lChave->Text = naoEnviada ? "NFC-E NÃO ENVIADA PARA SEFAZ" : FormatarChaveAcesso(SomenteNumeros(n.infNFe.ID));
    c.lChave->Font.Color = naoEnviada ? clr::Red : clr::Black;
    // Follows the owner's flag, while the heading DOCUMENTO CANCELADO is fixed text of this
    // layout.
    c.lCancelada->Visible = d.Cancelada;
    c.lMensagem->Text = n.procNFe.xMsg;
    c.lMensagem->Visible = !Trim(n.procNFe.xMsg).empty();
    if (!d.Sistema.empty()) c.lSistema->Text = d.Sistema + std::string(8, ' ');
}

}  // namespace vantre
