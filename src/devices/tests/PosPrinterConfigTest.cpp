// The loader of a role's receipt-printer settings.
#include <gtest/gtest.h>

#include "base/SettingsStore.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

TEST(PosPrinterConfig, LoadsTheRoleFileAndActivates) {
    test::TempFolder tmp;
    TDAZaPosPrinter pp;
    try {
        // Nothing is stored for this role yet. The error shows the role in capitals although it
        // was asked for in lower case.
        CarregaConfigImpressoraPOS(pp, "cozinha");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Configuração do modo ESC/POS da impressora COZINHA não encontrada!");
    }
    // The file is addressed as "COZINHA" and loaded below as "cozinha": both spellings must lead
    // to the same settings.
    const std::string arq = ArquivoConfigImpressoraPOS("COZINHA");
    CriaConfigImpressoraPOS(arq);
    GravaNumeroXML("MODELO", int(ppEscBematech), arq);
    GravaTextoXML("PORTA", tmp.File("cozinha.prn"), arq);
    GravaNumeroXML("COLUNAS", 42, arq);
    GravaNumeroXML("LINHASPULAR", 4, arq);
    GravaNumeroXML("PAGINADECODIGO", int(pc1252), arq);
    // Above the accepted range on purpose; the loaded value is checked to be 16.
    GravaNumeroXML("LARGURAMODULO", 40, arq);
    GravaNumeroXML("KC1", 49, arq);
    GravaLogicoXML("HRI", true, arq);
    GravaLogicoXML("CONTROLEPORTA", true, arq);
    // Set to false first, so that finding it true afterwards proves that the loader assigns it. No
    // key for it is written here.
    pp.CortaPapel = false;
    EXPECT_TRUE(CarregaConfigImpressoraPOS(pp, "cozinha"));
    EXPECT_TRUE(pp.Ativo());
    EXPECT_EQ(pp.Modelo(), ppEscBematech);
    EXPECT_EQ(pp.Porta(), tmp.File("cozinha.prn"));
    EXPECT_EQ(pp.ColunasFonteNormal, 42);
    EXPECT_EQ(pp.LinhasEntreCupons, 4);
    EXPECT_EQ(pp.PaginaDeCodigo, pc1252);
    EXPECT_EQ(pp.ConfigQRCode.LarguraModulo(), 16);
    EXPECT_EQ(pp.ConfigQRCode.Tipo(), 1);  // missing key: 0, stored as 1
    EXPECT_EQ(pp.ConfigLogo.KeyCode1, 49);
    EXPECT_TRUE(pp.ConfigBarras.MostrarCodigo);
    EXPECT_TRUE(pp.ControlePorta);
    EXPECT_TRUE(pp.CortaPapel);
    EXPECT_FALSE(pp.TraduzirTags());  // a missing key reads false here

    // An unknown model number is refused. The printer was active from the previous load, and the
    // failed one must leave it inactive.
    GravaNumeroXML("MODELO", 77, arq);
    EXPECT_THROW(CarregaConfigImpressoraPOS(pp, "COZINHA"), EPosPrinterException);
    EXPECT_FALSE(pp.Ativo());
}

}  // namespace
}  // namespace vantre
