/*
 * Lays out the payables listing as a band template and fills it from a data set. The template
 * holds bracketed expressions in place of data: row columns, sums, page numbers and the
 * sInfoFiltro variable. Preparing it takes a fresh template, sets that variable, attaches the rows
 * as the record source and runs the engine, in that order.
 */
#include "finance/RelatorioContasPagar.h"

#include "report/ReportEngine.h"
#include "shell/db/RelatorioSql.h"

namespace vantre {

std::unique_ptr<TReport> ModeloRelatorioContasPagar() {
    auto rep = std::make_unique<TReport>();
    rep->Name = "repCPagar";
    rep->Title = "RELATÓRIO DE CONTAS A PAGAR";
    rep->Page = TReportPage::A4(false);
    rep->Page.SetMarginsMM(10, 10, 10, 10);
    // Taken after the margins are set, since the texts, rules and columns below are all placed
    // within this width.
    const double largura = rep->Page.Width - rep->Page.MarginLeft - rep->Page.MarginRight;
    // The caption and detail lines share this list, which keeps them aligned. The widths add up to
    // 100, so widening one column means narrowing another.
    const std::vector<TReportColumn> colunas = {{"EMISSAO", "[emissao]", 9},
                                                {"VENCIMENTO", "[data_vencimento]", 10},
                                                {"PAGAMENTO", "[pagamento]", 10},
                                                {"FORNECEDOR", "[nome_fornecedor]", 26},
                                                {"NOTA", "[nota]", 9, true},
                                                {"DOC.", "[documento]", 12},
                                                {"VALOR", "[valor:#,##0.00]", 12, true},
                                                {"VL. PAGO", "[valor_pago:#,##0.00]", 12, true}};
    auto regua = [&](TReportBand& banda, double topo) {
        auto& r = banda.Add<TReportLine>();
        r.Top = topo;
        r.Width = largura;
    };
    auto& titulo = rep->AddBand(TBandKind::PageHeader, 30, "titulo");
    auto& t = rep->AddText(titulo, "RELATÓRIO DE CONTAS A PAGAR", 0, 0, largura, 20);
    t.Font.Bold = true;
    t.Font.Size = 12;
    t.HAlign = THAlign::Center;
    regua(titulo, 24);
    // Measured from the top of the band: filter text from 0 to 14, a rule at 18, captions from 21
    // and a rule at 38, within the height of 42.
    auto& cab = rep->AddBand(TBandKind::ColumnHeader, 42, "colunas");
    rep->AddText(cab, "[sInfoFiltro]", 0, 0, largura, 14).HAlign = THAlign::Right;
    regua(cab, 18);
    AddColumnLine(*rep, cab, colunas, largura, 21, true);
    regua(cab, 38);
    auto& det = rep->AddBand(TBandKind::Detail, 15, "detalhe");
    AddColumnLine(*rep, det, colunas, largura, 0, false);
    auto& fim = rep->AddBand(TBandKind::Summary, 24, "total");
    regua(fim, 2);
    // Index 6, counted from 0, is VALOR. Its total sits under that column and the VL. PAGO total
    // takes the width left after it, so a column inserted before VALOR must change this index.
    const double x = ColumnLeft(colunas, 6, largura), w = ColumnWidth(colunas, 6, largura);
    auto& rotulo = rep->AddText(fim, "TOTAL", 0, 6, x - 4, 14);
    rotulo.Font.Bold = true;
    auto& soma = rep->AddText(fim, "[Sum(valor):#,##0.00]", x, 6, w - 4, 14);
    soma.Font.Bold = true;
    soma.HAlign = THAlign::Right;
    auto& pago = rep->AddText(fim, "[Sum(valor_pago):#,##0.00]", x + w, 6, largura - x - w - 4, 14);
    pago.Font.Bold = true;
    pago.HAlign = THAlign::Right;
    auto& rodape = rep->AddBand(TBandKind::PageFooter, 18, "rodape");
    rep->AddText(rodape, "[Date] [Time]", 0, 2, largura / 2, 14);
    rep->AddText(rodape, "Página [PAGE#] / [TOTALPAGES#]", largura / 2, 2, largura / 2, 14).HAlign = THAlign::Right;
    return rep;
}

TPreparedReport PreparaRelatorioContasPagar(TDataSet& linhas, const std::string& sInfoFiltro) {
    auto rep = ModeloRelatorioContasPagar();
    rep->SetVariable("sInfoFiltro", sInfoFiltro);
    auto fonte = FonteRelatorio(linhas);
    // The template is given a plain pointer while fonte keeps ownership, so fonte must stay alive
    // until Prepare returns.
    rep->Source = fonte.get();
    return TReportEngine().Prepare(*rep);
}

}  // namespace vantre
