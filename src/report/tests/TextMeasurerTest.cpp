/*
 * Checks font mapping and text measuring against the fonts installed on the machine, so it needs
 * fontconfig's fc-match and the Liberation and DejaVu families. The measures are compared with one
 * another within tolerances, rather than with fixed widths, because exact values depend on the
 * font files.
 */
#include "report/TextMeasurer.h"

#include <gtest/gtest.h>

#include "report/tests/ReportTools.h"

namespace vantre {
namespace {

TEST(TextMeasurer, LayoutFontsMapToInstalledOnes) {
    struct Case { const char* name; const char* family; };
    // The cases include a name in lower case and an empty name, which falls back to Liberation
    // Sans.
    for (Case c : {Case{"Times New Roman", "Liberation Serif"}, Case{"arial", "Liberation Sans"},
                   Case{"Courier New", "Liberation Mono"}, Case{"Lucida Console", "DejaVu Sans Mono"},
                   Case{"DejaVu Sans", "DejaVu Sans"}, Case{"", "Liberation Sans"}}) {
        EXPECT_EQ(MapFontFamily(c.name), c.family) << c.name;
        // the family is really installed: fontconfig answers it for itself
        const std::string match = test::RunTool("fc-match -f '%{family}' '" + MapFontFamily(c.name) + "'");
        EXPECT_NE(match.find(c.family), std::string::npos) << match;
    }
}

TEST(TextMeasurer, WidthsAndMemoHeightsFollowTheFont) {
    auto& m = DefaultTextMeasurer();
    TReportFont mono;
    mono.Name = "Lucida Console";
    mono.Size = 7;
    // In a fixed-width font wide and narrow letters take the same room, which shows that the
    // mapped font is the one measured; the proportional font below must differ.
    EXPECT_NEAR(m.TextWidth("WWWW", mono), m.TextWidth("iiii", mono), 0.01);
    EXPECT_NEAR(m.TextWidth(std::string(48, '0'), mono), 2 * m.TextWidth(std::string(24, '0'), mono), 0.5);
    TReportFont arial;
    EXPECT_GT(m.TextWidth("WWWW", arial), m.TextWidth("iiii", arial));
    TReportFont big = arial;
    big.Size = 16;
    // The default size is 8, so 16 doubles the width.
    EXPECT_NEAR(m.TextWidth("Total", big), 2 * m.TextWidth("Total", arial), 1.0);
    TReportFont bold = arial;
    bold.Bold = true;
    EXPECT_GT(m.TextWidth("VALOR TOTAL", bold), m.TextWidth("VALOR TOTAL", arial));
    const double one = m.TextHeight("linha", arial, 0);
    EXPECT_GT(one, 8 * 96.0 / 72 * 0.9);  // an 8 pt line is about 10.7 units tall
    // CR LF and a lone LF each count as one break, which makes three lines.
    EXPECT_NEAR(m.TextHeight("a\r\nb\nc", arial, 0), 3 * one, 1.0);
    const std::string words = "palavra palavra palavra palavra palavra palavra";
    // A width of 0 means no wrapping: six words stay on one line.
    EXPECT_NEAR(m.TextHeight(words, arial, 0), one, 0.5);
    // The width holds two words plus one unit, so six words need at least three lines.
    EXPECT_GE(m.TextHeight(words, arial, m.TextWidth("palavra palavra", arial) + 1), 3 * one - 0.5);
}

}  // namespace
}  // namespace vantre
