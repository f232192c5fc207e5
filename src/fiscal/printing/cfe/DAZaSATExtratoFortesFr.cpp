/*
 * Builds the sale and cancellation receipts as two band reports and fills them from the owner's
 * documents at print time. The constructor creates the bands and keeps pointers to the texts that
 * change, then settles logo, page and widths from the owner's settings. When a report starts, its
 * BeforeReportPrint handler fills the header and footer; the sale's record sources then step
 * through items, payments and fisco lines, leaving the current index in fNumItem, fNumPagto or
 * fNumObs for the band handlers to read. The same handlers decide whether a band prints, so
 * fResumido may still be set between construction and printing.
 */
#include "fiscal/printing/cfe/DAZaSATExtratoFortesFr.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/printing/base/DFeLayout.h"
#include "fiscal/printing/base/DFeReportFortes.h"
#include "fiscal/printing/cfe/DAZaSATExtratoFortes.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeCanc.h"
#include "report/TextMeasurer.h"

namespace vantre {

namespace {

constexpr const char* kMascaraSerieSAT = "000,000,000";
constexpr const char* kMascaraDataHora = "DD/MM/YYYY - hh:nn:ss";
constexpr const char* kAsterisco = "* Valor Aproximado dos Tributos dos Itens";
constexpr double kLadoQRCode = 130;

// Looks at the leading signature alone, PNG or JPEG, so a damaged image with a good start still
// passes. An empty string gives false, which is how a missing logo is recognised.
bool ImagemLegivel(const std::string& bytes) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("\xFF\xD8\xFF");
}

// A text stacked under the ones before it in its band or panel, wrapping and growing.
TReportText& Linha(TReportPanel& onde, const std::string& texto, double largura, double tamanho, bool negrito = false,
                   THAlign alinhamento = THAlign::Left, const std::string& nome = {}) {
    TReportText& t = dfelayout::Memo(onde, nome, largura, dfelayout::Fonte("Arial", tamanho, negrito), alinhamento);
    t.Text = texto;
    return t;
}

// Unlike Linha, this one sits at a given position with a given height and does not stack, so the
// caller has to keep neighbouring texts from overlapping.
TReportText& TextoLivre(TReportPanel& onde, const std::string& texto, double l, double t, double w, double h,
                        double tamanho, bool negrito = false, THAlign alinhamento = THAlign::Left) {
    TReportText& r = dfelayout::Rotulo(onde, {}, l, w, dfelayout::Fonte("Arial", tamanho, negrito), alinhamento, t);
    r.Text = texto;
    r.Height = h;
    return r;
}

// AutoSize starts on, so the height given here is a starting value that the content can change.
// Callers that need an exact height switch AutoSize off afterwards.
TReportPanel& Painel(TReportPanel& onde, const std::string& nome, TAlign alinhamento, double largura, double altura) {
    auto& p = onde.Add<TReportPanel>(nome);
    p.Align = alinhamento;
    p.Width = largura;
    p.Height = altura;
    p.AutoSize = true;
    return p;
}

// A band of a caption on the left and its amount on the right.
TReportText& BandaValor(TBandSet& set, double largura, TBandKind tipo, const std::string& nome,
                        const std::string& rotulo, double tamanho = 7, bool negrito = false) {
    // The band's name matters: MontarVenda finds the band again with FindBand(nome) to attach its
    // print condition.
    TReportBand& b = set.AddBand(tipo, 0, nome);
    return *dfelayout::LinhaValor(b, nome, rotulo, largura, dfelayout::Fonte("Arial", tamanho, negrito)).Valor;
}

void Espaco(TBandSet& set, TBandKind tipo, const std::string& nome, double altura) {
    TReportBand& b = set.AddBand(tipo, altura, nome);
    // The band has no content, so with AutoSize on it would have nothing to hold its height.
    b.AutoSize = false;
}

std::string Serie(int nserieSAT) { return FormatFloatBr(nserieSAT, kMascaraSerieSAT); }

}  // namespace

// LarguraBobina is in report units and the margins in millimetres, hence the conversion before
// subtracting; the floor of 1 keeps the width positive when the margins eat up the roll. The
// sources get record numbers counted from 1 and store the index counted from 0 before they answer
// whether that record exists. Once a source has run out, its index equals the count, so a band
// printed after the records must not use it to reach an element. The form keeps a pointer to
// AOwner, which has to outlive it.
TDAZaSATExtratoFortesFr::TDAZaSATExtratoFortesFr(TDAZaSATExtratoFortes& AOwner)
    : fDAZaSATExtrato(&AOwner),
      largura_(std::max(1.0, AOwner.LarguraBobina - MMToUnits(AOwner.MargemEsquerda + AOwner.MargemDireita))),
      itens_([this](int rec) {
          fNumItem = rec - 1;
          return fNumItem < CFe().Det.Count();
      }),
      pagamentos_([this](int rec) {
          fNumPagto = rec - 1;
          return fNumPagto < CFe().Pagto.Count();
      }),
      obs_([this](int rec) {
          fNumObs = rec - 1;
          return fNumObs < int(fObsFisco.size());
      }) {
    // The order is fixed. MontarVenda must come first, because the first call of MontarChaveQR
    // takes the sale's block, and FormCreate comes last, because it writes through the pointers
    // that both builders set.
    MontarVenda();
    MontarCancelamento();
    FormCreate();
}

TDAZaSATExtratoFortesFr::~TDAZaSATExtratoFortesFr() = default;

// Dereferences the owner's pointer, so a CF-e must be loaded before a report is laid out.
const TCFe& TDAZaSATExtratoFortesFr::CFe() const { return *fDAZaSATExtrato->CFe(); }

// Finds how many characters fit in a line of the memo by measuring growing runs of asterisks. With
// asterisks 5 units wide and a memo of 52, ten measure 50 and still fit, eleven measure 55 and
// stop the loop, and the result is 10. A run that exactly equals the width counts as too wide: a
// memo of 50 gives 9. The result holds for other text only in a monospaced font, and it ends at
// 999.
int TDAZaSATExtratoFortesFr::ContarColunasMemo(const TReportText& memo) const {
    TTextMeasurer& m = DefaultTextMeasurer();
    int n = 1;
    while (n < 1000 && m.TextWidth(std::string(size_t(n), '*'), memo.Font) < memo.Width) ++n;
    return n - 1;
}

// ---- Layout -------------------------------------------------------------------------------

void TDAZaSATExtratoFortesFr::MontarCliche(TReportBand& banda, bool venda) {
    // Slot 0 is the sale's header and slot 1 the cancellation's; FormCreate and PreencherCliche
    // loop over both, so both must have been built by then.
    Cliche& c = cliche_[venda ? 0 : 1];
    c.pLogo = &Painel(banda, "pLogo", TAlign::Top, largura_, 50);
    c.pLogo->AutoSize = false;
    c.imgLogo = &c.pLogo->Add<TReportImage>("imgLogo");
    c.imgLogo->Align = TAlign::Client;
    c.pTextos = &Painel(banda, "pTextos", TAlign::Top, largura_, 0);
    c.lNomeFantasia = &Linha(*c.pTextos, "", largura_, 16, true, THAlign::Center, "lNomeFantasia");
    c.lRazaoSocial = &Linha(*c.pTextos, "", largura_, 8, false, THAlign::Center, "lRazaoSocial");
    c.lEndereco = &Linha(*c.pTextos, "", largura_, 7, false, THAlign::Center, "lEndereco");
    c.lEmitCNPJ_IE_IM = &Linha(*c.pTextos, "", largura_, 7, false, THAlign::Center, "lEmitCNPJ_IE_IM");
    // Kept to one line of fixed height, since PreencherCliche shrinks the font to make the text
    // fit. With wrapping or growth on, a long line would spill downwards instead.
    c.lEmitCNPJ_IE_IM->WordWrap = false;
    c.lEmitCNPJ_IE_IM->AutoGrow = false;
    c.lEmitCNPJ_IE_IM->Height = 11;
}

// Builds one block of serial number, key, barcodes and QR code, and records it in partes_. The
// call order sets the positions PreencherChaveQR relies on: the sale receipt's block is 0, the
// cancelled sale on the cancellation receipt is 1 and the cancellation itself is 2. Both the
// stacked texts and the ones beside the QR code are created here, and the fill step hides the set
// that is not wanted.
void TDAZaSATExtratoFortesFr::MontarChaveQR(TReportBand& banda, bool cancelamento) {
    ChaveQR* parte = cancelamento ? &canc_ : (partes_.empty() ? &venda_ : &cancVenda_);
    partes_.push_back(parte);
    ChaveQR& q = *parte;
    q.pSATSerieHora = &Painel(banda, "pSATSerieHora", TAlign::Top, largura_, 24);
    q.pSATSerieHora->AutoSize = false;
    TextoLivre(*q.pSATSerieHora, "SAT N°: ", 0, 0, largura_ / 2 - 16, 11, 7, false, THAlign::Right);
    q.lSerieSAT = &TextoLivre(*q.pSATSerieHora, "", largura_ / 2 - 16, 0, largura_ / 2 + 16, 11, 7, true);
    q.lDataHora = &TextoLivre(*q.pSATSerieHora, "", 0, 12, largura_, 11, 7, false, THAlign::Center);
    q.lChaveDeAcesso = &Linha(banda, "", largura_, 7, false, THAlign::Center, "lChaveDeAcesso");
    // Two barcodes because the key is split in halves of 22 digits. Code 128 C packs digits in
    // pairs, so an even half fits it without a digit left over.
    for (TReportBarcode** bc : {&q.bcChave1, &q.bcChave2}) {
        auto& caixa = Painel(banda, "pBarras", TAlign::Top, largura_, 28);
        caixa.AutoSize = false;
        *bc = &caixa.Add<TReportBarcode>();
        (*bc)->Type = TBarcodeKind::Code128C;
        (*bc)->Left = MMToUnits(1);
        (*bc)->Top = 1;
        (*bc)->Width = largura_ - 2 * MMToUnits(1);
        (*bc)->Height = 26;
    }
    Painel(banda, "pGap", TAlign::Top, largura_, 9).AutoSize = false;
    q.pQRCode = &Painel(banda, "pQRCode", TAlign::Top, largura_, kLadoQRCode);
    q.imgQRCode = &q.pQRCode->Add<TReportBarcode>("imgQRCode");
    q.imgQRCode->Type = TBarcodeKind::QRCode;
    q.imgQRCode->Top = 0;
    q.imgQRCode->Width = kLadoQRCode;
    q.imgQRCode->Height = kLadoQRCode;
    // The right half of the QR code panel, for the texts printed beside the code. It is shown when
    // ImprimeQRCodeLateral is on.
    q.pLateral = &q.pQRCode->Add<TReportPanel>("pLateral");
    q.pLateral->Left = largura_ / 2;
    q.pLateral->Width = largura_ / 2;
    q.pLateral->AutoSize = true;
    const double w = largura_ / 2;
    q.pConsumidorLateral = &Painel(*q.pLateral, "pConsumidorLateral", TAlign::Top, w, 0);
    Linha(*q.pConsumidorLateral, "Consumidor", w, 7, true);
    q.lConsumidorLateral = &Linha(*q.pConsumidorLateral, "", w, 7);
    auto& pNum = Painel(*q.pLateral, "pNumSATDataHoraLateral", TAlign::Top, w, 0);
    q.lNumSATLateral = &Linha(pNum, "", w, 7);
    q.lDataHoraLateral = &Linha(pNum, "", w, 7);
    q.lMsgAppLateral = &Linha(*q.pLateral, "", w, 6);
    q.lAsteriscoLateral = &Linha(*q.pLateral, kAsterisco, w, 6);
}

// Creates the sale receipt from top to bottom: title bands, then one detail band for each of the
// three sub-reports (items, payments, fisco lines), then the closing summary bands. Texts are
// created empty where their content depends on the document. Handlers capture this and reach the
// texts through members, so the form must not be moved or destroyed while the report is in use.
void TDAZaSATExtratoFortesFr::MontarVenda() {
    TReport& rep = rlVenda;
    rep.Name = "rlVenda";
    rep.Font.Name = "Arial";

    TReportBand& rlbDadosCliche = rep.AddBand(TBandKind::Title, 0, "rlbDadosCliche");
    MontarCliche(rlbDadosCliche, true);

    TReportBand& rlbNumExtrato = rep.AddBand(TBandKind::Title, 14, "rlbNumExtrato");
    lNumeroExtrato = &TextoLivre(rlbNumExtrato, "", 0, 2, largura_, 12, 8, true, THAlign::Center);

    // Stays in the layout for real sales too; rlVendaBeforePrint makes it visible for the test
    // environment (taHomologacao).
    rlbTeste = &rep.AddBand(TBandKind::Title, 0, "rlbTeste");
    Linha(*rlbTeste, "= T E S T E =", largura_, 10, true, THAlign::Center);
    const std::string setas(45, '>');
    Linha(*rlbTeste, setas + "\n" + setas + "\n" + setas, largura_, 7, false, THAlign::Center);

    rlbConsumidor = &rep.AddBand(TBandKind::Title, 0, "rlbConsumidor");
    dfelayout::Regua(*rlbConsumidor, largura_);
    lCPF_CNPJ = &Linha(*rlbConsumidor, "", largura_, 7, false, THAlign::Left, "lCPF_CNPJ");
    lNomeConsumidor = &Linha(*rlbConsumidor, "", largura_, 7, false, THAlign::Left, "lNomeConsumidor");

    rlbLegenda = &rep.AddBand(TBandKind::Title, 0, "rlbLegenda");
    dfelayout::Regua(*rlbLegenda, largura_);
    lTitLegenda = &Linha(*rlbLegenda, "", largura_, 6, false, THAlign::Left, "lTitLegenda");
    lTitLegenda->WordWrap = false;
    // Decided at print time, because fResumido is still false while the bands are being built. The
    // caption is spread over the width here as well, using the font the text has at that moment.
    rlbLegenda->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        print = !fResumido;
        lTitLegenda->Text = TDFeReportFortes::EspacejarTextoGrafico("#|COD|DESC|QTD|UN| VL UN R$|(VLTR R$)*| VL ITEM R$",
                                                                    largura_, lTitLegenda->Font);
    };

    // Items, their sub-lines and the totals
    TReportBand& rlbsDetItem = rep.AddBand(TBandKind::Detail, 0, "rlbsDetItem");
    TSubReport& rlsbDetItem = rlbsDetItem.AddSubReport();
    // While this source is on a record, the item band and its sub-lines below share the index it
    // stored in fNumItem.
    rlsbDetItem.Source = &itens_;
    TReportBand& rlbDetItem = rlsbDetItem.AddBand(TBandKind::Detail, 0, "rlbDetItem");
    // The item row has three parts: the sequence number takes 18 units on the left, the amount 46
    // on the right, and the description memo fills what remains. The memo's starting width uses
    // the same two figures, so change them together.
    lSequencia = &TextoLivre(rlbDetItem, "", 0, 0, 18, 10, 7);
    lSequencia->Align = TAlign::LeftTop;
    lTotalItem = &TextoLivre(rlbDetItem, "", 0, 0, 46, 10, 7, false, THAlign::Right);
    lTotalItem->Align = TAlign::Right;
    lTotalItem->VAlign = TVAlign::Bottom;
    mLinhaItem = &TextoLivre(rlbDetItem, "", 0, 0, largura_ - 18 - 46, 10, 7);
    // Must stay monospaced: rlbDetItemBeforePrint counts columns with ContarColunasMemo and pads
    // the text by characters, which would not line up in a proportional font.
    mLinhaItem->Font.Name = "Lucida Console";
    mLinhaItem->Align = TAlign::Client;
    mLinhaItem->WordWrap = true;
    mLinhaItem->AutoGrow = true;
    rlbDetItem.BeforeBandPrint = [this](TReportBand& b, const TPrintContext&, bool& print) {
        rlbDetItemBeforePrint(b, print);
    };
    lDescItem = &BandaValor(rlsbDetItem, largura_, TBandKind::Detail, "rlbDescItem", "desconto sobre item");
    lAcresItem = &BandaValor(rlsbDetItem, largura_, TBandKind::Detail, "rlbAcresItem", "acréscimo sobre item");
    lRatDesc = &BandaValor(rlsbDetItem, largura_, TBandKind::Detail, "rlbRatDescSubTot", "rateio de desconto sobre subtotal");
    lRatAcres = &BandaValor(rlsbDetItem, largura_, TBandKind::Detail, "rlbRatAcresSubTot", "rateio de acréscimo sobre subtotal");
    TReportBand& rlbDeducISSQN = rlsbDetItem.AddBand(TBandKind::Detail, 22, "rlbDeducISSQN");
    // The amount column takes a third of the width, up to 90 units: a width of 240 gives 80 for
    // the amount and 160 for the caption, a width of 300 gives 90 and 210.
    const double coluna = largura_ - std::min(90.0, largura_ / 3);
    TextoLivre(rlbDeducISSQN, "Dedução para ISSQN", 0, 0, coluna, 11, 7);
    lDeducISSQN = &TextoLivre(rlbDeducISSQN, "", coluna, 0, largura_ - coluna, 11, 7, false, THAlign::Right);
    TextoLivre(rlbDeducISSQN, "Base de cálculo ISSQN", 0, 11, coluna, 11, 7);
    lBaseISSQN = &TextoLivre(rlbDeducISSQN, "", coluna, 11, largura_ - coluna, 11, 7, false, THAlign::Right);
    Espaco(rlsbDetItem, TBandKind::Detail, "rlbGapDescAcres", 6);
    struct SubLinha {
        const char* banda;
        TReportText* valor;
    };
    // One handler body serves the four adjustment bands and picks its value by band name. The name
    // and the text pointer are captured by value, because the loop variables are gone when the
    // handler runs.
    for (const SubLinha& s : {SubLinha{"rlbDescItem", lDescItem}, SubLinha{"rlbAcresItem", lAcresItem},
                              SubLinha{"rlbRatDescSubTot", lRatDesc}, SubLinha{"rlbRatAcresSubTot", lRatAcres}}) {
        TReportBand* b = rlsbDetItem.FindBand(s.banda);
        const std::string nome = s.banda;
        TReportText* valor = s.valor;
        b->BeforeBandPrint = [this, nome, valor](TReportBand&, const TPrintContext&, bool& print) {
            const pcnCFe::TProd& p = CFe().Det[fNumItem].Prod;
            double v = 0;
            // The sign comes from the mask, not from the value: discounts and surcharges are both
            // stored as positive amounts, so a discount of 2.50 is formatted with the "-" mask.
            // Zero amounts do not print.
            std::string mascara = "-,0.00";
            if (nome == "rlbDescItem") v = p.vDesc;
            if (nome == "rlbAcresItem") v = p.vOutro, mascara = "+,0.00";
            if (nome == "rlbRatDescSubTot") v = p.vRatDesc;
            if (nome == "rlbRatAcresSubTot") v = p.vRatAcr, mascara = "+,0.00";
            print = !fResumido && fDAZaSATExtrato->ImprimeDescAcrescItem && v > 0;
            valor->Text = FormatFloatBr(v, mascara);
        };
    }
    rlbDeducISSQN.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        const auto& issqn = CFe().Det[fNumItem].Imposto.ISSQN;
        // Does not depend on ImprimeDescAcrescItem, unlike the four bands above: a deduction
        // greater than zero prints on the full receipt whatever that option says.
        print = !fResumido && issqn.vDeducISSQN > 0;
        lDeducISSQN->Text = FormatFloatBr(issqn.vDeducISSQN, "-,0.00");
        lBaseISSQN->Text = FormatFloatBr(issqn.vBC);
    };
    rlsbDetItem.FindBand("rlbGapDescAcres")->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        const auto& det = CFe().Det[fNumItem];
        const pcnCFe::TProd& p = det.Prod;
        // Repeats the conditions of the sub-lines above, so that the gap follows an item that
        // printed one of them. A new sub-line needs its condition added here too. The last item
        // gets no gap, as the gap before the totals follows: of three items, indexes 0 and 1 can
        // have one.
        const bool ajustes = fDAZaSATExtrato->ImprimeDescAcrescItem &&
                             (p.vDesc > 0 || p.vOutro > 0 || p.vRatDesc > 0 || p.vRatAcr > 0);
        print = !fResumido && fNumItem < CFe().Det.Count() - 1 && (ajustes || det.Imposto.ISSQN.vDeducISSQN > 0);
    };

    Espaco(rlsbDetItem, TBandKind::Summary, "rlbGapTotItens", 7);
    rlsbDetItem.FindBand("rlbGapTotItens")->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        print = !fResumido;
    };
    // The totals are summary bands of the item sub-report, so they come after the last item. They
    // read the document's totals and leave fNumItem alone, which by then is past the end. They
    // carry no fResumido test, which is why the short receipt still shows them although its items
    // are suppressed.
    lTotalBruto = &BandaValor(rlsbDetItem, largura_, TBandKind::Summary, "rlbTotalBruto", "Total Bruto de Itens");
    lSubDescAcres = &BandaValor(rlsbDetItem, largura_, TBandKind::Summary, "rlbSubDescAcresItem",
                                "Total de descontos / acréscimos sobre item");
    lDescontos = &BandaValor(rlsbDetItem, largura_, TBandKind::Summary, "rlbDescontos", "Desconto sobre subtotal");
    lAcrescimos = &BandaValor(rlsbDetItem, largura_, TBandKind::Summary, "rlbAcrescimos", "Acréscimo sobre subtotal");
    lTotal = &BandaValor(rlsbDetItem, largura_, TBandKind::Summary, "rlbTotal", "TOTAL R$", 13, true);
    // Surcharges minus discounts on the items. With vOutro 2.00 and vDesc 5.00 it gives -3.00, and
    // the band below prints 3.00 with the "-" mask. The handlers take a copy of this lambda, since
    // the local one ends with the method. Differences up to 0.00001 count as zero, because
    // subtracting doubles can leave a small remainder.
    auto diferenca = [this] { return CFe().Total.ICMSTot.vOutro - CFe().Total.ICMSTot.vDesc; };
    rlsbDetItem.FindBand("rlbTotalBruto")->BeforeBandPrint = [this, diferenca](TReportBand&, const TPrintContext&,
                                                                                bool& print) {
        const auto& t = CFe().Total;
        // The gross total is shown when something stands between it and the final total; otherwise
        // it would repeat the same amount.
        print = std::fabs(diferenca()) > 0.00001 || t.DescAcrEntr.vDescSubtot != 0 || t.DescAcrEntr.vAcresSubtot != 0;
        lTotalBruto->Text = FormatFloatBr(t.ICMSTot.vProd);
    };
    rlsbDetItem.FindBand("rlbSubDescAcresItem")->BeforeBandPrint = [this, diferenca](TReportBand&,
                                                                                      const TPrintContext&, bool& print) {
        const double d = diferenca();
        print = std::fabs(d) > 0.00001;
        lSubDescAcres->Text = FormatFloatBr(std::fabs(d), d >= 0 ? "+,0.00" : "-,0.00");
    };
    rlsbDetItem.FindBand("rlbDescontos")->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        const double v = CFe().Total.DescAcrEntr.vDescSubtot;
        print = v > 0;
        lDescontos->Text = FormatFloatBr(v, "-,0.00");
    };
    rlsbDetItem.FindBand("rlbAcrescimos")->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        const double v = CFe().Total.DescAcrEntr.vAcresSubtot;
        print = v > 0;
        lAcrescimos->Text = FormatFloatBr(v, "+,0.00");
    };
    // The print flag is left alone, so the final total appears on the full and on the short
    // receipt.
    rlsbDetItem.FindBand("rlbTotal")->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool&) {
        lTotal->Text = FormatFloatBr(CFe().Total.vCFe);
    };

    // Payments
    TReportBand& rlbsPagamentos = rep.AddBand(TBandKind::Detail, 0, "rlbsPagamentos");
    TSubReport& rlsbPagamentos = rlbsPagamentos.AddSubReport();
    // Payments have their own index, fNumPagto, and are listed on the short receipt too.
    rlsbPagamentos.Source = &pagamentos_;
    Espaco(rlsbPagamentos, TBandKind::Title, "rlbGapPagamentos", 6);
    TReportBand& rlbPagamento = rlsbPagamentos.AddBand(TBandKind::Detail, 12, "rlbPagamento");
    const double colunaPagto = largura_ - std::min(90.0, largura_ / 3);
    lPagamento = &TextoLivre(rlbPagamento, "", 0, 0, colunaPagto, 12, 8);
    lValorPagamento =
        &TextoLivre(rlbPagamento, "", colunaPagto, 0, largura_ - colunaPagto, 12, 8, false, THAlign::Right);
    rlbPagamento.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool&) {
        const auto& p = CFe().Pagto[fNumPagto];
        lPagamento->Text = CodigoMPToDescricao(p.cMP);
        lValorPagamento->Text = FormatFloatBr(p.vMP);
    };
    lTroco = &BandaValor(rlsbPagamentos, largura_, TBandKind::Summary, "rlbTroco", "Troco R$", 8);
    // The change line is left out when the change is zero.
    rlsbPagamentos.FindBand("rlbTroco")->BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        const double v = CFe().Pagto.vTroco;
        print = v > 0;
        lTroco->Text = FormatFloatBr(v);
    };

    // Fisco observations
    TReportBand& rlbsObsFisco = rep.AddBand(TBandKind::Detail, 0, "rlbsObsFisco");
    TSubReport& rlsbObsFisco = rlbsObsFisco.AddSubReport();
    // The lines come from fObsFisco, which rlVendaBeforePrint fills before the source is asked for
    // its first record. With an empty list this sub-report has no detail to print.
    rlsbObsFisco.Source = &obs_;
    TReportBand& rlbObsFisco = rlsbObsFisco.AddBand(TBandKind::Detail, 0, "rlbObsFisco");
    lObsFisco = &Linha(rlbObsFisco, "", largura_, 7);
    rlbObsFisco.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool&) {
        lObsFisco->Text = fObsFisco[size_t(fNumObs)];
    };

    // Delivery address
    TReportBand& rlDadosEntrega = rep.AddBand(TBandKind::Summary, 0, "rlDadosEntrega");
    dfelayout::Regua(rlDadosEntrega, largura_);
    mEntrega = &Linha(rlDadosEntrega, "", largura_, 7);
    rlDadosEntrega.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        const auto& e = CFe().Entrega;
        // The state alone does not bring the band up, since it is printed just as a suffix of the
        // city. For street "Rua A", number "10", district "Centro", city "Natal" and state "RN"
        // the text is "ENDEREÇO DE ENTREGA: Rua A, 10 Centro Natal-RN"; an empty field takes its
        // separator with it.
        print = !Trim(e.xLgr + e.nro + e.xCpl + e.xBairro + e.xMun).empty();
        std::string t = "ENDEREÇO DE ENTREGA: " + e.xLgr;
        if (!e.nro.empty()) t += ", " + e.nro;
        if (!e.xCpl.empty()) t += " " + e.xCpl;
        if (!e.xBairro.empty()) t += " " + e.xBairro;
        if (!e.xMun.empty()) t += " " + e.xMun + "-" + e.UF;
        mEntrega->Text = t;
    };

    // Contributor's observations
    TReportBand& rlObsContrib = rep.AddBand(TBandKind::Summary, 0, "rlObsContrib");
    dfelayout::Regua(rlObsContrib, largura_);
    Linha(rlObsContrib, "OBSERVAÇÕES DO CONTRIBUINTE", largura_, 7, true);
    mObsContrib = &Linha(rlObsContrib, "", largura_, 7, false, THAlign::Left, "mObsContrib");
    pLei12741 = &Painel(rlObsContrib, "pLei12741", TAlign::Top, largura_, 24);
    pLei12741->AutoSize = false;
    // A quarter of the width, at most 70 units, is kept for the amount; at a width of 240 that is
    // 60, leaving 180 for the caption.
    const double colunaLei = largura_ - std::min(70.0, largura_ / 4);
    TextoLivre(*pLei12741, "Valor aproximado dos Tributos deste Cupom", 0, 0, colunaLei, 11, 7);
    TextoLivre(*pLei12741, "(Conforme Lei Fed. 12.741/2012)", 0, 12, colunaLei, 11, 7);
    lValLei12741 = &TextoLivre(*pLei12741, "", colunaLei, 0, largura_ - colunaLei, 11, 7, true, THAlign::Right);
    pAsterisco = &Painel(rlObsContrib, "pAsterisco", TAlign::Top, largura_, 0);
    Linha(*pAsterisco, kAsterisco, largura_, 7);
    rlObsContrib.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool& print) {
        const TCFe& cfe = CFe();
        const double lei = cfe.Total.vCFeLei12741;
        print = !cfe.InfAdic.infCpl.empty() || (fDAZaSATExtrato->ImprimeMsgOlhoNoImposto && lei > 0);
        // A semicolon in the complementary text stands for a line break.
        mObsContrib->Text = StringReplaceAll(cfe.InfAdic.infCpl, ";", "\n");
        mObsContrib->Visible = !cfe.InfAdic.infCpl.empty();
        pLei12741->Visible = lei > 0;
        lValLei12741->Text = FormatFloatBr(lei);
        // The note explains the tax amounts on the item lines, so it goes when the short receipt
        // drops those lines. With the texts beside the QR code it is left to lAsteriscoLateral, or
        // it would appear twice.
        pAsterisco->Visible = !fResumido && !fDAZaSATExtrato->ImprimeQRCodeLateral;
    };

    // Footer
    TReportBand& rlbRodape = rep.AddBand(TBandKind::Summary, 0, "rlbRodape");
    dfelayout::Regua(rlbRodape, largura_);
    MontarChaveQR(rlbRodape, false);
    mMsgAppQRCode = &Linha(rlbRodape, "", largura_, 6, false, THAlign::Center, "mMsgAppQRCode");
    mSistema = &Linha(rlbRodape, "", largura_, 6, false, THAlign::Center, "mSistema");
    pEspacoFinal = &Painel(rlbRodape, "pEspacoFinal", TAlign::Top, largura_, 0);
    // AjustarPagina gives this blank panel its height from EspacoFinal; automatic sizing would
    // collapse it, as it has no content.
    pEspacoFinal->AutoSize = false;

    // The document's data goes in when printing starts, not during construction, so the texts
    // reflect the document as it stands at that moment.
    rep.BeforeReportPrint = [this](TReport&, bool&) { rlVendaBeforePrint(); };
}

// Creates the cancellation receipt, which carries two key blocks in its footer: the sale that was
// cancelled and, under a second heading, the cancellation.
void TDAZaSATExtratoFortesFr::MontarCancelamento() {
    TReport& rep = rlCancelamento;
    rep.Name = "rlCancelamento";
    rep.Font.Name = "Arial";

    TReportBand& rlbCabecalhoCan = rep.AddBand(TBandKind::Title, 0, "rlbCabecalhoCan");
    MontarCliche(rlbCabecalhoCan, false);
    lNumeroExtratoCan = &Linha(rlbCabecalhoCan, "", largura_, 8, true, THAlign::Center);
    // One fixed line, as in the header's tax numbers: the font is reduced at print time instead of
    // letting the text wrap.
    lNumeroExtratoCan->WordWrap = false;
    lNumeroExtratoCan->AutoGrow = false;
    lNumeroExtratoCan->Height = 12;
    Linha(rlbCabecalhoCan, "CANCELAMENTO", largura_, 9, true, THAlign::Center);

    rlbTesteCan = &rep.AddBand(TBandKind::Title, 0, "rlbTesteCan");
    Linha(*rlbTesteCan, "= T E S T E =", largura_, 10, true, THAlign::Center);
    const std::string setas(45, '>');
    Linha(*rlbTesteCan, setas + "\n" + setas + "\n" + setas, largura_, 7, false, THAlign::Center);

    TReportBand& rlbDadosCupomCancelado = rep.AddBand(TBandKind::Title, 0, "rlbDadosCupomCancelado");
    dfelayout::Regua(rlbDadosCupomCancelado, largura_);
    Linha(rlbDadosCupomCancelado, "DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO", largura_, 7, true, THAlign::Center);
    lCPF_CNPJCan = &Linha(rlbDadosCupomCancelado, "", largura_, 7);
    auto& pTotal = Painel(rlbDadosCupomCancelado, "pTotalCanc", TAlign::Top, largura_, 14);
    pTotal.AutoSize = false;
    TextoLivre(pTotal, "TOTAL R$   ", 0, 1, largura_ / 2, 12, 9, true);
    lTotalCan = &TextoLivre(pTotal, "", largura_ / 2, 1, largura_ / 2, 12, 9, true, THAlign::Right);

    TReportBand& rlbCanRodape = rep.AddBand(TBandKind::Summary, 0, "rlbCanRodape");
    dfelayout::Regua(rlbCanRodape, largura_);
    // The order of this call and the one with true below gives the blocks positions 1 and 2, the
    // numbers rlCancelamentoBeforePrint passes to PreencherChaveQR.
    MontarChaveQR(rlbCanRodape, false);
    dfelayout::Regua(rlbCanRodape, largura_);
    lTituloCancelamento2 = &Linha(rlbCanRodape, "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO", largura_, 7, true,
                                  THAlign::Center);
    MontarChaveQR(rlbCanRodape, true);
    mMsgAppQRCodeCan = &Linha(rlbCanRodape, "", largura_, 6, false, THAlign::Center, "mMsgAppQRCode");
    mSistemaCan = &Linha(rlbCanRodape, "", largura_, 6, false, THAlign::Center, "mSistema");
    pEspacoFinalCan = &Painel(rlbCanRodape, "pEspacoFinal", TAlign::Top, largura_, 0);
    pEspacoFinalCan->AutoSize = false;

    rep.BeforeReportPrint = [this](TReport&, bool&) { rlCancelamentoBeforePrint(); };
}

void TDAZaSATExtratoFortesFr::FormCreate() {
    fNumItem = fNumPagto = fNumObs = 0;
    fObsFisco.clear();
    fResumido = false;
    TDAZaSATExtratoFortes& x = *fDAZaSATExtrato;

    logo_ = false;
    if (x.LogoVisible) {
        std::error_code ec;
        // The logo file wins over the bytes already in PictureLogo. A name with a NUL inside is
        // skipped, because the system would read the path just up to it, and the error_code
        // overload turns a failed lookup into false instead of an exception.
        if (!x.Logo.empty() && x.Logo.find('\0') == std::string::npos && std::filesystem::is_regular_file(x.Logo, ec)) {
            std::ifstream in(x.Logo, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            if (in && ImagemLegivel(ss.str())) {
                // Writes into the owner, so the loaded bytes remain there after this form is freed
                // and serve as the fallback if the file cannot be read next time.
                x.PictureLogo = ss.str();
                logo_ = true;
            }
        }
        if (!logo_) logo_ = ImagemLegivel(x.PictureLogo);
    }
    // Comes after both reports are built, as it sets the page of each and the height of their
    // closing panels.
    AjustarPagina();
    for (Cliche& c : cliche_) {
        c.pLogo->Visible = logo_;
        c.imgLogo->Bytes = logo_ ? x.PictureLogo : "";
        c.imgLogo->Mode = x.LogoStretch ? TImageMode::Stretch : TImageMode::Proportional;
        c.imgLogo->Centered = x.LogoCenter;
        // With the logo beside the header, the texts get what it leaves: of 270 units, a logo of
        // 80 leaves 190. Without a visible logo the texts keep the full width even when
        // ImprimeLogoLateral is on.
        double larguraTextos = largura_;
        if (x.ImprimeLogoLateral && logo_) {
            c.pLogo->Align = TAlign::LeftTop;
            c.pLogo->Width = x.LogoWidth;
            c.pLogo->Height = x.LogoHeigth;
            c.imgLogo->Align = TAlign::Client;
            c.pTextos->Align = TAlign::Client;
            larguraTextos = largura_ - x.LogoWidth;
        } else {
            c.pLogo->Align = TAlign::Top;
            c.pLogo->Height = x.LogoHeigth;
            // Taken out of the panel's alignment so that the width and position set below hold. A
            // logo of 80 on a width of 270 starts at 95, which centres it.
            c.imgLogo->Align = TAlign::None;
            c.imgLogo->Width = x.LogoWidth;
            c.imgLogo->Height = x.LogoHeigth;
            c.imgLogo->Left = (largura_ - x.LogoWidth) / 2;
            c.pTextos->Align = TAlign::Top;
        }
        c.pTextos->Width = larguraTextos;
        // The texts were created at full width, so narrowing the panel is not enough: wrapping and
        // centring follow the width of the text itself.
        for (TReportText* t : {c.lNomeFantasia, c.lRazaoSocial, c.lEndereco, c.lEmitCNPJ_IE_IM}) t->Width = larguraTextos;
    }
}

void TDAZaSATExtratoFortesFr::AjustarPagina() {
    TDAZaSATExtratoFortes& x = *fDAZaSATExtrato;
    for (TReport* r : {&rlVenda, &rlCancelamento}) {
        // A roll page by default; without FormularioContinuo it gets a fixed height of 1123 units.
        // The margins are the ones already subtracted in largura_, so a setting changed after
        // construction does not reach the widths of the texts.
        r->Page = TReportPage::Roll(x.LarguraBobina);
        if (!x.FormularioContinuo) r->Page.Height = 1123;
        r->Page.SetMarginsMM(x.MargemEsquerda, x.MargemSuperior, x.MargemDireita, x.MargemInferior);
    }
    pEspacoFinal->Height = x.EspacoFinal;
    pEspacoFinalCan->Height = x.EspacoFinal;
    pEspacoFinal->Visible = x.EspacoFinal > 0;
    pEspacoFinalCan->Visible = x.EspacoFinal > 0;
}

// ---- Filling ------------------------------------------------------------------------------

void TDAZaSATExtratoFortesFr::PreencherCliche() {
    const TCFe& cfe = CFe();
    const auto& e = cfe.Emit;
    const auto& end = e.EnderEmit;
    // Fills both headers, though a print uses one of the two reports; this spares the callers from
    // naming theirs.
    for (Cliche& c : cliche_) {
        c.lNomeFantasia->Text = e.xFant;
        c.lNomeFantasia->Visible = !Trim(e.xFant).empty();
        c.lRazaoSocial->Text = e.xNome;
        std::string a = end.xLgr;
        if (!end.nro.empty()) a += ", " + end.nro;
        if (!end.xCpl.empty()) a += " - " + end.xCpl;
        a += "\n";
        // The dash goes in just when something precedes it, so a missing district does not leave
        // the line starting with " - ". A CEP of 0 counts as not given.
        std::string b = end.xBairro;
        if (!end.xMun.empty()) b += (b.empty() ? "" : " - ") + end.xMun;
        if (end.CEP != 0) b += (b.empty() ? "" : " - ") + FormatarCEP(end.CEP);
        c.lEndereco->Text = a + b;
        std::string docs = "CNPJ:" + e.CNPJ;
        if (!e.IE.empty()) docs += " IE:" + e.IE;
        if (!e.IM.empty()) docs += " IM:" + e.IM;
        c.lEmitCNPJ_IE_IM->Text = docs;
        // Back to full size before fitting: the call below may reduce the font, and a reduced size
        // would otherwise carry over to another layout of the same form.
        c.lEmitCNPJ_IE_IM->Font.Size = 7;
        TDFeReportFortes::DiminuirFonteSeNecessario(*c.lEmitCNPJ_IE_IM, 6);
    }
}

// The document comes first, with the name after it when there is one; the name alone is the second
// choice. An empty result tells PreencherChaveQR to hide the whole consumer panel, heading
// included.
std::string TDAZaSATExtratoFortesFr::TextoConsumidorLateral() const {
    const TCFe& cfe = CFe();
    const std::string nome = Trim(cfe.Dest.xNome);
    const std::string doc = Trim(cfe.Dest.CNPJCPF);
    if (!doc.empty()) return FormatarDocumento(doc) + (nome.empty() ? "" : " - " + nome);
    if (!nome.empty()) return nome;
    return fDAZaSATExtrato->ImprimeCPFNaoInformado ? "CONSUMIDOR NÃO IDENTIFICADO" : "";
}

void TDAZaSATExtratoFortesFr::PreencherChaveQR(int parte, const std::string& id, TDateTime dataHora, double vCFe,
                                               const std::string& cnpjcpf, const std::string& assinatura,
                                               int nserieSAT, bool comConsumidor) {
    TDAZaSATExtratoFortes& x = *fDAZaSATExtrato;
    // The position comes from the order of the MontarChaveQR calls: 0 the sale receipt, 1 the
    // cancelled sale, 2 the cancellation.
    ChaveQR& q = *partes_[size_t(parte)];
    const bool lateral = x.ImprimeQRCodeLateral;
    q.pSATSerieHora->Visible = !lateral;
    q.lSerieSAT->Text = Serie(nserieSAT);
    q.lDataHora->Text = FormatarDataHora(dataHora, kMascaraDataHora);
    q.lChaveDeAcesso->Text = FormatarChaveAcesso(id);
    q.bcChave1->Data = id.substr(0, std::min<size_t>(22, id.size()));
    // A key of 44 digits gives 22 to each barcode. The length test is needed because substr throws
    // when its start lies beyond the end of the string; a key of 22 characters or fewer leaves the
    // second barcode without data.
    q.bcChave2->Data = id.size() > 22 ? id.substr(22, 22) : "";
    q.pQRCode->Visible = x.ImprimeQRCode;
    TDFeReportFortes::CarregarQRCode(*q.imgQRCode,
                                     TDAZaSATExtratoClass::CalcularConteudoQRCode(id, dataHora, vCFe, cnpjcpf, assinatura),
                                     qrUTF8BOM);
    q.pLateral->Visible = lateral;
    if (lateral) {
        // Centres the code in the left half: at a width of 270 the half is 135, so it starts at
        // 2.5. At 240 the half is narrower than the code and the sum is negative, so it starts at
        // 0.
        q.imgQRCode->Left = std::max(0.0, (largura_ / 2 - kLadoQRCode) / 2);
        const std::string consumidor = comConsumidor ? TextoConsumidorLateral() : "";
        q.pConsumidorLateral->Visible = !consumidor.empty();
        q.lConsumidorLateral->Text = consumidor;
        q.lNumSATLateral->Text = "N° Série SAT " + Serie(nserieSAT);
        q.lDataHoraLateral->Text = FormatarDataHora(dataHora, kMascaraDataHora);
        // Compared by address, since comConsumidor is true for the cancelled sale's block as well.
        // The application message and the tax note belong beside the code of the sale receipt; on
        // the cancellation they stay hidden.
        const bool venda = &q == &venda_;
        q.lMsgAppLateral->Visible = venda && !x.MsgAppQRCode.empty();
        q.lMsgAppLateral->Text = x.MsgAppQRCode;
        q.lAsteriscoLateral->Visible = venda && !fResumido;
    } else {
        // Centred on the full width: (270 - 130) / 2 places it at 70.
        q.imgQRCode->Left = (largura_ - kLadoQRCode) / 2;
    }
}

void TDAZaSATExtratoFortesFr::rlVendaBeforePrint() {
    TDAZaSATExtratoFortes& x = *fDAZaSATExtrato;
    const TCFe& cfe = CFe();
    fNumItem = fNumPagto = fNumObs = 0;
    // Cleared on each run, or a second layout of the same form would print the fisco lines twice.
    fObsFisco.clear();
    // The Simples Nacional notice goes first, followed by the notes in InfAdic and then those held
    // directly in the CF-e.
    if (cfe.Emit.cRegTrib == RTSimplesNacional)
        fObsFisco.push_back("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional");
    for (int i = 0; i < cfe.InfAdic.obsFisco.Count(); ++i)
        fObsFisco.push_back(cfe.InfAdic.obsFisco[i].xCampo + "-" + cfe.InfAdic.obsFisco[i].xTexto);
    for (int i = 0; i < cfe.obsFisco.Count(); ++i)
        fObsFisco.push_back(cfe.obsFisco[i].xCampo + "-" + cfe.obsFisco[i].xTexto);

    PreencherCliche();
    // A test receipt shows zeros in place of its number; a real one is padded to six digits, 123
    // becoming "000123".
    const std::string numero = cfe.ide.tpAmb == taHomologacao ? "000000" : ZerosEsquerda(cfe.ide.nCFe, 6);
    lNumeroExtrato->Text =
        StringReplaceAll("EXTRATO N° <NUMERO> do CUPOM FISCAL ELETRÔNICO - SAT", "<NUMERO>", numero);
    lNumeroExtrato->Font.Size = 8;
    TDFeReportFortes::DiminuirFonteSeNecessario(*lNumeroExtrato, 6);
    rlbTeste->Visible = cfe.ide.tpAmb == taHomologacao;

    const std::string doc = Trim(cfe.Dest.CNPJCPF);
    // In lateral mode the consumer is printed beside the QR code instead. Otherwise the band needs
    // a document, or the option that prints the "not identified" text in its place.
    rlbConsumidor->Visible = !x.ImprimeQRCodeLateral && (!doc.empty() || x.ImprimeCPFNaoInformado);
    lCPF_CNPJ->Text = StringReplaceAll("CPF/CNPJ Consumidor: <CPF_CNPJ>", "<CPF_CNPJ>",
                                       doc.empty() ? "CONSUMIDOR NÃO IDENTIFICADO" : FormatarDocumento(doc));
    lNomeConsumidor->Visible = !Trim(cfe.Dest.xNome).empty();
    lNomeConsumidor->Text = StringReplaceAll("Razão Social/Nome: <xNome>", "<xNome>", cfe.Dest.xNome);

    PreencherChaveQR(0, cfe.infCFe.ID, cfe.ide.DataHoraEmissao(), cfe.Total.vCFe, cfe.Dest.CNPJCPF,
                     cfe.ide.assinaturaQRCODE, cfe.ide.nserieSAT, true);
    // In lateral mode the message goes into lMsgAppLateral, so this copy is hidden.
    mMsgAppQRCode->Visible = !x.ImprimeQRCodeLateral && !x.MsgAppQRCode.empty();
    mMsgAppQRCode->Text = x.MsgAppQRCode;
    std::string dev;
    if (!x.Sistema.empty()) dev = x.Sistema;
    if (!x.Site.empty()) dev += (dev.empty() ? "" : "\n") + x.Site;
    mSistema->Text = dev;
    mSistema->Visible = !dev.empty();
}

void TDAZaSATExtratoFortesFr::rlCancelamentoBeforePrint() {
    TDAZaSATExtratoFortes& x = *fDAZaSATExtrato;
    const TCFe& cfe = CFe();
    // Needs a cancellation document as well as the sale: this reference is used throughout the
    // method.
    const TCFeCanc& canc = *x.CFeCanc();
    PreencherCliche();
    // The number is the cancellation's own, while the environment is read from the sale.
    const std::string numero = cfe.ide.tpAmb == taHomologacao ? "000000" : std::to_string(canc.ide.nCFe);
    lNumeroExtratoCan->Text =
        StringReplaceAll("EXTRATO N° <NUMERO> do CUPOM FISCAL ELETRÔNICO - SAT", "<NUMERO>", numero);
    lNumeroExtratoCan->Font.Size = 8;
    TDFeReportFortes::DiminuirFonteSeNecessario(*lNumeroExtratoCan, 6);
    rlbTesteCan->Visible = cfe.ide.tpAmb == taHomologacao;

    const std::string doc = Trim(cfe.Dest.CNPJCPF);
    lCPF_CNPJCan->Visible = !x.ImprimeQRCodeLateral && (!doc.empty() || x.ImprimeCPFNaoInformado);
    lCPF_CNPJCan->Text = StringReplaceAll("CPF/CNPJ Consumidor: <CPF_CNPJ>", "<CPF_CNPJ>",
                                          doc.empty() ? "CONSUMIDOR NÃO IDENTIFICADO" : FormatarDocumento(doc));
    lTotalCan->Text = FormatFloatBr(cfe.Total.vCFe);

    // Two sets of data feed the footer: the sale's for block 1 and the cancellation's for block 2.
    // The last argument is false for the second, so in lateral mode the consumer is shown once,
    // beside the sale's code.
    PreencherChaveQR(1, cfe.infCFe.ID, cfe.ide.DataHoraEmissao(), cfe.Total.vCFe, cfe.Dest.CNPJCPF,
                     cfe.ide.assinaturaQRCODE, cfe.ide.nserieSAT, true);
    PreencherChaveQR(2, canc.infCFe.ID, canc.ide.DataHoraEmissao(), canc.Total.vCFe, canc.Dest.CNPJCPF,
                     canc.ide.assinaturaQRCODE, canc.ide.nserieSAT, false);
    mMsgAppQRCodeCan->Visible = !x.ImprimeQRCodeLateral && !x.MsgAppQRCode.empty();
    mMsgAppQRCodeCan->Text = x.MsgAppQRCode;
    std::string dev;
    if (!x.Sistema.empty()) dev = x.Sistema;
    if (!x.Site.empty()) dev += (dev.empty() ? "" : "\n") + x.Site;
    mSistemaCan->Text = dev;
    mSistemaCan->Visible = !dev.empty();
}

void TDAZaSATExtratoFortesFr::rlbDetItemBeforePrint(TReportBand&, bool& print) {
    // The short receipt leaves here, before the item is read or its text measured.
    print = !fResumido;
    if (!print) return;
    TDAZaSATExtratoFortes& x = *fDAZaSATExtrato;
    const auto& det = CFe().Det[fNumItem];
    const pcnCFe::TProd& p = det.Prod;
    // Measured for each item from the memo itself, so the column count follows its current font
    // and width.
    const int capacidade = ContarColunasMemo(*mLinhaItem);
    lSequencia->Text = ZerosEsquerda(det.nItem, 3);
    lTotalItem->Text = FormatFloatBr(p.vProd);
    // Fuel gets a fixed three decimals in its unit price; other products follow the owner's
    // configured mask.
    const std::string mascara = p.EhCombustivel ? ",0.000" : x.CasasDecimais().MaskvUnCom;
    // The EAN replaces the product code just when the option is on and the product has one, so the
    // line does not start without a code.
    const std::string codigo = !Trim(p.cEAN).empty() && x.ImprimeCodigoEan ? Trim(p.cEAN) : Trim(p.cProd);
    const std::string tributos =
        det.Imposto.vItem12741 > 0 ? " (" + FormatFloatBr(det.Imposto.vItem12741) + ") " : "";
    const std::string quantidade = x.FormatarQuantidade(p.qCom, false);
    const std::string unitario = FormatFloatBr(p.vUnCom, mascara);
    if (x.ImprimeEmUmaLinha) {
        const std::string linha = codigo + " [DesProd] " + quantidade + " " + p.uCom + " X " + unitario + tributos;
        // Utf8Length counts characters where size() would count bytes, so accented letters do not
        // cost extra columns. The code, quantity, price and tax are kept whole and the description
        // adapts; when n is not positive it is dropped.
        const int n = capacidade - int(Utf8Length(linha));
        std::string desc = n > 0 ? CompletarDireita(Trim(p.xProd), n) : "";
        mLinhaItem->Text = StringReplaceAll(linha, "[DesProd]", desc);
    } else {
        std::string l1 = codigo + " " + p.xProd;
        if (!det.infAdProd.empty()) l1 += "-" + StringReplaceAll(det.infAdProd, ";", "\n");
        // The bars are column separators for AlinharColunas, which spreads quantity, price and tax
        // over the measured capacity. The description sits on its own line above and may wrap,
        // since the memo grows.
        const std::string l2 = quantidade + "|" + p.uCom + " X " + unitario + "|" + tributos + "|" + "|";
        mLinhaItem->Text = l1 + "\n" + AlinharColunas(l2, capacidade, "|");
    }
}

}  // namespace vantre
