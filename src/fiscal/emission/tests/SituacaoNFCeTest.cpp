/*
 * Checks how CStatParaSituacaoNFCe groups the authority's reply codes into situations, where
 * several codes may share one.
 */
#include "fiscal/emission/SituacaoNFCe.h"

#include <gtest/gtest.h>

namespace vantre {
namespace {

TEST(SituacaoNFCe, CadaCodigoDeRespostaDaSuaSituacao) {
    // The last row holds codes without a situation, such as 0, 204 and -1, which must give
    // stNfceNenhum instead of being taken for a refusal.
    const struct { int cStat; TStNFCe situacao; } casos[] = {
        {100, stNfceAutorizada}, {150, stNfceAutorizada}, {217, stNfceNaoAutorizada},
        {103, stNfceEnviada}, {104, stNfceEnviada}, {105, stNfceEnviada},
        {101, stNfceCancelada}, {151, stNfceCancelada},
        {102, stNfceInutilizada}, {206, stNfceInutilizada}, {256, stNfceInutilizada},
        {563, stNfceInutilizada}, {110, stNfceDenegada}, {301, stNfceDenegada},
        {302, stNfceDenegada}, {303, stNfceDenegada}, {107, stNfceOffLine},
        {539, stNfceDupDifChaveAcesso}, {613, stNfceCnumDifChaveAcesso},
        {0, stNfceNenhum}, {204, stNfceNenhum}, {999, stNfceNenhum}, {-1, stNfceNenhum},
    };
    for (const auto& c : casos) EXPECT_EQ(CStatParaSituacaoNFCe(c.cStat), c.situacao) << c.cStat;
}

}  // namespace
}  // namespace vantre
