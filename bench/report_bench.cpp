/*
 * Times the report engine on two layouts, from a report definition in memory to finished PDF
 * output, with no database involved. Each benchmark describes its bands and texts once, then every
 * pass lays the report out again with Prepare and renders the result with ReportPDF. One is a long
 * listing split over pages, the other a short receipt on a roll with a sub-report and a QR code.
 */
#include <benchmark/benchmark.h>

#include "report/ReportEngine.h"
#include "report/ReportRender.h"

namespace vantre {
namespace {

// A listing of 130 rows: three A4 pages with header, column header and sheet numbers.
void A4Listing(benchmark::State& state) {
    // The bracketed names in the detail texts below refer to these columns, so a renamed column
    // has to change in both places. The report gets the address of this source, which therefore
    // has to live until the last Prepare.
    TMemRecordSource rows({"cod", "desc", "valor"});
    for (int i = 1; i <= 130; ++i) rows.AddRow({std::to_string(i), "Produto de teste número " + std::to_string(i), "12,50"});
    TReport report;
    report.Page = TReportPage::A4();
    report.Page.SetMarginsMM(10, 10, 10, 10);
    report.Title = "Listagem";
    report.Source = &rows;
    report.AddText(report.AddBand(TBandKind::PageHeader, 20), "LISTAGEM DE PRODUTOS", 0, 0, 400, 18).Font.Bold = true;
    auto& d = report.AddBand(TBandKind::Detail, 16);
    report.AddText(d, "[cod]", 0, 0, 60, 14);
    report.AddText(d, "[desc]", 70, 0, 400, 14);
    report.AddText(d, "[valor]", 600, 0, 100, 14).HAlign = THAlign::Right;
    report.AddText(report.AddBand(TBandKind::PageFooter, 16), "fl. [Page]/[PageCount]", 0, 0, 200, 14);
    size_t pages = 0;
    for (auto _ : state) {
        auto prepared = TReportEngine().Prepare(report);
        // Kept for the counter after the loop: a change in row height or margins that alters the
        // page count shows up beside the time.
        pages = prepared.Pages.size();
        benchmark::DoNotOptimize(ReportPDF(prepared));
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(A4Listing)->Unit(benchmark::kMillisecond);

// An NFC-e-like receipt on a 302-unit roll: header, 10 items, totals, key as text, QR code.
void Receipt80mm(benchmark::State& state) {
    TReport report;
    report.Page = TReportPage::Roll(302);
    report.Page.SetMarginsMM(0.6, 0.8, 0.51, 0.8);
    report.Title = "35201212345678000190650010000000011000000019-nfe.xml";
    report.Font.Name = "Arial";
    report.Font.Size = 7;
    auto& head = report.AddBand(TBandKind::Title, 40);
    auto& name = report.AddText(head, "BAR E RESTAURANTE EXEMPLO LTDA", 0, 0, 290, 12);
    name.HAlign = THAlign::Center;
    name.Font.Bold = true;
    auto& addr = report.AddText(head, "Rua das Flores, 100 - Centro - Santos - SP 11010-000 Fone: (13)3222-1111", 0, 14, 290, 10);
    // The address starts at 14 in a band 40 high, which leaves 26 units for a 10-unit line to wrap
    // and grow into.
    addr.WordWrap = addr.AutoGrow = true;
    addr.HAlign = THAlign::Center;
    TCountRecordSource items(10);
    auto& itemsBand = report.AddBand(TBandKind::SubDetail, 0);
    auto& sub = itemsBand.AddSubReport();
    sub.Source = &items;
    auto& line = report.AddText(sub.AddBand(TBandKind::Detail, 10), "", 0, 0, 290, 10);
    line.Font.Name = "Lucida Console";
    // The source only counts records, so the text is put together here for each one: RecNo 7 gives
    // "007". The cast holds because the object comes from AddText. Ten items at 6,00 make the
    // 60,00 written as fixed text in the summary.
    line.BeforePrint = [](TReportObject& o, const TPrintContext& c, bool&) {
        static_cast<TReportText&>(o).Text = "00" + std::to_string(c.RecNo) + " 7891234567890 COCA-COLA LATA 350ML 1 UN X 6,00 6,00";
    };
    auto& sum = report.AddBand(TBandKind::Summary, 200);
    report.AddText(sum, "VALOR TOTAL R$ 60,00", 0, 0, 290, 12).Font.Bold = true;
    report.AddText(sum, "3520 1212 3456 7800 0190 6500 1000 0000 0110 0000 0019", 0, 14, 290, 10).HAlign = THAlign::Center;
    auto& qr = sum.Add<TReportBarcode>();
    qr.Type = TBarcodeKind::QRCode;
    qr.Data = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35201212345678000190650010000000011000000019|2|2|1|"
              "ABCDEF0123456789ABCDEF0123456789ABCDEF01";
    qr.Left = 80;
    qr.Top = 30;
    // With Top 30 the code ends at 174, inside the 200-unit band and clear of the key text, which
    // ends at 24.
    qr.Width = qr.Height = 144;
    TReportEngine engine;
    benchmark::DoNotOptimize(ReportPDF(engine.Prepare(report)));  // fontconfig and fonts warm
    for (auto _ : state) benchmark::DoNotOptimize(ReportPDF(engine.Prepare(report)));
}
BENCHMARK(Receipt80mm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantre
