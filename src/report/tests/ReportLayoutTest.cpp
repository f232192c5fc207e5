/*
 * Checks where the engine places things, without writing a file: each test builds a report, runs
 * Prepare and inspects the resulting draw items for text, page, position and size. FindText looks
 * up one printed text and Texts gives the printed sequence. Sources, bands and hooks are handed
 * over by address or reference and must stay alive until Prepare returns. Lengths are in page
 * units, with A4 taken as 794 x 1123.
 */
#include <gtest/gtest.h>

#include "report/ReportEngine.h"

namespace vantre {
namespace {

// Returns the first item, in page and drawing order, whose printed text equals the given one
// exactly. The pointer leads into r, so it ends with r or when r is assigned again. On a miss the
// result is null and *page keeps its old value, which is why some callers preset it.
const TDrawItem* FindText(const TPreparedReport& r, const std::string& text, size_t* page = nullptr) {
    for (size_t p = 0; p < r.Pages.size(); ++p)
        for (auto& d : r.Pages[p].Items)
            if (d.Kind == TDrawItem::Type::Text && d.Text == text) {
                if (page) *page = p;
                return &d;
            }
    return nullptr;
}

// Page boundaries are dropped and other kinds of items skipped, so a comparison with this list
// fixes the order, the number and the expanded wording of the texts at once.
std::vector<std::string> Texts(const TPreparedReport& r) {
    std::vector<std::string> out;
    for (auto& p : r.Pages)
        for (auto& d : p.Items)
            if (d.Kind == TDrawItem::Type::Text) out.push_back(d.Text);
    return out;
}

TEST(ReportLayout, MemosGrowTheirBandAndShrinkToFitTheirBox) {
    TReport report;
    report.Page = TReportPage::Roll(302);
    auto& band = report.AddBand(TBandKind::Detail, 14);
    // Neither run of 60 letters is expected to fit in 150 units, so each has to break inside the
    // word; with the forced line "fim" the height must pass 4 * 12 = 48, although the band starts
    // at 14.
    auto& memo = report.AddText(band, std::string(60, 'x') + " " + std::string(60, 'y') + "\r\nfim", 0, 0, 150, 14);
    memo.WordWrap = memo.AutoGrow = true;
    auto& below = report.AddBand(TBandKind::Summary, 10);
    report.AddText(below, "depois", 0, 0, 100, 10);
    auto& url = report.AddText(report.AddBand(TBandKind::Summary, 10), "https://www.fazenda.exemplo.gov.br/nfce/consulta", 0,
                               0, 200, 10);
    url.ShrinkToFit = true;
    url.Font.Size = 10;
    auto r = TReportEngine().Prepare(report);
    const auto* m = FindText(r, memo.Text);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->H, 4 * 12);  // at least four lines
    // The next band starts where the grown memo ends, so the band itself must have grown with it.
    EXPECT_NEAR(FindText(r, "depois")->Y, m->Y + m->H, 0.01);
    const auto* u = FindText(r, url.Text);
    EXPECT_LT(u->Font.Size, 10);
    EXPECT_GE(u->Font.Size, 5);
    // Measured again with the reduced font: the text must fit its 200 units, with half a unit
    // allowed for rounding.
    EXPECT_LE(DefaultTextMeasurer().TextWidth(url.Text, u->Font), 200.5);
}

TEST(ReportLayout, HooksChangeHideAndAddObjectsAndEndThePage) {
    TReport report;
    report.Page = TReportPage::A4();
    // The callback tells whether a record number exists, counting from 1, so this source has five
    // records.
    TCallbackRecordSource items([](int rec) { return rec <= 5; });
    report.Source = &items;
    auto& detail = report.AddBand(TBandKind::Detail, 20);
    auto& line = report.AddText(detail, "", 0, 0, 300, 20);
    // Runs again for each record on the same object, so text, colour and position are set afresh
    // every time; otherwise the red of record 2 would carry over. The cast holds because the hook
    // is set on a TReportText. Clearing print hides only this text, here for record 3.
    line.BeforePrint = [](TReportObject& o, const TPrintContext& ctx, bool& print) {
        auto& t = static_cast<TReportText&>(o);
        t.Text = "Item " + std::to_string(ctx.RecNo);
        t.Font.Color = ctx.RecNo == 2 ? clr::Red : clr::Black;
        t.Left = ctx.RecNo * 10;
        print = ctx.RecNo != 3;
    };
    // Clearing print here drops the whole band of record 4, unlike the object hook above, which
    // hides one text.
    detail.BeforeBandPrint = [](TReportBand& b, const TPrintContext& ctx, bool& print) {
        print = ctx.RecNo != 4;
        // The added object stays in the band after the record, so the size test keeps a further
        // call from adding a second one. It is added before the band's objects are printed and
        // therefore still appears with record 5, below the band's own 20 units.
        if (ctx.RecNo == 5 && b.Objects.size() == 1) {
            auto& extra = b.Add<TReportText>("extra");
            extra.Text = "criado na hora";
            extra.Top = 20;
            extra.Width = 200;
            extra.Height = 30;
        }
        // Called before the band of record 2 is printed, yet that band stays on the current page;
        // the break takes effect for what follows, so Item 5 is on page index 1.
        if (ctx.RecNo == 2) ctx.Report->NewPage();
    };
    auto r = TReportEngine().Prepare(report);
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"Item 1", "Item 2", "Item 5", "criado na hora"}));
    size_t page = 0;
    EXPECT_EQ(FindText(r, "Item 2", &page)->Font.Color, clr::Red);
    EXPECT_EQ(page, 0u);
    EXPECT_DOUBLE_EQ(FindText(r, "Item 5", &page)->X, 50);
    EXPECT_EQ(page, 1u);  // the break after record 2
    EXPECT_EQ(r.Pages.size(), 2u);
}

TEST(ReportLayout, SubReportsPrintTheirOwnRecordsInDetailsAndSummaries) {
    TReport report;
    report.Page = TReportPage::Roll(280);
    TMemRecordSource sales({"venda"});
    sales.AddRow({"V1"});
    sales.AddRow({"V2"});
    report.Source = &sales;
    report.AddText(report.AddBand(TBandKind::Detail, 12), "Venda [venda]", 0, 0, 200, 12);
    // The band has no height of its own; it only carries the sub-report, which runs once for each
    // sale.
    auto& itemsBand = report.AddBand(TBandKind::SubDetail, 0);
    auto& items = itemsBand.AddSubReport();
    TCountRecordSource three(3);
    items.Source = &three;
    // The counting source of the sub-report is given no field names, so [venda] has to be found in
    // the record of the outer report.
    report.AddText(items.AddBand(TBandKind::Title, 10), "itens de [venda]", 0, 0, 200, 10);
    auto& each = report.AddText(items.AddBand(TBandKind::Detail, 10), "", 0, 0, 200, 10);
    // RecNo is that of the sub-report and starts again at 1 for the second sale.
    each.BeforePrint = [](TReportObject& o, const TPrintContext& c, bool&) {
        static_cast<TReportText&>(o).Text = "item " + std::to_string(c.RecNo);
    };
    report.AddText(items.AddBand(TBandKind::Summary, 10), "fim dos itens", 0, 0, 200, 10);
    auto& summary = report.AddBand(TBandKind::Summary, 10);
    report.AddText(summary, "Pagamentos", 0, 0, 200, 10);
    auto& pays = summary.AddSubReport();
    TMemRecordSource payments({"forma"});
    payments.AddRow({"Dinheiro"});
    payments.AddRow({"Pix"});
    // This sub-report names its source instead of pointing to it; the name is resolved through the
    // binding made on the outer report, which must be in place before Prepare.
    pays.DataSetName = "pagamentos";
    report.BindSource("pagamentos", &payments);
    report.AddText(pays.AddBand(TBandKind::Detail, 10), "[forma]", 0, 0, 200, 10);
    report.AddText(pays.AddBand(TBandKind::PageFooter, 10), "Troco", 0, 0, 200, 10);
    auto r = TReportEngine().Prepare(report);
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"Venda V1", "itens de V1", "item 1", "item 2", "item 3", "fim dos itens",
                                                  "Venda V2", "itens de V2", "item 1", "item 2", "item 3", "fim dos itens",
                                                  "Pagamentos", "Dinheiro", "Pix", "Troco"}));
    // positions follow one another down the roll
    double y = -1;
    for (auto& d : r.Pages[0].Items) {
        EXPECT_GE(d.Y, y);
        y = d.Y;
    }
}

TEST(ReportLayout, LabelsFlowInColumnsAndPagesBreakByRows) {
    TReport report;
    report.Page = TReportPage::A4();
    report.Page.SetMarginsMM(5, 5, 5, 5);
    TCountRecordSource labels(25);
    report.Source = &labels;
    auto& detail = report.AddBand(TBandKind::Detail, 100);
    detail.Columns = 3;
    detail.ColumnSpacing = 10;
    auto& t = report.AddText(detail, "", 0, 0, 100, 20);
    t.BeforePrint = [](TReportObject& o, const TPrintContext& c, bool&) {
        static_cast<TReportText&>(o).Text = "etiqueta " + std::to_string(c.RecNo);
    };
    auto r = TReportEngine().Prepare(report);
    // Print width less the two gaps of 10, shared by three columns: about (794 - 37.8 - 20) / 3 =
    // 245.4, so columns start about 255.4 apart.
    const double colW = (794 - 2 * MMToUnits(5) - 20) / 3;
    struct Case { int n; size_t page; int col; int row; };
    // 10 rows of 100 fit on a page: 3 x 10 = 30 labels > 25, one page; rows of three
    for (Case c : {Case{1, 0, 0, 0}, Case{2, 0, 1, 0}, Case{3, 0, 2, 0}, Case{4, 0, 0, 1}, Case{25, 0, 0, 8}}) {
        // No page has this index, so the check below passes only if the lookup really stored one.
        size_t page = 9;
        const auto* d = FindText(r, "etiqueta " + std::to_string(c.n), &page);
        ASSERT_NE(d, nullptr) << c.n;
        EXPECT_EQ(page, c.page) << c.n;
        EXPECT_NEAR(d->X, MMToUnits(5) + c.col * (colW + 10), 0.01) << c.n;
        EXPECT_NEAR(d->Y, MMToUnits(5) + c.row * 100, 0.01) << c.n;
    }
    // Assigned in place, because report.Source still points at this object. Label 31 is the first
    // beyond the 30 that fit and must open page index 1 at the top margin.
    labels = TCountRecordSource(31);
    r = TReportEngine().Prepare(report);
    size_t page = 0;
    ASSERT_NE(FindText(r, "etiqueta 31", &page), nullptr);
    EXPECT_EQ(page, 1u);
    EXPECT_NEAR(FindText(r, "etiqueta 31")->Y, MMToUnits(5), 0.01);
}

TEST(ReportLayout, AlignedPanelsSidePanelAndBottomBand) {
    TReport report;
    // The flag turns the sheet to landscape: the checks below use 1123 as its width and 794 as its
    // height.
    report.Page = TReportPage::A4(true);
    report.Page.SetMarginsMM(10, 10, 10, 10);
    report.SidePanel = std::make_unique<TReportPanel>();
    report.SidePanel->Width = 60;
    report.SidePanel->Align = TAlign::Left;
    auto& stub = report.AddText(*report.SidePanel, "RECEBEMOS DE", 0, 0, 60, 300);
    stub.Angle = 90;
    // Client alignment overrides the height of 300 given above; the text must fill the print area,
    // about 794 - 2 * 37.8 = 718.4.
    stub.Align = TAlign::Client;
    auto& band = report.AddBand(TBandKind::Detail, 20);
    auto& logo = band.Add<TReportPanel>("logo");
    logo.Align = TAlign::Left;
    logo.Width = 100;
    // The panel follows its 80-unit text, and the band, declared with 20, has to grow with it.
    logo.AutoSize = true;
    auto& tall = report.AddText(logo, "alto", 0, 0, 100, 80);
    tall.Align = TAlign::Top;
    auto& right = band.Add<TReportPanel>("direita");
    right.Align = TAlign::Right;
    right.Width = 50;
    auto& qr = band.Add<TReportPanel>("qr");
    // Docks against what is left beside the right panel, so its X is about 1123 - 37.8 - 50 - 40 =
    // 995.2, but it keeps its height of 40 instead of stretching with the band.
    qr.Align = TAlign::RightTop;
    qr.Width = 40;
    qr.Height = 40;
    report.AddText(qr, "qr", 0, 0, 40, 40);
    auto& rest = band.Add<TReportPanel>("resto");
    // Takes the room the docked panels leave, so it starts after the side panel (60) and the logo
    // (100).
    rest.Align = TAlign::Client;
    report.AddText(rest, "cliente", 0, 0, 10, 10);
    auto& bottom = report.AddBand(TBandKind::Summary, 30);
    // Placed against the bottom margin instead of right after the detail: Y is about 794 - 37.8 -
    // 30 = 726.2.
    bottom.AlignToBottom = true;
    report.AddText(bottom, "rodapé da nota", 0, 0, 200, 30);
    auto r = TReportEngine().Prepare(report);
    ASSERT_EQ(r.Pages.size(), 1u);
    const double left = MMToUnits(10);
    const auto* s = FindText(r, "RECEBEMOS DE");
    EXPECT_NEAR(s->X, left, 0.01);
    EXPECT_NEAR(s->H, 794 - 2 * left, 0.01);  // the full height of the page's print area
    EXPECT_EQ(s->Angle, 90);
    const auto* a = FindText(r, "alto");
    EXPECT_NEAR(a->X, left + 60, 0.01);   // beside the side panel
    const auto* c = FindText(r, "cliente");
    EXPECT_NEAR(c->X, left + 60 + 100, 0.01);
    const auto* q = FindText(r, "qr");
    EXPECT_NEAR(q->X, 1123 - left - 50 - 40, 0.01);  // beside the right panel, its own height
    EXPECT_NEAR(q->H, 40, 0.01);
    EXPECT_NEAR(q->Y, a->Y, 0.01);
    EXPECT_NEAR(a->H, 80, 0.01);
    const auto* b = FindText(r, "rodapé da nota");
    EXPECT_NEAR(b->Y, 794 - left - 30, 0.01);
    EXPECT_GT(b->Y, a->Y + 80);  // the band grew to its tallest panel
}

}  // namespace
}  // namespace vantre

namespace vantre {
namespace {

TEST(ReportLayout, TotalsPerGroupAndReportWithMasksAndAWatermarkBehind) {
    TReport report;
    report.Page = TReportPage::A4();
    TMemRecordSource rows({"grupo", "valor"});
    // Mixes a decimal point, a decimal comma with a thousands point, a whole number and a text
    // that is no number. Each must be read correctly or, for "x", printed as it is.
    for (auto [g, v] : {std::pair{"A", "10.50"}, {"A", "1.234,50"}, {"B", "2"}, {"B", "x"}, {"B", "3,25"}})
        rows.AddRow({g, v});
    report.Source = &rows;
    report.Watermark = std::make_unique<TReportPanel>();
    auto& mark = report.AddText(*report.Watermark, "SEM VALOR FISCAL", 0, 400, 700, 60);
    mark.Font.Size = 40;
    mark.Font.Color = clr::Silver;
    auto& gh = report.AddBand(TBandKind::GroupHeader, 12);
    gh.GroupField = "grupo";
    report.AddText(gh, "Grupo [grupo]", 0, 0, 200, 12);
    // In a detail band Sum runs on across groups: 10,50, then 1245,00, then 1247,00 in group B.
    // The "x" leaves it at 1247,00, and 3,25 brings it to 1250,25.
    report.AddText(report.AddBand(TBandKind::Detail, 12), "[valor:0.00] acumulado [Sum(valor):0.00]", 0, 0, 300, 12);
    auto& gf = report.AddBand(TBandKind::GroupFooter, 12);
    gf.GroupField = "grupo";
    // In the group footer both totals cover that group alone: B has 3 items, since "x" still
    // counts as a record, and 2 + 3,25 = 5,25.
    report.AddText(gf, "[grupo]: [Count] itens, [Sum(valor):#,##0.00]", 0, 0, 300, 12);
    // The totals cover the whole report here. [12:30] has the shape of a field with a mask but
    // matches no field, so it must come out unchanged, brackets included.
    report.AddText(report.AddBand(TBandKind::Summary, 12), "Geral: [Count] itens, [Sum(valor):#,##0.00] [12:30]", 0, 0, 300, 12);
    auto r = TReportEngine().Prepare(report);
    EXPECT_EQ(Texts(r), (std::vector<std::string>{"SEM VALOR FISCAL", "Grupo A", "10,50 acumulado 10,50",
                                                  "1234,50 acumulado 1245,00", "A: 2 itens, 1.245,00", "Grupo B",
                                                  "2,00 acumulado 1247,00", "x acumulado 1247,00",
                                                  "3,25 acumulado 1250,25", "B: 3 itens, 5,25",
                                                  "Geral: 5 itens, 1.250,25 [12:30]"}));
    EXPECT_EQ(r.Pages[0].Items.front().Text, "SEM VALOR FISCAL");  // drawn first: behind the bands
}

}  // namespace
}  // namespace vantre

namespace vantre {
namespace {

// Additional data that grows at the bottom of page 1 and disappears from page 2 on; a band that
// asks for its own page.
TEST(ReportLayout, GrowingFooterKeepsDetailsClearAndHooksBreakBeforeABand) {
    TReport report;
    report.Page = TReportPage::A4();
    // 120 rows of 14 need 1680 units, more than one page holds, so the details must run on to page
    // 2 and fill most of it.
    TCountRecordSource items(120);
    report.Source = &items;
    auto& line = report.AddText(report.AddBand(TBandKind::Detail, 14), "", 0, 0, 300, 14);
    line.BeforePrint = [](TReportObject& o, const TPrintContext& c, bool&) {
        static_cast<TReportText&>(o).Text = "item " + std::to_string(c.RecNo);
    };
    auto& header = report.AddBand(TBandKind::PageHeader, 10);
    auto& footer = report.AddBand(TBandKind::PageFooter, 20);
    // 40 line feeds and a last word make 41 lines, far beyond the declared height of 20.
    auto& info = report.AddText(footer, std::string(40, '\n') + "fim", 0, 0, 300, 20);
    info.WordWrap = info.AutoGrow = true;
    // The page header's hook switches the footer for the page being started, so the space kept
    // free for details must be worked out after it has run. The footer is captured by reference
    // and must outlive Prepare.
    header.BeforeBandPrint = [&footer](TReportBand&, const TPrintContext& c, bool&) { footer.Visible = c.Page == 1; };
    auto& continuation = report.AddBand(TBandKind::Summary, 14);
    report.AddText(continuation, "continuação", 0, 0, 300, 14);
    // Set from the band's own hook, so the engine has to look at the flag after calling the hook,
    // not before.
    continuation.BeforeBandPrint = [](TReportBand& b, const TPrintContext&, bool&) { b.PageBreakBefore = true; };
    auto r = TReportEngine().Prepare(report);
    ASSERT_GE(r.Pages.size(), 3u);
    // The start value cannot hide a missing footer: the first check below would pass, but 1123 -
    // 1e9 then fails the one that follows it.
    double footerTop = 1e9, lastItem = 0, page2Last = 0;
    for (auto& d : r.Pages[0].Items) {
        if (d.Band == TBandKind::PageFooter) footerTop = std::min(footerTop, d.Y);
        if (d.Band == TBandKind::Detail) lastItem = std::max(lastItem, d.Y + d.H);
    }
    EXPECT_LE(lastItem, footerTop + 0.01);
    EXPECT_GT(1123 - footerTop, 400);  // the footer really grew
    for (auto& d : r.Pages[1].Items) {
        EXPECT_NE(d.Band, TBandKind::PageFooter);
        if (d.Band == TBandKind::Detail) page2Last = std::max(page2Last, d.Y + d.H);
    }
    EXPECT_GT(page2Last, 1000);  // page 2 uses the room the footer left
    size_t page = 0;
    ASSERT_NE(FindText(r, "continuação", &page), nullptr);
    EXPECT_EQ(page, r.Pages.size() - 1);
    EXPECT_NEAR(FindText(r, "continuação")->Y, 10, 0.01);  // first on its page, under the header
}

}  // namespace
}  // namespace vantre
