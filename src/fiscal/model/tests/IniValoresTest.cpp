// The values of the INI forms: the first key present wins, pt-BR numbers, dates and times, and
// the defaults of absent keys and of values that are not what they should be.

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "fiscal/model/IniValores.h"

namespace vantre {
namespace {

TEST(IniValores, ReadsTheFirstKeyPresentInPtBrForm) {
    TMemIniFile ini;
    ini.SetText(
        "[S]\nnovo=\nantigo=velho\nn=12\nx=abc\nd1=1,5\nd2=2.25\nd3=1.234,56\n"
        "dh=15/12/2026 12:30:45\nd=15/12/2026\nh=08:15:00\nhm=10:20\n");
    const TIniValores v(ini);
    EXPECT_EQ(v.Texto("S", {"novo", "antigo"}), "");  // present, even empty
    EXPECT_EQ(v.Texto("S", {"ausente", "antigo"}), "velho");
    EXPECT_EQ(v.Texto("S", {"ausente"}, "padrao"), "padrao");
    EXPECT_TRUE(v.Existe("s", {"ANTIGO"}));
    EXPECT_FALSE(v.Existe("S", {"ausente"}));

    EXPECT_EQ(v.Inteiro("S", {"n"}, 7), 12);
    EXPECT_EQ(v.Inteiro("S", {"x"}, 7), 7);
    EXPECT_EQ(v.Inteiro("S", {"ausente"}, 7), 7);

    EXPECT_EQ(v.Decimal("S", {"d1"}, 9), 1.5);
    EXPECT_EQ(v.Decimal("S", {"d2"}, 9), 2.25);
    EXPECT_EQ(v.Decimal("S", {"d3"}, 9), 0.0);  // not a number
    EXPECT_EQ(v.Decimal("S", {"ausente"}, 9), 9.0);

    const TDateTime padrao = EncodeDate(2000, 1, 1);
    EXPECT_EQ(v.DataHora("S", {"dh"}, padrao), EncodeDateTime(2026, 12, 15, 12, 30, 45));
    EXPECT_EQ(v.DataHora("S", {"d"}, padrao), EncodeDate(2026, 12, 15));
    EXPECT_EQ(v.DataHora("S", {"h"}, padrao), padrao);  // a time alone is no date
    EXPECT_EQ(v.DataHora("S", {"x"}, padrao), padrao);
    EXPECT_EQ(v.Hora("S", {"h"}, padrao), EncodeTime(8, 15, 0));
    EXPECT_EQ(v.Hora("S", {"hm"}, padrao), EncodeTime(10, 20, 0));
    EXPECT_EQ(v.Hora("S", {"dh"}, padrao), padrao);  // a date is no time
}

}  // namespace
}  // namespace vantre
