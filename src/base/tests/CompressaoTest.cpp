// gzip in memory: the round trip, a damaged or cut stream and the bound on what may come out.
#include <gtest/gtest.h>

#include "base/Compressao.h"

using namespace vantre;

TEST(Compressao, RoundTripDamageAndBound) {
    const std::string texto = std::string(200000, 'a') + "<nfeDadosMsg>ção</nfeDadosMsg>";
    const std::string gz = CompactarGZip(texto);
    ASSERT_GE(gz.size(), 2u);
    EXPECT_EQ(uint8_t(gz[0]), 0x1f);
    EXPECT_EQ(uint8_t(gz[1]), 0x8b);
    EXPECT_LT(gz.size(), texto.size() / 10);
    EXPECT_EQ(DescompactarGZip(gz), texto);
    EXPECT_EQ(DescompactarGZip(CompactarGZip("")), "");
    EXPECT_THROW(DescompactarGZip(gz.substr(0, gz.size() / 2)), ECompressaoErro);
    EXPECT_THROW(DescompactarGZip("não é gzip"), ECompressaoErro);
    EXPECT_THROW(DescompactarGZip(gz, 1000), ECompressaoErro);
}
