#include "base/Barcode.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vantre {
namespace {

TEST(Barcode, Code128SubsetCOfAnAccessKeyStartsInCAndHasTheRightLength) {
    const std::string key = "35201212345678000190650010000000011000000019";
    ASSERT_EQ(key.size(), 44u);
    const auto w = EncodeCode128(key, TCode128Mode::SubsetC);
    // start C, 22 digit pairs, check symbol: 11 modules each; the stop has 13
    EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), 11 * 24 + 13);
    ASSERT_GE(w.size(), 6u);
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 6), (std::vector<int>{2, 1, 1, 2, 3, 2}));
    EXPECT_EQ(w.size() % 2, 1u);  // starts and ends with a bar
}

TEST(Barcode, Code128RefusesWhatSubsetCCannotCarry) {
    for (const char* bad : {"", "123", "12a4"})
        EXPECT_THROW(EncodeCode128(bad, TCode128Mode::SubsetC), EBarcodeError) << bad;
    const auto w = EncodeCode128("ABC-12");  // auto: subset B start
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 6), (std::vector<int>{2, 1, 1, 2, 1, 4}));
}

TEST(Barcode, QRMatrixHasItsQuietZoneAndFinderPatterns) {
    const auto m = EncodeQRCode("\xEF\xBB\xBFhttps://exemplo/qr?p=1|2", 1);
    ASSERT_GE(m.Size, 23);
    ASSERT_EQ(m.Modules.size(), size_t(m.Size) * size_t(m.Size));
    for (int i = 0; i < m.Size; ++i) {
        EXPECT_FALSE(m.Dark(i, 0));
        EXPECT_FALSE(m.Dark(0, i));
        EXPECT_FALSE(m.Dark(i, m.Size - 1));
        EXPECT_FALSE(m.Dark(m.Size - 1, i));
    }
    // the three 7x7 finder squares: dark ring, light ring, dark 3x3 centre
    for (auto [ox, oy] : {std::pair{1, 1}, std::pair{m.Size - 8, 1}, std::pair{1, m.Size - 8}}) {
        EXPECT_TRUE(m.Dark(ox, oy));
        EXPECT_TRUE(m.Dark(ox + 6, oy + 6));
        EXPECT_FALSE(m.Dark(ox + 1, oy + 1));
        EXPECT_TRUE(m.Dark(ox + 3, oy + 3));
    }
    EXPECT_EQ(EncodeQRCode("abc", 0).Size, 21);
}

}  // namespace
}  // namespace vantre
