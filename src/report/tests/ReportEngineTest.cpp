/*
 * Prepares small reports and checks the result in two ways: on the draw items of the prepared
 * pages, and on the text read back from the PDF made from them. SalesListing provides a report
 * with most kinds of bands in a chosen number of rows, so the same layout serves for one page,
 * several pages, a chain of reports and a paper roll. The last test builds its own report to check
 * literal texts and scaling.
 */
#include "report/ReportEngine.h"

#include <gtest/gtest.h>

#include "report/ReportRender.h"
#include "report/tests/ReportTools.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using test::PdfPageText;
using test::PdfPages;

// A sales listing: header on every page, a title only on page 1, column headers, a group per
// category, 200 detail rows, a summary and the sheet number at the page bottom.
struct SalesListing {
    // Its Source points to the rows member of the same object, so the listing must stay alive
    // while the report is prepared, and a copy would still read the rows of the original.
    TReport report;
    TMemRecordSource rows{{"grupo", "item", "valor"}};

    explicit SalesListing(int count = 200) {
        report.Page = TReportPage::A4();
        report.Page.SetMarginsMM(10, 10, 10, 10);
        report.Title = "Vendas do período";
        report.Keywords = "vendas;caixa";
        report.Author = "Supervisor";
        report.Creator = "Vantre relatórios";
        report.Source = &rows;
        // The first half of the rows is one group and the rest the other: with 10 rows, 1 to 5 are
        // BEBIDAS and 6 to 10 LANCHES.
        for (int i = 1; i <= count; ++i)
            rows.AddRow({i <= count / 2 ? "BEBIDAS" : "LANCHES", "Item " + std::to_string(i), std::to_string(i) + ",00"});
        report.SetVariable("sTituloRep", "RELATÓRIO DE VENDAS");
        auto& header = report.AddBand(TBandKind::PageHeader, 20);
        report.AddText(header, "[sTituloRep]", 0, 0, 400, 18).Font.Bold = true;
        auto& title = report.AddBand(TBandKind::Title, 20);
        report.AddText(title, "Período: [sPeriodo]", 0, 0, 400, 18);
        // Set after the text that uses it was added, which works because the brackets are resolved
        // when the report is prepared.
        report.SetVariable("sPeriodo", "01/12/2026 a 15/12/2026");
        auto& cols = report.AddBand(TBandKind::ColumnHeader, 16);
        report.AddText(cols, "Produto", 0, 0, 300, 14);
        auto& group = report.AddBand(TBandKind::GroupHeader, 16);
        group.GroupField = "grupo";
        report.AddText(group, "Grupo: [grupo]", 0, 0, 300, 14);
        auto& detail = report.AddBand(TBandKind::Detail, 14);
        report.AddText(detail, "[item]", 10, 0, 300, 14);
        // The text is empty because the value comes from DataField, unlike the item beside it,
        // which names its field in brackets.
        auto& value = report.AddText(detail, "", 400, 0, 100, 14);
        value.DataField = "valor";
        value.HAlign = THAlign::Right;
        auto& gfoot = report.AddBand(TBandKind::GroupFooter, 16);
        gfoot.GroupField = "grupo";
        report.AddText(gfoot, "Fim do grupo [grupo]", 0, 0, 300, 14);
        auto& summary = report.AddBand(TBandKind::Summary, 16);
        report.AddText(summary, "Total de itens: " + std::to_string(count), 0, 0, 300, 14);
        auto& footer = report.AddBand(TBandKind::PageFooter, 16);
        report.AddText(footer, "fl. [Page]/[PageCount]", 0, 0, 200, 16).HAlign = THAlign::Right;
    }
};

// Counts occurrences, moving on by one character after each hit, so overlapping ones count too:
// "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ReportEngine, ListingPrintsItsBandsInOrderAndNumbersItsSheets) {
    test::TempFolder dir(false);
    SalesListing listing;
    auto prepared = TReportEngine().Prepare(listing.report);
    const std::string pdf = dir.File("vendas.pdf");
    SaveReportPDF(prepared, pdf);

    const int pages = PdfPages(pdf);
    // 200 rows of 14 units take 2800, and an A4 page is about 1123 units high, so fewer than three
    // pages would mean lost rows.
    ASSERT_GE(pages, 3);
    ASSERT_EQ(size_t(pages), prepared.Pages.size());
    const std::string info = test::PdfInfo(pdf);
    EXPECT_NE(info.find("Vendas do período"), std::string::npos) << info;
    EXPECT_NE(info.find("vendas;caixa"), std::string::npos) << info;
    EXPECT_NE(info.find("Vantre relatórios"), std::string::npos) << info;
    EXPECT_NE(info.find("Supervisor"), std::string::npos) << info;

    std::string all;
    for (int p = 1; p <= pages; ++p) {
        const std::string text = PdfPageText(pdf, p);
        all += text;
        SCOPED_TRACE("page " + std::to_string(p));
        // The sheet text includes the total, such as "fl. 2/3", so this also checks that the page
        // count was known when the first page was filled in.
        const auto header = text.find("RELATÓRIO DE VENDAS"), cols = text.find("Produto"),
                   sheet = text.find("fl. " + std::to_string(p) + "/" + std::to_string(pages));
        ASSERT_NE(header, std::string::npos);
        ASSERT_NE(cols, std::string::npos);
        ASSERT_NE(sheet, std::string::npos);
        EXPECT_LT(header, cols);
        EXPECT_EQ(text.find("Período: 01/12/2026 a 15/12/2026") != std::string::npos, p == 1);
        if (p == 1) {
            EXPECT_LT(text.find("Período"), cols);
        }
        // Compares with the last item on the page. A page without items would give npos and fail,
        // so this also requires a detail row on each page.
        EXPECT_GT(sheet, text.rfind("Item "));  // the footer closes the page
    }
    // every row once, in order, groups opened and closed around their rows, the summary last
    EXPECT_EQ(Count(all, "Item "), 200u);
    // Each search starts where the previous text was found, so the texts must appear in this
    // order. The space in "Item 1 " keeps it from matching "Item 10" or "Item 100".
    size_t at = 0;
    for (const char* expected : {"Grupo: BEBIDAS", "Item 1 ", "Item 100", "Fim do grupo BEBIDAS", "Grupo: LANCHES",
                                 "Item 101", "Item 200", "Fim do grupo LANCHES", "Total de itens: 200"}) {
        const auto next = all.find(expected, at);
        ASSERT_NE(next, std::string::npos) << expected;
        at = next;
    }
    // the footer sits against the bottom margin of every page
    for (auto& page : prepared.Pages) {
        // Takes the lowest edge of the footer items, which must meet the page height less the
        // bottom margin within half a unit. A page without a footer would leave 0 and fail.
        double bottom = 0;
        for (auto& d : page.Items)
            if (d.Band == TBandKind::PageFooter) bottom = std::max(bottom, d.Y + d.H);
        EXPECT_NEAR(bottom, page.Height - listing.report.Page.MarginBottom, 0.5);
    }
}

TEST(ReportEngine, ChainedReportsEachCountTheirOwnSheets) {
    test::TempFolder dir(false);
    // 10 rows fit on one sheet, while 120 rows of 14 units take 1680 and need at least two, so the
    // chain mixes short and long reports.
    SalesListing one(10), two(120), three(200);
    TReportJob job;
    job.Reports = {&one.report, &two.report, &three.report};
    job.Title = "Fechamento";
    const std::string pdf = dir.File("job.pdf");
    std::vector<std::pair<size_t, size_t>> progress;
    test::WriteFile(pdf, ReportPDF(TReportEngine().Prepare(job),
                                   [&](size_t page, size_t pages) { progress.emplace_back(page, pages); }));
    const int pages = PdfPages(pdf);
    // The callback must run once per page of the whole job and end with the last page, even though
    // the printed sheet numbers start again with each report.
    ASSERT_EQ(progress.size(), size_t(pages));
    EXPECT_EQ(progress.back(), std::make_pair(size_t(pages), size_t(pages)));
    std::vector<std::string> sheets;
    for (int p = 1; p <= pages; ++p) {
        const std::string text = PdfPageText(pdf, p);
        const auto at = text.find("fl. ");
        ASSERT_NE(at, std::string::npos);
        // Cuts out the sheet number up to the next space or line break. The search starts 4
        // characters on, past the space inside "fl. " itself; when nothing follows, the rest of
        // the text is taken.
        sheets.push_back(text.substr(at, text.find_first_of(" \n", at + 4) - at));
    }
    std::vector<std::string> expected = {"fl. 1/1"};
    // Each report is also prepared alone, and its page count there is the total expected on its
    // sheets within the job.
    const int n2 = int(TReportEngine().Prepare(two.report).Pages.size()),
              n3 = int(TReportEngine().Prepare(three.report).Pages.size());
    ASSERT_GE(n2, 2);
    for (int i = 1; i <= n2; ++i) expected.push_back("fl. " + std::to_string(i) + "/" + std::to_string(n2));
    for (int i = 1; i <= n3; ++i) expected.push_back("fl. " + std::to_string(i) + "/" + std::to_string(n3));
    EXPECT_EQ(sheets, expected);
}

TEST(ReportEngine, RollIsOneContinuousPage) {
    test::TempFolder dir(false);
    SalesListing listing(150);
    listing.report.Page = TReportPage::Roll(302);
    auto prepared = TReportEngine().Prepare(listing.report);
    ASSERT_EQ(prepared.Pages.size(), 1u);
    // The 150 detail rows alone take 2100 units, so the roll has grown past them to hold the other
    // bands too.
    EXPECT_GT(prepared.Pages[0].Height, 150 * 14);
    EXPECT_DOUBLE_EQ(prepared.Pages[0].Width, 302);
    const std::string pdf = dir.File("bobina.pdf");
    SaveReportPDF(prepared, pdf);
    EXPECT_EQ(PdfPages(pdf), 1);
    const std::string text = PdfPageText(pdf, 1);
    EXPECT_NE(text.find("Item 150"), std::string::npos);
    EXPECT_NE(text.find("fl. 1/1"), std::string::npos);
}

TEST(ReportEngine, LiteralTextsKeepTheirBracketsAndScalingKeepsThePaper) {
    TReport report;
    report.Page = TReportPage::A4();
    report.SetVariable("Mesa", "12");
    // The report has no Source, and its detail band still prints once, as the two texts expected
    // at the end show.
    auto& band = report.AddBand(TBandKind::Detail, 20);
    report.AddText(band, "[Mesa] fl. [Page]", 0, 0, 300, 14);
    auto& literal = report.AddText(band, "COMBO [Mesa] [Page] [Sum(valor)]", 0, 20, 300, 14);
    literal.Literal = true;
    // Scaling by 1.5 takes the top from 20 to 30, the width from 300 to 450 and the band from 20
    // to 30. The page keeps its 794 units, so larger content has to fit the same paper.
    ScaleReport(report, 1.5);
    EXPECT_DOUBLE_EQ(literal.Top, 30);
    EXPECT_DOUBLE_EQ(literal.Width, 450);
    EXPECT_DOUBLE_EQ(literal.Font.Size, 12);
    EXPECT_DOUBLE_EQ(band.Height, 30);
    EXPECT_EQ(report.Page.Width, 794);
    auto prepared = TReportEngine().Prepare(report);
    std::vector<std::string> texts;
    for (auto& d : prepared.Pages[0].Items)
        if (d.Kind == TDrawItem::Type::Text) texts.push_back(d.Text);
    // The brackets are replaced in the first text, Mesa by 12 and Page by 1, while the literal one
    // comes out exactly as written.
    EXPECT_EQ(texts, (std::vector<std::string>{"12 fl. 1", "COMBO [Mesa] [Page] [Sum(valor)]"}));
}

}  // namespace
}  // namespace vantre
