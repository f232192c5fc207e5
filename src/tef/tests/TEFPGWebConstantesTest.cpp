// The names the PayGo Web log writes for the library's numbers, and the currency conversions.

#include "tef/DAZaTEFPGWebAPIConsts.h"

#include <gtest/gtest.h>

using namespace vantre;

// Turns the library's numbers into the names used in the log and converts currency codes both
// ways. Each function takes a bare number and shares no state with the others. A number without a
// name gives the prefix and the number itself, sign included, as in PWRET_-1, so a log line never
// loses the value.
TEST(TEFPGWebConstantes, NamesOfKnownAndUnknownNumbers) {
    EXPECT_EQ(PWINFOToString(40722), "PWINFO_GRAPHICRCP");
    EXPECT_EQ(PWINFOToString(193), "PWINFO_CARDFULLPAN");
    EXPECT_EQ(PWINFOToString(242), "PWINFO_MERCHADDDATA3");  // inside a named range
    EXPECT_EQ(PWINFOToString(32537), "PWINFO_DSPCHECKOUT3");
    EXPECT_EQ(PWINFOToString(4), "PWINFO_4");
    EXPECT_EQ(PWRETToString(-2491), "PWRET_CANCEL");
    EXPECT_EQ(PWRETToString(-2440), "PWRET_OFFINTERNAL8");
    EXPECT_EQ(PWRETToString(-402), "PWRET_PPS_CANCEL2");
    EXPECT_EQ(PWRETToString(-1), "PWRET_-1");
    EXPECT_EQ(PWRETToString(0), "PWRET_OK");
    EXPECT_EQ(PWOPERToString(252), "PWOPER_VERSION");
    EXPECT_EQ(PWOPERToString(3), "PWOPER_3");
    EXPECT_EQ(PWCNFToString(289), "PWCNF_CNF_AUTO");
    EXPECT_EQ(PWCNFToString(602417), "PWCNF_REV_FISC_AUT");
    EXPECT_EQ(PWCNFToString(1), "PWCNF_1");
    EXPECT_EQ(PWDATToString(20), "PWDAT_DSPQRCODE");
    EXPECT_EQ(PWDATToString(4), "PWDAT_4");
    EXPECT_EQ(PWVALToString(6), "PWVAL_DuplaDigitacao");
    EXPECT_EQ(PWVALToString(100), "PWVAL_100");
    EXPECT_EQ(PWTYPToString(7), "PWTYP_AlfaNumEsp");
    EXPECT_EQ(PWDPINToString(13), "PWDPIN_DIGITE_O_CNPJ");
    EXPECT_EQ(PWDPINToString(99), "PWDPIN_99");
}

// The pairs are checked in both directions: 0, 1 and 2 stand for the ISO 4217 codes of the real,
// the dollar and the euro.
TEST(TEFPGWebConstantes, CurrencyConversions) {
    struct {
        uint8_t moeda;
        uint16_t iso;
    } pares[] = {{0, 986}, {1, 840}, {2, 978}};
    for (const auto& p : pares) {
        EXPECT_EQ(MoedaToISO4217(p.moeda), p.iso);
        EXPECT_EQ(ISO4217ToMoeda(p.iso), p.moeda);
    }
    // Numbers outside the pairs come back unchanged in either direction, with no error raised.
    EXPECT_EQ(MoedaToISO4217(7), 7);
    EXPECT_EQ(ISO4217ToMoeda(32), 32);
}
