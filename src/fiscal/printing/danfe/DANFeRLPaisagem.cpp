/*
 * Adapts the portrait DANFE to landscape by overriding steps that the inherited PrepararRelatorio
 * calls: page width, block titles, item columns and receipt stub. Page 1 gives 73 units of its
 * width to the side stub, so W starts reduced while larguraTotal_ keeps the full width. When the
 * additional data band of page 1 is about to print, a handler widens W and rebuilds the repeated
 * bands for the pages that follow. That rebuild needs the column positions computed first and the
 * texts filled afterwards.
 */
#include "fiscal/printing/danfe/DANFeRLPaisagem.h"

#include <cmath>

#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"

namespace vantre {

TfrlDANFeRLPaisagem::TfrlDANFeRLPaisagem() {
    RLNFe.Page = TReportPage::A4(true);
    fEsquerda = 32;
}

std::string TfrlDANFeRLPaisagem::TextoSerie() const { return "SÉRIE " + std::to_string(fpNFe->Ide.serie); }

// Draws the title in the strip left of fEsquerda and returns 0, so block contents start at the top
// of the band, whereas the portrait version returns the height its title line takes. The strip is
// 32 units wide: one line gets 28, two lines get 14 each.
double TfrlDANFeRLPaisagem::TituloBloco(TReportBand& b, const std::string& nome, const std::string& linha1,
                                        const std::string& linha2, double altura) {
    Desenho.Moldura(b, nome + "_Moldura", 0, 0, fEsquerda - 2, altura);
    const double largura = linha2.empty() ? fEsquerda - 4 : (fEsquerda - 4) / 2;
    auto rotulo = [&](const std::string& n, const std::string& texto, double x) {
        auto& t = Desenho.Rotulo(b, n, texto, x, 1, largura, std::max(1.0, altura - 3), 6, true, THAlign::Center,
                                 tagTituloBloco);
        t.Angle = 90;
        t.VAlign = TVAlign::Middle;
    };
    rotulo(nome, linha1, 1);
    if (!linha2.empty()) rotulo(nome + "2", linha2, 1 + largura);
    return 0;
}

void TfrlDANFeRLPaisagem::LarguraPagina1() {
    const TReportPage& p = RLNFe.Page;
    // Takes the stub and cut line (57 + 16 = 73) off page 1; a printable width of 1069 leaves W at
    // 996.
    larguraTotal_ = std::floor(p.Width - p.MarginLeft - p.MarginRight);
    W = larguraTotal_ - kLarguraCanhoto - kLarguraDivisao;
}

void TfrlDANFeRLPaisagem::AjustarColunaDesconto() {
    const double L = fpDANFe->LarguraCodProd;
    C.Cod = L + 2;
    C.ComEan = fpDANFe->ExibeEAN();
    C.Ean = C.ComEan ? C.Cod + 74 : C.Cod;
    C.ComSt = true;
    C.ComDesconto = fpDANFe->ManterColunaDesconto(fpNFe->Total.ICMSTot.vDesc);
    C.Desc = std::round(363 * W / 998);
    // the right part: 634 units at design, spread over what the page leaves
    const double R = C.Desc, f = (W - R) / 634.0;
    // Scales a design offset into the space right of the description. With W at 998, R is 363 and
    // f is 635 / 634, so x(124) gives 487 and x(336) gives 700.
    auto x = [&](double v) { return std::round(R + v * f); };
    C.Ncm = x(48);
    C.Cst = x(70);
    C.Cfop = x(100);
    C.Un = x(124);
    C.VDesc = x(336);
    if (C.ComDesconto) {
        C.Qt = x(175);
        C.VUn = x(237);
        C.VTot = x(286);
    } else {
        const double ini = C.Un + 2, fim = C.VDesc;
        // Without a discount column its room goes to the three columns before it: between 489 and
        // 700, w is 66, which puts Qt at 557, VUn at 627 and VTot at 700.
        const double w = std::trunc((fim - ini - 12) / 3);
        C.Qt = ini + w + 2;
        C.VUn = C.Qt + w + 4;
        C.VTot = fim;
    }
    C.BcIcms = x(386);
    C.VIcms = x(432);
    C.BcSt = x(482);
    C.VSt = x(528);
    C.VIpi = x(570);
    C.AIcms = x(602);
    C.Fim = W;
}

void TfrlDANFeRLPaisagem::AjustarCabecalhoItens() {
    const TNFe& n = *fpNFe;
    const bool sn = n.Emit.CRT == crtSimplesNacional || n.Emit.CRT == crtMEI;
    Desenho.Texto("rllCST").Text = sn ? "CSOSN\n/ CST" : "CST";
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    std::string superior = d.ImprimeDescPorPercentual ? "PERC.(%)" : "VALOR";
    std::string total = "VALOR\nTOTAL", desconto = superior + "\nDESCONTO";
    // In this mode PreencherItem puts the discount in the total column and the net amount in the
    // discount column, so the headings move with them.
    if (fImprimeTotalLiquido) {
        total = "VALOR\nDESCONTO";
        desconto = superior + "\nLÍQUIDO";
    }
    Desenho.Texto("rllValorTotal").Text = total;
    if (auto* o = Desenho.Achar("rllDesconto")) static_cast<TReportText*>(o)->Text = desconto;
}

void TfrlDANFeRLPaisagem::MontarCanhotoLateral() {
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    const bool direita = d.PosCanhoto == prRodape;
    const double deslocamento = kLarguraCanhoto + kLarguraDivisao;
    // page 1's bands stand beside the stub
    if (!direita) {
        // rlbItens and RLBandInfAd belong to the sub-report, not to RLNFe.Bands, so they are
        // shifted separately.
        auto deslocar = [&](TReportBand& b) {
            for (auto& o : b.Objects) o->Left += deslocamento;
        };
        for (auto& b : RLNFe.Bands) deslocar(*b);
        deslocar(*rlbItens);
        deslocar(*RLBandInfAd);
        rliMarcaDagua1->Left += deslocamento;
    }
    // the stub and the cut line: rotated texts reading bottom to top, on page 1 only
    const TReportPage& p = RLNFe.Page;
    const double H = std::floor(p.Height - p.MarginTop - p.MarginBottom);
    // The panels hang on the Watermark, outside the bands, so AplicarFontes does not reach their
    // texts and the sizes given here stand.
    auto& canhoto = RLNFe.Watermark->Add<TReportPanel>("pnlCanhoto");
    canhoto.Left = direita ? W + kLarguraDivisao : 0;
    canhoto.Top = 0;
    canhoto.Width = kLarguraCanhoto;
    canhoto.Height = H;
    canhoto.BeforePrint = [](TReportObject&, const TPrintContext& ctx, bool& print) { print = ctx.Page == 1; };
    auto& divisao = RLNFe.Watermark->Add<TReportPanel>("pnlDivisao");
    divisao.Left = direita ? W : kLarguraCanhoto;
    divisao.Width = kLarguraDivisao;
    divisao.Height = H;
    divisao.BeforePrint = canhoto.BeforePrint;
    Desenho.LinhaV(divisao, "rliDivisao", kLarguraDivisao / 2, 0, H).Color = clr::Gray;
    Desenho.Moldura(canhoto, "rlsCanhoto", 0, 0, kLarguraCanhoto, H);
    // At 90 degrees w limits the line height and h the length of the text.
    auto girado = [&](const std::string& nome, const std::string& texto, double x, double y, double w, double h,
                      double tamanho, bool negrito, int tag) -> TReportText& {
        auto& t = Desenho.Rotulo(canhoto, nome, texto, x, y, w, h, tamanho, negrito, THAlign::Center, tag);
        t.Angle = 90;
        t.VAlign = TVAlign::Middle;
        return t;
    };
    const double topo = 138;
    Desenho.LinhaH(canhoto, "rliCanhoto", 0, topo, kLarguraCanhoto);
    girado("rllNFe", "NF-e", 2, 0, 16, topo, 10, true, tagNenhuma);
    girado("rllNumNF0", "", 19, 0, 18, topo, 8, true, tagValor);
    girado("rllSERIE0", "", 38, 0, 17, topo, 8, true, tagValor);
    const bool resumo = d.ExibeResumoCanhoto;
    const double divisor = resumo ? 25 : 15;
    girado("rllRecebemoDe", "", 1, topo + 2, 11, H - topo - 4, 5, false, tagRecebemos).WordWrap = false;
    auto& res = girado("rllResumo", "", 12, topo + 2, 12, H - topo - 4, 5, false, tagNenhuma);
    res.Visible = resumo;
    Desenho.LinhaV(canhoto, "rliCanhoto2", divisor, topo, H - topo);
    const double data = 110;
    Desenho.LinhaH(canhoto, "rliCanhoto3", divisor, H - data, kLarguraCanhoto - divisor);
    girado("rllDataRecebimento", "DATA DE RECEBIMENTO", divisor + 3, H - data + 2, 10, data - 4, 5, false, tagTitulo);
    girado("rllIdentificacao", "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", divisor + 3, topo + 2, 10,
           H - topo - data - 4, 5, false, tagTitulo);

    // the additional data close page 1: every later page takes the full width
    rlbDadosAdicionais->BeforeBandPrint = [this](TReportBand&, const TPrintContext& ctx, bool&) {
        // W must change before the columns are computed, and the rebuilt labels stay unfilled
        // until PreencherRepetidas runs. Comparing W with larguraTotal_ stops a second rebuild.
        // New objects start at their unshifted positions, which drops the left-stub offset.
        if (ctx.Page != 1 || W == larguraTotal_) return;
        W = larguraTotal_;
        AjustarColunaDesconto();
        MontarRepetidas();
        PreencherRepetidas();
        rliMarcaDagua1->Left = (W - rliMarcaDagua1->Width) / 2;
    };
}

}  // namespace vantre
