/*
 * Builds a report layout from a table description: title, column captions, groups, detail lines
 * and totals become bands filled with text objects. Layout fixes the column positions once, so
 * captions, details and totals line up, and its methods pass a running vertical position from one
 * block to the next. BuildTableReport must set paper and margins before creating the Layout,
 * because the usable width comes from them. AddTableSubReport uses the same helper for a table
 * nested in a band of an existing report.
 */
#include "report/ReportTable.h"

namespace vantre {

namespace {

// Holds references to the report and the columns, so both must outlive it.
struct Layout {
    TReport& rep;
    const std::vector<TTableColumn>& colunas;
    double tamanho;     // font size
    double largura = 0;
    double altura = 0;  // of one line
    std::vector<double> x, w;

    Layout(TReport& r, const std::vector<TTableColumn>& cols, double fonte, double esquerda, double total)
        : rep(r), colunas(cols), tamanho(fonte), largura(total) {
        // A line is 1.75 times the font size: size 8 gives 14.
        altura = tamanho * 1.75;
        double partes = 0;
        for (const auto& c : colunas) partes += c.Width;
        double pos = esquerda;
        for (const auto& c : colunas) {
            // Widths are shares, not measures: 1 and 3 over a total of 200 give 50 and 150; with
            // an indent of 20 they share 180 and give 45 and 135. If the shares add up to 0, the
            // columns get no width.
            const double largura_coluna = partes > 0 ? (largura - esquerda) * c.Width / partes : 0;
            x.push_back(pos);
            w.push_back(largura_coluna);
            pos += largura_coluna;
        }
    }

    TReportText& Texto(TReportPanel& banda, const std::string& texto, double left, double top, double width) {
        auto& r = rep.AddText(banda, texto, left, top, width, altura);
        r.Font.Size = tamanho;
        return r;
    }

    // A row of cells in the columns' places; the cells of right-aligned columns align right.
    void Celulas(TReportPanel& banda, const std::vector<std::string>& celulas, double topo, bool negrito) {
        // The shorter list decides: surplus cells are dropped and missing ones leave their columns
        // blank. Empty cells create no text object.
        for (size_t i = 0; i < celulas.size() && i < colunas.size(); ++i) {
            if (celulas[i].empty()) continue;
            // The 3 units taken off keep a gap to the next column.
            auto& r = Texto(banda, celulas[i], x[i], topo, w[i] - 3);
            r.Font.Bold = negrito;
            if (colunas[i].Right) r.HAlign = THAlign::Right;
        }
    }

    void Detalhe(TReportPanel& banda, bool italico = false) {
        for (size_t i = 0; i < colunas.size(); ++i) {
            auto& r = Texto(banda, colunas[i].Text, x[i], 0, w[i] - 3);
            r.Font.Italic = italico;
            if (colunas[i].Right) r.HAlign = THAlign::Right;
        }
    }

    // A line without cells is one text over the full width; the others follow the columns. Returns
    // the top for whatever comes next: three lines from 4 at height 14 give 46.
    double Linhas(TReportPanel& banda, const std::vector<TTableLine>& linhas, double topo) {
        for (const auto& l : linhas) {
            if (l.Cells.empty()) {
                auto& r = Texto(banda, l.Text, 0, topo, largura);
                r.Font.Bold = l.Bold;
                r.HAlign = l.Left ? THAlign::Left : THAlign::Right;
            } else {
                Celulas(banda, l.Cells, topo, l.Bold);
            }
            topo += altura;
        }
        return topo;
    }

    double Legendas(TReportPanel& banda, double topo) {
        std::vector<std::string> c;
        for (const auto& col : colunas) c.push_back(col.Caption);
        Celulas(banda, c, topo, true);
        auto& regua = banda.Add<TReportLine>();
        regua.Top = topo + altura;
        // The rule starts at the first column, so an indented table gets a shorter one that still
        // ends at the right edge.
        regua.Left = x.empty() ? 0 : x.front();
        regua.Width = largura - regua.Left;
        return topo + altura + 2;
    }
};

double LarguraUtil(const TReport& rep) { return rep.Page.Width - rep.Page.MarginLeft - rep.Page.MarginRight; }

}  // namespace

std::unique_ptr<TReport> BuildTableReport(const TTableReport& t) {
    auto rep = std::make_unique<TReport>();
    rep->Name = t.Name;
    rep->Title = t.Title;
    if (t.Paper == TTablePaper::Roll) {
        rep->Page = TReportPage::Roll(t.RollWidth);
        rep->Page.SetMarginsMM(2, 2, 2, 2);
    } else {
        rep->Page = TReportPage::A4(t.Paper == TTablePaper::A4Landscape);
        rep->Page.SetMarginsMM(10, 10, 10, 10);
    }
    rep->Font.Size = t.FontSize;
    rep->SetVariable("sTituloRep", t.Title);
    Layout l(*rep, t.Columns, t.FontSize, 0, LarguraUtil(*rep));

    bool legendasNoGrupo = false;
    // One group asking for captions is enough to leave them out of the page header, so they are
    // not printed in both places.
    for (const auto& g : t.Groups) legendasNoGrupo = legendasNoGrupo || g.Captions;

    auto& topo = rep->AddBand(TBandKind::PageHeader, 20, "cabecalho");
    auto& titulo = l.Texto(topo, "[sTituloRep]", 0, 0, l.largura);
    titulo.Font.Bold = true;
    titulo.Font.Size = t.FontSize + 4;
    titulo.Height = (t.FontSize + 4) * 1.75;
    titulo.HAlign = THAlign::Center;
    titulo.WordWrap = true;
    titulo.AutoGrow = true;
    // The first header line starts 2 units below the title's initial height.
    double y = l.Linhas(topo, t.Header, titulo.Height + 2);
    if (!legendasNoGrupo) {
        y = l.Legendas(topo, y + 2);
    }
    (void)y;

    for (size_t i = 0; i < t.Groups.size(); ++i) {
        const TTableGroup& g = t.Groups[i];
        auto& gh = rep->AddBand(TBandKind::GroupHeader, 0, "grupo" + std::to_string(i + 1));
        // Headers are numbered 0, 1, 2 in the order of the groups.
        gh.Top = double(i);
        gh.GroupField = g.Field;
        double yg = l.Linhas(gh, g.Header, g.Header.empty() ? 0 : 4);
        if (g.Captions) l.Legendas(gh, yg);
    }

    auto& det = rep->AddBand(TBandKind::Detail, l.altura, "detalhe");
    l.Detalhe(det);

    // Counts down without the unsigned index passing below zero.
    for (size_t i = t.Groups.size(); i-- > 0;) {
        const TTableGroup& g = t.Groups[i];
        if (g.Footer.empty()) continue;
        auto& gf = rep->AddBand(TBandKind::GroupFooter, 0, "rodape_grupo" + std::to_string(i + 1));
        // Footers mirror the headers: with three groups the last gets 1 and the first gets 3, so
        // inner groups close before outer ones. A group without footer lines has no band, which
        // leaves a gap in the numbers.
        gf.Top = double(t.Groups.size() - i);
        gf.GroupField = g.Field;
        l.Linhas(gf, g.Footer, 2);
    }

    if (!t.Summary.empty()) {
        auto& fim = rep->AddBand(TBandKind::Summary, 0, "total");
        auto& regua = fim.Add<TReportLine>();
        regua.Top = 2;
        regua.Width = l.largura;
        l.Linhas(fim, t.Summary, 4);
    }
    if (!t.PageFooter.empty()) {
        auto& rodape = rep->AddBand(TBandKind::PageFooter, l.altura + 4, "rodape");
        l.Texto(rodape, t.PageFooter, 0, 2, l.largura).HAlign = THAlign::Right;
    }
    return rep;
}

TSubReport& AddTableSubReport(TReport& report, TReportBand& band, const std::vector<TTableColumn>& columns,
                              TRecordSource* source, double indent, double fontSize) {
    TSubReport& sub = band.AddSubReport();
    sub.Source = source;
    // The width comes from the enclosing report's page, so its paper and margins must be set
    // before this call. The indent moves the first column and narrows the space the columns share.
    Layout l(report, columns, fontSize, indent, LarguraUtil(report));
    auto& cabecalho = sub.AddBand(TBandKind::ColumnHeader, 0);
    l.Legendas(cabecalho, 0);
    auto& det = sub.AddBand(TBandKind::Detail, l.altura);
    l.Detalhe(det, true);
    return sub;
}

}  // namespace vantre
