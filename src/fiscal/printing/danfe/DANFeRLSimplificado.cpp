/*
 * Builds the simplified DANFE, or its shorter label form, as a stack of bands on a roll. The work
 * is done in RLNFeBeforePrint, which drops the previous bands and rebuilds them from the note
 * (fpNFe) and the component's settings (fpDANFe). Most texts are written while the bands are
 * built. The item lines are filled during printing instead: the record source moves FNumItem, and
 * the description band's callback reads it and writes to the controls it finds by name in Desenho.
 * The label form has no item, invoice or duplicate bands but still carries the additional
 * information.
 */
#include "fiscal/printing/danfe/DANFeRLSimplificado.h"

#include <algorithm>
#include <cmath>

#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "report/TextMeasurer.h"

namespace vantre {

namespace {

std::string Valor(double v) { return FormatFloatBr(v, ",0.00"); }

// Street, number (not "0"), complement, district, city / state.
std::string Endereco(const TEndereco& e) {
    // For example "Rua A", "10", no complement, "Centro", "Santos", "SP" gives "Rua A, 10, Centro,
    // Santos/ SP". The parts are trimmed only for the tests and are joined as they came.
    std::string r = e.xLgr;
    if (Trim(e.nro) != "0") r += ", " + e.nro;
    if (!Trim(e.xCpl).empty()) r += ", " + e.xCpl;
    if (!Trim(e.xBairro).empty()) r += ", " + e.xBairro;
    return r + ", " + e.xMun + "/ " + e.UF;
}

// A memo that grows with its text.
TReportText& Memo(TDANFeDesenho& d, TReportPanel& b, const std::string& nome, double x, double y, double w, double h,
                  double tamanho, THAlign al = THAlign::Left) {
    // Created with no text; the caller sets Text on the returned reference. The height given is
    // only the starting one, since the memo grows with what is written into it.
    auto& m = d.Rotulo(b, nome, "", x, y, w, h, tamanho, false, al);
    m.WordWrap = true;
    m.AutoGrow = true;
    return m;
}

}  // namespace

TfrlDANFeRLSimplificado::TfrlDANFeRLSimplificado() {
    // Page and font are set once per report object, while the margins are applied anew at each
    // preparation in RLNFeBeforePrint.
    RLNFe.Page = TReportPage::Roll(MMToUnits(90));
    RLNFe.Page.Height = 0;  // unlimited: the roll grows with its content
    RLNFe.Font.Name = "Courier New";
}

// Must be called before the report prepares, because the key block reads the value while it is
// built. The text is kept in the component, not in this report, and a non-blank one replaces the
// protocol taken from the note.
void TfrlDANFeRLSimplificado::ProtocoloNFE(const std::string& sProtocolo) { fpDANFe->Protocolo = sProtocolo; }

void TfrlDANFeRLSimplificado::RLNFeBeforePrint() {
    const TDAZaNFeDANFeRL& d = *fpDANFe;
    const TNFe& n = *fpNFe;
    const bool etiqueta = d.Etiqueta;
    // Both are emptied together: Desenho finds controls by name and those controls live in the
    // bands. Without this a second preparation would add a second set of bands after the first.
    RLNFe.Bands.clear();
    Desenho.Limpar();
    const std::string numero = NumeroFormatado(n, d.FormatarNumeroDocumento);
    RLNFe.Name = "NF-e: " + numero;
    // Has to come before W, which is worked out from the margins set here. Nearly every position
    // and width below is a share of W.
    TDFeReportFortes::AjustarMargem(RLNFe, d);
    const double W = RLNFe.Page.Width - RLNFe.Page.MarginLeft - RLNFe.Page.MarginRight;
    // The same digits feed the printed key and the barcode, so the two can't differ. Stripping the
    // letters also drops the "NFe" prefix of the ID.
    const std::string digitos = SomenteNumeros(n.infNFe.ID);

    // key
    auto& chave = RLNFe.AddBand(TBandKind::Title, 120, "rlb01_Chave");
    Desenho.Rotulo(chave, "rllTitulo", etiqueta ? "DANFE Simplificado - Etiqueta" : "DANFE Simplificado da NF-e", 0, 0,
                   W, 14, 9, true, THAlign::Center);
    Desenho.Rotulo(chave, "rllTituloChave", "CHAVE DE ACESSO", 0, 15, W, 10, 7, true, THAlign::Center);
    Memo(Desenho, chave, "rllChave", 0, 26, W, 10, 7, THAlign::Center).Text = FormatarChaveAcesso(digitos);
    auto& bc = chave.Add<TReportBarcode>("RLBarcode1");
    // Code 128 set C packs two digits into each symbol, so it takes digits only and an even count
    // of them; the 44-digit access key fits in 22 symbols.
    bc.Type = TBarcodeKind::Code128C;
    bc.Left = 0;
    bc.Top = 50;
    bc.Width = W;
    bc.Height = 40;
    bc.Data = digitos;
    auto& descricao = Desenho.Rotulo(chave, "rllDescricao", "Protocolo de Autorização:", 0, 94, W, 10, 7, true,
                                     THAlign::Center);
    // Only normal and SCAN emission choose the heading by status. Other emission types, and a
    // status not listed here, keep the default text given when the label was created.
    if (n.Ide.tpEmis == teNormal || n.Ide.tpEmis == teSCAN) {
        const int cStat = n.procNFe.cStat;
        if (cStat == 100) descricao.Text = "Protocolo de Autorização";
        else if (cStat == 101 || cStat == 151 || cStat == 155) descricao.Text = "Protocolo de Homologação de Cancelamento";
        else if (cStat == 110) descricao.Text = "Protocolo de Denegação de Uso";
    }
    // The component's own protocol wins. When it is blank, the note's protocol number and receipt
    // time are used, and a zero receipt time is left out rather than printed as a date.
    std::string protocolo = d.Protocolo;
    if (Trim(protocolo).empty())
        protocolo = n.procNFe.nProt + " " + (n.procNFe.dhRecbto.IsZero() ? "" : FormatarDataHora(n.procNFe.dhRecbto));
    Desenho.Rotulo(chave, "rllProtocolo", protocolo, 0, 105, W, 10, 7, false, THAlign::Center);
    // The print flag is set from the page number each time the band comes up, so the key block
    // appears on page 1 only.
    chave.BeforeBandPrint = [](TReportBand&, const TPrintContext& ctx, bool& print) { print = ctx.Page == 1; };

    // issuer
    auto& emit = RLNFe.AddBand(TBandKind::Title, 110, "rlb02_Emitente");
    auto& logo = emit.Add<TReportImage>("rliLogo");
    logo.Left = 2;
    logo.Top = 2;
    logo.Width = W - 4;
    logo.Height = 40;
    const double topoMemo = 45;
    auto& memo = Memo(Desenho, emit, "rlmEmitente", 0, topoMemo, W, 30, 7, THAlign::Center);
    // The expanded logo takes the space above the issuer text: top 13, height 108 and a gap of 3
    // put the memo at 124. The width is capped at 284 but never exceeds the printable width less
    // 4.
    if (d.ExpandeLogoMarca) {
        logo.Top = 13;
        logo.Left = 2;
        logo.Height = 108;
        logo.Width = std::min(284.0, W - 4);
        TDFeReportFortes::AjustarLogo(logo, d.ExpandeLogoMarcaConfig());
        memo.Top = logo.Top + logo.Height + 3;
    }
    // With no logo loaded, the issuer text moves up to where the logo would have started: 2 in the
    // usual layout, 13 in the expanded one.
    if (!TDFeReportFortes::CarregarLogo(logo, d.Logo)) memo.Top = logo.Top;
    memo.Text = d.ManterNomeImpresso(n.Emit.xNome, n.Emit.xFant) + "\n" + Endereco(n.Emit.EnderEmit) + "\nCNPJ: " +
                FormatarCNPJ(SomenteNumeros(n.Emit.CNPJCPF)) + " IE: " + n.Emit.IE;
    // Set last because it depends on the memo's final place: 45 + 30 = 75 with the usual logo, 124
    // + 30 = 154 with the expanded one, 2 + 30 = 32 with none.
    emit.Height = memo.Top + 30;

    // general data
    auto& gerais = RLNFe.AddBand(TBandKind::ColumnHeader, 50, "rlb03_DadosGerais");
    // FS-DA and the plain contingency type share one text here, and the same pair of types brings
    // up the contingency notice in the recipient band.
    Desenho.Rotulo(gerais, "rllTipoEmissao",
                   n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA ? "CONTINGENCIA FS-DA" : "EMISSÃO NORMAL", 0,
                   2, W, 10, 7, true, THAlign::Center);
    Desenho.Rotulo(gerais, "lblNumero", "Número: " + numero + " - Série: " + ZerosEsquerda(n.Ide.serie, 3), 0, 13, W,
                   10, 7);
    Desenho.Rotulo(gerais, "rllEmissao", "Emissão: " + FormatarDataHora(n.Ide.dEmi), 0, 24, W, 10, 7);
    Desenho.Rotulo(gerais, "rllTituloEntradaSaida", "0 - ENTRADA / 1 - SAÍDA", 0, 35, W - 30, 10, 7);
    Desenho.Rotulo(gerais, "rllEntradaSaida", TipoNFeToStr(n.Ide.tpNF), W - 30, 35, 30, 10, 7, true, THAlign::Center);

    // recipient
    auto& dest = RLNFe.AddBand(TBandKind::ColumnHeader, 50, "rlb04_Destinatario");
    Desenho.Rotulo(dest, "rllTituloDestinatario", "DESTINATÁRIO", 0, 2, W, 10, 7, true, THAlign::Center);
    Memo(Desenho, dest, "rlmDestinatario", 0, 13, W, 24, 7).Text =
        n.Dest.xNome + "\n" + Endereco(n.Dest.EnderDest) + "\nCPF/CNPJ: " +
        FormatarDocumento(SomenteNumeros(n.Dest.CNPJCPF)) + " IE: " + n.Dest.IE;
    auto& msg = Memo(Desenho, dest, "rllMsgTipoEmissao", 0, 38, W, 10, 8, THAlign::Center);
    msg.Font.Bold = true;
    // Stays hidden unless one of the conditions below calls mostrar.
    msg.Visible = false;
    // All notices share this one label, so each call replaces the text before it and the order of
    // the tests is their priority: contingency over status, status over homologation. A cancelled
    // note in homologation, for example, shows "NF-e CANCELADA".
    auto mostrar = [&](const std::string& texto) {
        msg.Text = texto;
        msg.Visible = true;
    };
    if (n.Ide.tpAmb == taHomologacao) mostrar("HOMOLOGAÇÂO - SEM VALOR FISCAL");
    const int cStat = n.procNFe.cStat;
    // A status of 0 means no reply is recorded. Without this test 0 would fall into the last
    // branch, being different from 100, and show xMotivo. The component's Cancelada flag also
    // counts only inside this block.
    if (cStat > 0) {
        if (d.Cancelada || cStat == 101 || cStat == 151 || cStat == 155) mostrar("NF-e CANCELADA");
        else if (cStat == 110) mostrar("NF-e DENEGADA");
        else if (cStat != 100) mostrar(n.procNFe.xMotivo);
    }
    if (n.Ide.tpEmis == teContingencia || n.Ide.tpEmis == teFSDA)
        mostrar("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");

    // items
    const bool csosn = n.Emit.CRT == crtSimplesNacional || n.Emit.CRT == crtMEI;
    const double L = d.LarguraCodProd;
    // The item number takes 24, the code takes L, and a gap of 2 follows: with L = 50 the
    // description starts at 76. A wider code column therefore narrows the description, which runs
    // to the right edge.
    const double xDesc = 24 + L + 2;
    if (!etiqueta) {
        auto& cab = RLNFe.AddBand(TBandKind::ColumnHeader, 24, "rlb05a_Cab_Itens");
        Desenho.LinhaH(cab, "", 0, 0, W);
        Desenho.Rotulo(cab, "", "Item", 0, 1, 24, 10, 6, true);
        Desenho.Rotulo(cab, "rlCodigo", "Codigo", 24, 1, L, 10, 6, true);
        Desenho.Rotulo(cab, "rlDescricao", "Descrição do Produto", xDesc, 1, W - xDesc, 10, 6, true);
        // The second heading line and the item values share this unit, so a column moved in one
        // must be moved in the other. With W = 300, c is 50 and the columns start at 0, 40, 90,
        // 120, 170 and 235; the last is 1.3 c wide and ends at 300.
        const double c = W / 6;
        Desenho.Rotulo(cab, "", "Cfop", 0, 12, c, 10, 6, true);
        Desenho.Rotulo(cab, "rlCST", csosn ? "Csosn/Cst" : "Cst", c * 0.8, 12, c, 10, 6, true);
        Desenho.Rotulo(cab, "", "Und", c * 1.8, 12, c * 0.6, 10, 6, true);
        Desenho.Rotulo(cab, "", "Qtd", c * 2.4, 12, c, 10, 6, true, THAlign::Right);
        Desenho.Rotulo(cab, "", "V.Unit. (R$)", c * 3.4, 12, c * 1.3, 10, 6, true, THAlign::Right);
        Desenho.Rotulo(cab, "", "V.Item (R$)", c * 4.7, 12, c * 1.3, 10, 6, true, THAlign::Right);
        Desenho.LinhaH(cab, "", 0, 23, W);

        // This band has no height of its own; it only carries the sub-report that walks the items.
        auto& registro = RLNFe.AddBand(TBandKind::Detail, 0, "RLNFeDataRecord");
        TSubReport& sub = registro.AddSubReport();
        // Record numbers start at 1 and FNumItem at 0. With 3 items, record 4 sets FNumItem to 3
        // and returns false, which ends the walk, so FNumItem is a valid index only while a record
        // is being printed. A note without items ends at the first call.
        subItens_ = std::make_unique<TCallbackRecordSource>([this](int recNo) {
            FNumItem = recNo - 1;
            return recNo <= fpNFe->Det.Count();
        });
        // The sub-report gets a plain pointer, so the source is owned by the member and outlives
        // this function. On a new preparation the old bands are already cleared when the old
        // source is replaced.
        sub.Source = subItens_.get();
        auto& desc = sub.AddBand(TBandKind::Detail, 11, "rlb05b_Desc_Itens");
        Desenho.Rotulo(desc, "rlmProdutoItem", "", 0, 0, 24, 10, 7);
        Memo(Desenho, desc, "rlmProdutoCodigo", 24, 0, L, 10, 7);
        Memo(Desenho, desc, "rlmProdutoDescricao", xDesc, 0, W - xDesc, 10, 7);
        auto& cont = sub.AddBand(TBandKind::Detail, 13, "rlb05b_Desc_Itens_Cont");
        cont.Top = 1;
        Desenho.Rotulo(cont, "rlmProdutoCFOP", "", 0, 2, c, 10, 7);
        Desenho.Rotulo(cont, "rlmProdutoCST", "", c * 0.8, 2, c, 10, 7);
        Desenho.Rotulo(cont, "rlmProdutoUnidade", "", c * 1.8, 2, c * 0.6, 10, 7);
        Desenho.Rotulo(cont, "rlmProdutoQTDE", "", c * 2.4, 2, c, 10, 7, false, THAlign::Right);
        Desenho.Rotulo(cont, "rlmProdutoValor", "", c * 3.4, 2, c * 1.3, 10, 7, false, THAlign::Right);
        Desenho.Rotulo(cont, "rlmProdutoTotal", "", c * 4.7, 2, c * 1.3, 10, 7, false, THAlign::Right);
        // Fills the controls of both item bands. It is enough to do so here because this band
        // precedes the continuation band in each record; swapping them would print the previous
        // item's values there. Only this is captured, since the callback runs after the locals of
        // the preparation are gone.
        desc.BeforeBandPrint = [this](TReportBand&, const TPrintContext&, bool&) {
            const TDetCollectionItem& det = fpNFe->Det[FNumItem];
            const TProd& p = det.Prod;
            const TDAZaNFeDANFeRL& dn = *fpDANFe;
            // Index 0 prints as "001".
            Desenho.Texto("rlmProdutoItem").Text = ZerosEsquerda(FNumItem + 1, 3);
            Desenho.Texto("rlmProdutoCodigo").Text = dn.ManterCodigo(p.cEAN, p.cProd);
            std::string texto = p.xProd;
            // The extra information goes below the product name in the same memo, which grows to
            // hold it.
            if (!Trim(det.infAdProd).empty()) texto += "\n \n InfAd: " + det.infAdProd;
            Desenho.Texto("rlmProdutoDescricao").Text = texto;
            Desenho.Texto("rlmProdutoCFOP").Text = p.CFOP;
            // Worked out again from the note because the local csosn can't be relied on at print
            // time. It must follow the same rule, or the heading would not match the codes below
            // it.
            const bool sn = fpNFe->Emit.CRT == crtSimplesNacional || fpNFe->Emit.CRT == crtMEI;
            // The origin digit comes before the tax code: origin 0 with CST 60 gives "060", with
            // CSOSN 102 it gives "0102".
            Desenho.Texto("rlmProdutoCST").Text =
                OrigemMercadoriaToStr(det.Imposto.ICMS.orig) +
                (sn ? CSOSNIcmsToStr(det.Imposto.ICMS.CSOSN) : CSTIcmsToStr(det.Imposto.ICMS.CST));
            Desenho.Texto("rlmProdutoQTDE").Text = dn.FormatarQuantidade(p.qCom, true);
            Desenho.Texto("rlmProdutoValor").Text = dn.FormatarValorUnitario(p.vUnCom);
            Desenho.Texto("rlmProdutoUnidade").Text = p.uCom;
            Desenho.Texto("rlmProdutoTotal").Text = Valor(p.vProd);
        };
    }

    // totals
    const TICMSTot& t = n.Total.ICMSTot;
    if (!etiqueta) {
        auto& tot = RLNFe.AddBand(TBandKind::Summary, 36, "rlb06a_Totais");
        Desenho.LinhaH(tot, "", 0, 0, W);
        // Labels and values are two separate memos that line up only by having the same lines in
        // the same order. A line added to one needs its partner in the other.
        Memo(Desenho, tot, "RLMemo1", 0, 2, W * 0.6, 30, 7).Text = "Qtde Total de Itens\nDesconto\nValor Total";
        Memo(Desenho, tot, "RLMemo2", W * 0.6, 2, W * 0.4, 30, 7, THAlign::Right).Text =
            std::to_string(n.Det.Count()) + "\n" + Valor(t.vDesc) + "\n" + Valor(t.vNF);
    }

    // invoice
    bool ok = false;
    const bool temFatura = !Trim(n.Cobr.Fat.nFat).empty();
    bool fatura = d.ExibeCampoFatura && !etiqueta;
    std::string pagamento;
    // Layouts before 4.00 state the payment form in indPag: cash and term print the block even
    // without an invoice number, while other forms need one. From 4.00 on the number alone
    // decides.
    if (DblToVersaoDF(ok, n.infNFe.Versao) < ve400) {
        switch (n.Ide.indPag) {
            case ipVista: pagamento = "PAGAMENTO A VISTA"; break;
            case ipPrazo: pagamento = "PAGAMENTO A PRAZO"; break;
            default:
                pagamento = "OUTROS";
                fatura = fatura && temFatura;
        }
    } else {
        pagamento = "Fatura";
        fatura = fatura && temFatura;
    }
    if (fatura) {
        auto& fr = RLNFe.AddBand(TBandKind::Summary, 50, "rlbFaturaReal");
        Desenho.Rotulo(fr, "", "FATURA", 0, 1, W, 10, 7, true, THAlign::Center);
        // With an invoice number, five labels here face five values in the memo on the right,
        // again matched by line order.
        Memo(Desenho, fr, "", 0, 12, W * 0.5, 40, 7).Text =
            temFatura ? "PAGAMENTO\nNÚMERO\nValor\nDesconto\nValor Liquido" : "PAGAMENTO\n\n\nDesconto\n";
        Memo(Desenho, fr, "RlbDadoPagamento", W * 0.5, 12, W * 0.5, 40, 7, THAlign::Right).Text =
            temFatura ? pagamento + "\n" + n.Cobr.Fat.nFat + "\n" + Valor(n.Cobr.Fat.vOrig) + "\n" +
                            Valor(n.Cobr.Fat.vDesc) + "\n" + Valor(n.Cobr.Fat.vLiq)
                      : pagamento;
    }

    // duplicates
    if (n.Cobr.Dup.Count() > 0 && !etiqueta) {
        // The limit of 15 must stay equal to the one passed to DuplicatasEPagamentosExcedentes
        // below, which supplies the remainder for the additional data. With 17 duplicates, 15
        // print here and 2 are left over.
        const int linhas = std::min(n.Cobr.Dup.Count(), 15);
        // The headings take 22 and each row 12, so that sum is the least height that holds the
        // rows. It decides for one or two rows (34 and 46); from three rows on 22 per row is
        // larger, 66 against 58, up to 330 for 15.
        auto& fb = RLNFe.AddBand(TBandKind::Summary, std::max(22.0 * linhas, 22.0 + 12 * linhas), "rlbFatura");
        // Keeps the height worked out above.
        fb.AutoSize = false;
        Desenho.Rotulo(fb, "", "DUPLICATAS", 0, 0, W, 10, 7, true, THAlign::Center);
        Desenho.Rotulo(fb, "", "Nº DUPLICATA", 0, 11, W * 0.4, 10, 6, true);
        Desenho.Rotulo(fb, "", "VENC.", W * 0.4, 11, W * 0.3, 10, 6, true, THAlign::Center);
        Desenho.Rotulo(fb, "", "VALOR", W * 0.7, 11, W * 0.3, 10, 6, true, THAlign::Right);
        for (int i = 0; i < linhas; ++i) {
            const auto& dup = n.Cobr.Dup[i];
            const std::string k = std::to_string(i + 1);
            const double y = 22 + 12 * i;
            Desenho.Rotulo(fb, "rllFatNum" + k, dup.nDup, 0, y, W * 0.4, 11, 7);
            Desenho.Rotulo(fb, "rllFatData" + k, FormatarDataHora(dup.dVenc, "dd/mm/yyyy"), W * 0.4, y, W * 0.3, 11, 7,
                           false, THAlign::Center);
            Desenho.Rotulo(fb, "rllFatValor" + k, Valor(dup.vDup), W * 0.7, y, W * 0.3, 11, 7, false, THAlign::Right);
        }
    }

    // approximate taxes
    if (!etiqueta) {
        auto& trib = RLNFe.AddBand(TBandKind::Summary, 14, "rlb06b_Tributos");
        // A note with a zero total gives 0 percent instead of a division by zero. Taxes of 25 on a
        // total of 200 give 12.5.
        const double perc = t.vNF > 0 ? t.vTotTrib * 100 / t.vNF : 0;
        Memo(Desenho, trib, "rllTributos", 0, 2, W, 10, 7).Text =
            "Valor aprox. dos tributos: " + Valor(t.vTotTrib) + "(" + Valor(perc) + "%)(Fonte: IBPT)";
    } else {
        // The label has no totals band, so the note's total is printed here.
        auto& te = RLNFe.AddBand(TBandKind::Summary, 16, "rlb06a_Totais_Etiqueta");
        Desenho.Rotulo(te, "", "VALOR TOTAL DA NOTA FISCAL:", 0, 2, W * 0.65, 12, 8, true);
        Desenho.Rotulo(te, "RLLabel17", Valor(t.vNF), W * 0.65, 2, W * 0.35, 12, 8, true, THAlign::Right);
    }

    // additional data: the duplicates the grid does not hold come first
    auto& adic = RLNFe.AddBand(TBandKind::Summary, 24, "RLBand1");
    std::string infCpl = n.InfAdic.infCpl;
    if (!etiqueta) {
        const std::string excedentes = DuplicatasEPagamentosExcedentes(n, 15, 15, false);
        // The separator is added only when the note has text of its own, so the leftovers alone
        // don't end in a blank line.
        if (!excedentes.empty()) infCpl = excedentes + (infCpl.empty() ? "" : "\r\n" + infCpl);
    }
    // The note's text and the leftovers may hold CR LF breaks; they are turned into the plain line
    // feeds used in the other memos.
    Memo(Desenho, adic, "rlmDadosAdicionais", 0, 2, W, 20, 7).Text =
        "Informações Adicionais:\n" + StringReplaceAll(infCpl, "\r\n", "\n");

    if (!etiqueta) {
        auto& lin = RLNFe.AddBand(TBandKind::PageFooter, 4, "rlb05c_Lin_Itens");
        Desenho.LinhaH(lin, "", 0, 2, W);
    }
    // Called last, when all bands and controls of this preparation exist. New bands belong above
    // it.
    AjustarEscala(d);
}

}  // namespace vantre
