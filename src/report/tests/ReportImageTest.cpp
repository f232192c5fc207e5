/*
 * Checks how pictures land on the printed page by looking at pixels. The engine first makes a
 * small red picture, which then goes into a second report as Base64 text, as a file name and as
 * raw JPEG bytes, next to a file that does not exist. Render turns that report into a PDF, has
 * pdftoppm rasterise it and parses the result, and Red and White judge single points. The tests
 * need pdftoppm on the path.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "base/ProtectedValue.h"
#include "report/ReportEngine.h"
#include "report/ReportRender.h"
#include "report/tests/ReportTools.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// The page rendered by pdftoppm at 96 dpi (one pixel per unit), read as a P6 pixmap.
struct Pixmap {
    int W = 0, H = 0;
    std::string Data;
    std::array<int, 3> At(int x, int y) const {
        // Rows follow one another from the top, three bytes per pixel: with W = 794, point (5, 5)
        // starts at byte (5 * 794 + 5) * 3 = 11925. Nothing checks the range, so x and y must lie
        // inside the page.
        const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 3;
        return {(unsigned char)Data[i], (unsigned char)Data[i + 1], (unsigned char)Data[i + 2]};
    }
};

Pixmap Render(const TPreparedReport& r, const test::TempFolder& dir) {
    SaveReportPDF(r, dir.File("img.pdf"));
    test::RunTool("pdftoppm -r 96 -f 1 -l 1 '" + dir.File("img.pdf") + "' '" + dir.File("px") + "'");
    // pdftoppm pads the page number to the width of the page count, so this name holds for reports
    // of fewer than ten pages.
    const std::string ppm = test::ReadFile(dir.File("px-1.ppm"));
    Pixmap p;
    int max = 0, used = 0;
    std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.W, &p.H, &max, &used);
    // %n gives the length of the header up to the maximum value; exactly one whitespace byte
    // follows it. Skipping more could eat pixels whose bytes look like whitespace.
    p.Data = ppm.substr(size_t(used) + 1);
    return p;
}

// The limits leave room for the small colour shifts of JPEG and rasterising.
bool Red(std::array<int, 3> c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }
bool White(std::array<int, 3> c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; }

TEST(ReportImage, PicturesFromBytesAreStretchedOrKeptProportional) {
    test::TempFolder dir(false);
    // a 10 x 20 red picture, made by the engine itself
    TReport pic;
    pic.Page.Width = 10;
    pic.Page.Height = 20;
    auto& b = pic.AddBand(TBandKind::Detail, 20);
    b.Fill = clr::Red;
    const std::string png = ReportPagePNG(TReportEngine().Prepare(pic), 0);
    dir.Write("logo.png", png);

    TReport report;
    report.Page = TReportPage::A4();
    auto& band = report.AddBand(TBandKind::Detail, 60);
    auto& stretched = band.Add<TReportImage>();
    stretched.SetBytesText(EncodeBase64(png));
    stretched.Mode = TImageMode::Stretch;
    stretched.Left = 0;
    stretched.Width = 100;
    stretched.Height = 50;
    auto& kept = band.Add<TReportImage>();
    kept.FileName = dir.File("logo.png");
    kept.Left = 200;
    kept.Width = 100;
    kept.Height = 50;
    // the same picture as JPEG (pdftoppm writes it)
    SaveReportPDF(TReportEngine().Prepare(pic), dir.File("logo.pdf"));
    test::RunTool("pdftoppm -jpeg -r 96 -singlefile '" + dir.File("logo.pdf") + "' '" + dir.File("logo") + "'");
    auto& jpeg = band.Add<TReportImage>();
    jpeg.Bytes = test::ReadFile(dir.File("logo.jpg"));
    // FF D8 opens a JPEG stream, so this proves that the JPEG reader is what gets exercised.
    ASSERT_EQ(jpeg.Bytes.substr(0, 2), "\xFF\xD8");
    jpeg.Mode = TImageMode::Stretch;
    jpeg.Left = 600;
    jpeg.Width = 100;
    jpeg.Height = 50;
    auto& missing = band.Add<TReportImage>();
    missing.FileName = dir.File("nao_existe.png");
    missing.Left = 400;
    missing.Width = missing.Height = 50;
    const Pixmap p = Render(TReportEngine().Prepare(report), dir);
    ASSERT_EQ(p.W, 794);
    EXPECT_TRUE(Red(p.At(5, 5)));
    EXPECT_TRUE(Red(p.At(95, 45)));
    EXPECT_TRUE(Red(p.At(250, 25)));    // 25 x 50, centred in its box
    // The 10 x 20 picture is scaled by 50 / 20 = 2.5 to 25 x 50 and spans x from 237.5 to 262.5,
    // so 210 and 290 fall in the empty sides of the box.
    EXPECT_TRUE(White(p.At(210, 25)));
    EXPECT_TRUE(White(p.At(290, 25)));
    EXPECT_TRUE(White(p.At(425, 25)));  // a missing file prints nothing
    EXPECT_TRUE(Red(p.At(605, 5)));
    EXPECT_TRUE(Red(p.At(650, 25)));
    EXPECT_TRUE(White(p.At(705, 25)));
    EXPECT_THROW(stretched.SetBytesText("não é base64"), EReportError);
}

}  // namespace
}  // namespace vantre
