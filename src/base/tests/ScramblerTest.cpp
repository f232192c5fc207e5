/*
 * Checks the reversible text scrambler: mode "C" turns text into hexadecimal digits and "D" turns
 * them back, under a key that is passed in or taken from the installation. The output begins with
 * a random start value, so the tests compare round trips and decode fixed vectors instead of
 * expecting one scrambled text. The last test needs a temporary folder, because it depends on
 * whether the installation file exists.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/Exception.h"
#include "base/Installation.h"
#include "base/Scrambler.h"
#include "base/Text.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {

const std::string kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789ZYXWVUTSRQPONMLKJIHGFEDCBA 9876543210 QWERTYUIOPASDFGHJKL";

std::string Latin1(std::u32string codes) {
    std::vector<char32_t> v(codes.begin(), codes.end());
    return CodePointsToUtf8(v);
}

}  // namespace

TEST(Scrambler, RoundTripsEveryCodeFrom1To255) {
    ASSERT_EQ(kKey.size(), 94u);
    std::u32string all;
    for (char32_t c = 1; c <= 255; ++c) all += c;
    const std::string texts[] = {"postgres", "Senha Forte 123!", "ação ÿ¡", Latin1(all), Latin1(all + all)};
    for (const std::string& t : texts) {
        for (int i = 0; i < 40; ++i) {  // many random starts, 255 among them now and then
            const std::string s = EmbaralhaTexto("C", t, kKey);
            // Two digits for the start and two for each character, counted in code points and not
            // in UTF-8 bytes: "ação ÿ¡" has 7 characters and gives 16 digits.
            ASSERT_EQ(s.size(), 2 + 2 * Utf8Length(t));
            ASSERT_EQ(s.find_first_not_of("0123456789ABCDEF"), std::string::npos) << s;
            ASSERT_EQ(EmbaralhaTexto("D", s, kKey), t) << s;
        }
    }
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) seen.insert(EmbaralhaTexto("C", "postgres", kKey));
    EXPECT_GT(seen.size(), 10u);  // a random start every time
}

// Decoding runs the sum backwards: for "1030", 0x30 xor 65 = 113, and 113 - 16 = 97, which is 'a'.
TEST(Scrambler, TheSchemesEdgesAndFixedVectors) {
    // Start 0x10, key 'A' (65): ((16 + 'a') mod 255) xor 65 = 113 xor 65 = 0x30.
    EXPECT_EQ(EmbaralhaTexto("D", "1030", kKey), "a");
    // A start of 255 and the character 255: (255 + 255) mod 255 = 0, xor 'A' = 0x41.
    EXPECT_EQ(EmbaralhaTexto("D", "FF41", kKey), "ÿ");
    EXPECT_EQ(EmbaralhaTexto("D", "ff41", kKey), "ÿ");  // lower-case digits read too

    // Character 0 scrambles like 255 and comes back as 255.
    const std::string withZero = std::string("a") + '\0' + "b";
    EXPECT_EQ(EmbaralhaTexto("D", EmbaralhaTexto("C", withZero, kKey), kKey), "aÿb");

    const std::string start = EmbaralhaTexto("C", "", kKey);
    EXPECT_EQ(start.size(), 2u);
    EXPECT_EQ(EmbaralhaTexto("D", start, kKey), "");
    EXPECT_EQ(EmbaralhaTexto("D", "", kKey), "");

    // The mode must be exactly "C" or "D"; anything else gives an empty text and no error.
    for (const char* modo : {"c", "d", "", "CD", "X"}) EXPECT_EQ(EmbaralhaTexto(modo, "1030", kKey), "") << modo;

    for (const char* bad : {"1G30", "zz", "10 3", "103"}) EXPECT_THROW(EmbaralhaTexto("D", bad, kKey), EConvertError) << bad;
    for (const char* refused : {"€uro", "日本", "😀"}) {
        try {
            EmbaralhaTexto("C", refused, kKey);
            ADD_FAILURE() << refused;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("não pode ser embaralhado"), std::string::npos) << e.Message();
        }
    }
}

TEST(Scrambler, UsesTheInstallationsKey) {
    test::TempFolder tmp;
    EXPECT_THROW(EmbaralhaTexto("C", "x"), Exception);  // no installation file
    // Still without an installation file: an unknown mode returns before the missing key can
    // matter.
    EXPECT_EQ(EmbaralhaTexto("Z", "x"), "");
    Installation::Create();
    const std::string s = EmbaralhaTexto("C", "senha do banco");
    EXPECT_EQ(EmbaralhaTexto("D", s), "senha do banco");
    EXPECT_EQ(EmbaralhaTexto("D", s, Installation::ChaveEmbaralhamento()), "senha do banco");
}
