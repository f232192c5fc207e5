// The set-up of the outgoing NF-e component from the workstation settings: waits in seconds or
// milliseconds, a bad number refused with the conversion error, the contingency text and copies,
// the folders under NFe.

#include "invoices/NFeSaida.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "AmbienteNFe.h"
#include "base/Exception.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "support/ScriptedDialogs.h"

namespace vantre {
namespace {

// The first argument is the setting's text, the second the default's text. A number below 1000
// counts as seconds, so "5" becomes 5 * 1000 = 5000, while "2500" is taken as milliseconds
// already. The default is used for a blank text only: " 30 " is read despite its spaces and gives
// 30000, not 20000.
TEST(EsperaNFe, SecondsBelowAThousandMillisecondsAboveAndTheDefaultWhenBlank) {
    EXPECT_EQ(EsperaNFe("5", "1000"), 5000u);
    EXPECT_EQ(EsperaNFe("2500", "1000"), 2500u);
    EXPECT_EQ(EsperaNFe("", "1000"), 1000u);
    EXPECT_EQ(EsperaNFe(" 30 ", "20000"), 30000u);
    EXPECT_EQ(InteiroNFe("", "5"), 5);
    try {
        // FAIL is reached only if nothing is thrown. It records the failure and returns from the
        // test, so the catch below cannot swallow it.
        EsperaNFe("abc", "1000");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

// Each setting has to be in amb.cfg before the component is built, because the constructor reads
// them; a later change needs a new TNFe, as in the second block.
TEST(NFeSaidaSetup, ReadsTheWorkstationSettings) {
    test::AmbienteNFe amb;
    GravaTextoXML("EDNFCEAGUARDAR", "5", amb.cfg);
    GravaTextoXML("EDNFCEINTERVALO", "2500", amb.cfg);
    GravaTextoXML("EDNFCETENTATIVAS", "1500", amb.cfg);
    // This text has exactly 14 characters, one short of what is accepted, so the component falls
    // back to its standard justification.
    GravaTextoXML("EDNFCEJUSTIFICATIVACONTINGENCIA", "14 caracteres.", amb.cfg);
    // Zero copies is not kept: the component raises it to 1.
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
        // The folders must exist on disk once the component is built; the streamed name tells
        // which one is missing.
        for (const char* p : {"NFeVenda", "NFeInutilizacao", "NFeEvento", "NFeLogs", "NFeCancelamento",
                              "NFeContingencia"})
            EXPECT_TRUE(std::filesystem::is_directory(uGeradorNFe::TNFe::PastaNFe(p))) << p;
    }
    // With 15 characters the text is at the lower limit and is kept as typed.
    GravaTextoXML("EDNFCEJUSTIFICATIVACONTINGENCIA", "15 caracteres..", amb.cfg);
    {
        uGeradorNFe::TNFe nfe(amb.cfg);
        EXPECT_EQ(nfe.justificativa_contingencia, "15 caracteres..");
    }
    // An empty result means that nothing is missing; otherwise the result is the message to show.
    EXPECT_EQ(FaltaConfiguracaoNFe(amb.cfg), "");
    GravaTextoXML("EDNFCEINTERVALO", "1s", amb.cfg);
    EXPECT_THROW(uGeradorNFe::TNFe nfe(amb.cfg), Exception);
    // The same bad interval that makes the constructor throw comes back here as text, with the
    // conversion error after the prefix.
    EXPECT_EQ(FaltaConfiguracaoNFe(amb.cfg),
              "Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do erro:\r\n'1s' is not a"
              " valid integer value");
    // The interval is still "1s", so getting the UF message shows that a blank UF is reported
    // ahead of the conversion error.
    GravaTextoXML("CBNFCEUF", "", amb.cfg);
    EXPECT_EQ(FaltaConfiguracaoNFe(amb.cfg), "UF da NF-e não configurada nas configurações da estação.");
}

// The list screen's component: its time-out, its folders, a bad setting reported, and the
// certificate's expiry warned within ten days.
TEST(ConfiguraDAZANFE, SetsUpTheListScreensComponentAndWarnsOfTheCertificate) {
    test::AmbienteNFe amb;
    test::ScriptedDialogs dialogs;
    // The previous dialogs are kept so that the last line can put them back; the ones installed in
    // between are locals of this test.
    Dialogs* antes = SetDialogs(&dialogs);
    GravaTextoXML("EDNFCETIMEOUT", "30", amb.cfg);
    GravaTextoXML("EDNFCEINTERVALO", "3000", amb.cfg);
    {
        TDAZaNFe nfe;
        TDAZaNFeDANFeRL danfe;
        ConfiguracaoListaNFe lista;
        EXPECT_TRUE(ConfiguraDAZANFE(nfe, danfe, lista, amb.cfg));
        EXPECT_EQ(nfe.Configuracoes().WebServices().TimeOut(), 30000);
        EXPECT_EQ(nfe.Configuracoes().WebServices().IntervaloTentativas(), 3000u);
        EXPECT_EQ(lista.iAmbiente, 1);
        EXPECT_TRUE(std::filesystem::is_directory(lista.path_correcao));
        EXPECT_TRUE(dialogs.Messages().empty());  // a certificate of a year
    }
    // The limits of the warning: 10 days left still warns, 11 does not, and an expired certificate
    // has a message of its own. None of them makes the set-up fail.
    struct {
        int dias;
        std::string aviso;
    } casos[] = {{10, "O certificado expira em 10 dia(s)!"}, {11, ""}, {-1, "O certificado da empresa expirou!"}};
    for (const auto& c : casos) {
        // Fresh dialogs for each case, so the 11-day case, which expects no message, does not see
        // the one left by the 10-day case.
        test::ScriptedDialogs d;
        SetDialogs(&d);
        // Each case overwrites the same file with a certificate of c.dias days; its password "s"
        // must match the one stored in the settings below.
        amb.pasta.Write("cert/vence.pfx", test::TestPki::Instance().Empresa("COMERCIO NFE LTDA:11222333000181", "s",
                                                                          c.dias).Aes);
        GravaTextoXML("EDNFCECAMINHOCERTIFICADO", amb.pasta.File("cert/vence.pfx"), amb.cfg);
        GravaTextoXML("EDNFCESENHACERTIFICADO", "s", amb.cfg);
        TDAZaNFe nfe;
        TDAZaNFeDANFeRL danfe;
        ConfiguracaoListaNFe lista;
        EXPECT_TRUE(ConfiguraDAZANFE(nfe, danfe, lista, amb.cfg));
        EXPECT_EQ(d.LastMessage(), c.aviso) << c.dias;
    }
    test::ScriptedDialogs d;
    SetDialogs(&d);
    // A bad wait makes the function return false and show the error instead of throwing. The
    // expired certificate of the last case is still configured, yet the conversion error is the
    // last message.
    GravaTextoXML("EDNFCEAGUARDAR", "x", amb.cfg);
    TDAZaNFe nfe;
    TDAZaNFeDANFeRL danfe;
    ConfiguracaoListaNFe lista;
    EXPECT_FALSE(ConfiguraDAZANFE(nfe, danfe, lista, amb.cfg));
    EXPECT_EQ(d.LastMessage(),
              "Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do erro:\r\n'x' is not a valid"
              " integer value");
    SetDialogs(antes);
}

}  // namespace
}  // namespace vantre
