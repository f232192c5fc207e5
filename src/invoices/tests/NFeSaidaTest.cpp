// The set-up of the outgoing NF-e component from the workstation settings: waits in seconds or
// milliseconds, a bad number refused with the conversion error, the contingency text and copies,
// the folders under NFe.

#include "invoices/NFeSaida.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "AmbienteNFe.h"
#include "base/Exception.h"

namespace vantre {
namespace {

TEST(EsperaNFe, SecondsBelowAThousandMillisecondsAboveAndTheDefaultWhenBlank) {
    EXPECT_EQ(EsperaNFe("5", "1000"), 5000u);
    EXPECT_EQ(EsperaNFe("2500", "1000"), 2500u);
    EXPECT_EQ(EsperaNFe("", "1000"), 1000u);
    EXPECT_EQ(EsperaNFe(" 30 ", "20000"), 30000u);
    EXPECT_EQ(InteiroNFe("", "5"), 5);
    try {
        EsperaNFe("abc", "1000");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(NFeSaidaSetup, ReadsTheWorkstationSettings) {
    test::AmbienteNFe amb;
    GravaTextoXML("EDNFCEAGUARDAR", "5", amb.cfg);
    GravaTextoXML("EDNFCEINTERVALO", "2500", amb.cfg);
    GravaTextoXML("EDNFCETENTATIVAS", "1500", amb.cfg);
    GravaTextoXML("EDNFCEJUSTIFICATIVACONTINGENCIA", "14 caracteres.", amb.cfg);
    GravaTextoXML("edNFCENumeroVias", "0", amb.cfg);
    GravaNumeroXML("CBNFCEFORMAEMISSAO", 5, amb.cfg);
    {
        uGeradorNFe::TNFe nfe(amb.cfg);
        EXPECT_EQ(nfe.Configuracoes().WebServices().AguardarConsultaRet, 5000u);
        EXPECT_EQ(nfe.Configuracoes().WebServices().IntervaloTentativas(), 2500u);
        EXPECT_EQ(nfe.Configuracoes().WebServices().Tentativas(), 1500);
        EXPECT_EQ(nfe.justificativa_contingencia, "Problemas com a conexão de internet");
        EXPECT_EQ(nfe.numero_vias_impressao, 1);
        EXPECT_EQ(nfe.Ambiente, 1);
        EXPECT_EQ(nfe.FormaEmissao, 5);
        for (const char* p : {"NFeVenda", "NFeInutilizacao", "NFeEvento", "NFeLogs", "NFeCancelamento",
                              "NFeContingencia"})
            EXPECT_TRUE(std::filesystem::is_directory(uGeradorNFe::TNFe::PastaNFe(p))) << p;
    }
    GravaTextoXML("EDNFCEJUSTIFICATIVACONTINGENCIA", "15 caracteres..", amb.cfg);
    {
        uGeradorNFe::TNFe nfe(amb.cfg);
        EXPECT_EQ(nfe.justificativa_contingencia, "15 caracteres..");
    }
    GravaTextoXML("EDNFCEINTERVALO", "1s", amb.cfg);
    EXPECT_THROW(uGeradorNFe::TNFe nfe(amb.cfg), Exception);
}

}  // namespace
}  // namespace vantre
