/*
 * Checks the finished output as a reader would meet it: barcodes are decoded from the printed PDF,
 * the HTML is searched for escaped texts, styles and an embedded picture, and the PNG header is
 * read for its size. Each test prepares a report and passes it to one of the writers. Files go
 * into a temporary folder; the PNG stays in memory.
 */
#include <gtest/gtest.h>

#include "base/ProtectedValue.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "report/tests/ReportTools.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Code set C packs two decimal digits into one symbol, so a key used here must be digits only and
// even in number.
const std::string kKey = "35201212345678000190650010000000011000000019";

TEST(ReportOutput, Code128CKeyAndQRCodeDecodeFromThePrintedPage) {
    test::TempFolder dir(false);
    TReport report;
    report.Page = TReportPage::Roll(302);
    report.Page.SetMarginsMM(2, 2, 2, 2);
    auto& band = report.AddBand(TBandKind::Summary, 200);
    auto& bars = band.Add<TReportBarcode>("chave");
    bars.Type = TBarcodeKind::Code128C;
    bars.Data = kKey;
    bars.Left = 0;
    bars.Top = 4;
    bars.Width = 290;
    bars.Height = 40;
    auto& qr = band.Add<TReportBarcode>("qr");
    qr.Type = TBarcodeKind::QRCode;
    qr.Data = "https://www.sefaz.exemplo/nfce/qrcode?p=" + kKey + "|2|1|1|ABCDEF";
    qr.Left = 80;
    qr.Top = 60;
    qr.Width = 130;
    qr.Height = 130;
    const std::string pdf = dir.File("codigos.pdf");
    SaveReportPDF(TReportEngine().Prepare(report), pdf);
    const std::string read = test::DecodeBarcodes(pdf, dir.Path());
    // The QR text holds the same key but goes on with "|", so the line break after the key makes
    // sure that the bar code itself was read.
    EXPECT_NE(read.find(kKey + "\n"), std::string::npos) << read;
    EXPECT_NE(read.find(qr.Data), std::string::npos) << read;
}

TEST(ReportOutput, HtmlFileHoldsTheTextsAndPictures) {
    test::TempFolder dir(false);
    TReport report;
    // The angle brackets here, and the ampersand and quotes in the text below, would break the
    // markup unless the writer escapes them.
    report.Title = "Extrato <CF-e>";
    report.Page = TReportPage::Roll(302);
    auto& band = report.AddBand(TBandKind::Detail, 30);
    auto& t = report.AddText(band, "Cupom & Extrato \"nº 1\"", 0, 0, 300, 14);
    t.Font.Color = clr::Red;
    t.Font.Bold = true;
    auto& qr = band.Add<TReportBarcode>();
    qr.Type = TBarcodeKind::QRCode;
    // The literal is split because "d" and "a" are hex digits and would otherwise be taken into
    // the \xBF escape. The three bytes are the UTF-8 byte order mark.
    qr.Data = "\xEF\xBB\xBF" "dados";
    qr.Top = 16;
    qr.Width = qr.Height = 60;
    const std::string file = dir.File("extrato.html");
    SaveReportHTML(TReportEngine().Prepare(report), file);
    const std::string html = test::ReadFile(file);
    EXPECT_NE(html.find("<title>Extrato &lt;CF-e&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("Cupom &amp; Extrato &quot;nº 1&quot;"), std::string::npos);
    EXPECT_NE(html.find("color:rgba(255,0,0,1)"), std::string::npos);
    EXPECT_NE(html.find("font-weight:bold"), std::string::npos);
    const auto img = html.find("src=\"data:image/png;base64,");
    ASSERT_NE(img, std::string::npos);
    std::string png;
    // 27 is the length of the searched prefix, so start is the first Base64 character; the data
    // runs up to the closing quote of the attribute.
    const auto start = img + 27;
    ASSERT_TRUE(DecodeBase64(html.substr(start, html.find('"', start) - start), png));
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(ReportOutput, PngPageHasThePageSizeAtTheResolution) {
    TReport report;
    report.Page = TReportPage::A4();
    report.AddText(report.AddBand(TBandKind::Detail, 20), "Prévia", 0, 0, 100, 20);
    auto prepared = TReportEngine().Prepare(report);
    const std::string png = ReportPagePNG(prepared, 0, 48);
    ASSERT_GT(png.size(), 24u);
    // PNG stores numbers with the high byte first. After 8 bytes of signature and 8 of chunk
    // length and type, the width is at 16 and the height at 20. The casts stop bytes above 127
    // from being sign-extended.
    auto be32 = [&](size_t at) {
        return (uint32_t((unsigned char)png[at]) << 24) | (uint32_t((unsigned char)png[at + 1]) << 16) |
               (uint32_t((unsigned char)png[at + 2]) << 8) | uint32_t((unsigned char)png[at + 3]);
    };
    EXPECT_EQ(be32(16), 397u);  // 794 units at half the resolution
    // 1123 / 2 = 561.5, so a part of a pixel must be rounded up.
    EXPECT_EQ(be32(20), 562u);
    EXPECT_THROW(ReportPagePNG(prepared, 1), EReportError);
}

}  // namespace
}  // namespace vantre
