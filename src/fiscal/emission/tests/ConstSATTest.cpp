// The SAT settings of the workstation: the keys the settings screen writes (the network keys
// included), the secrets read plain from their protected form, the folders of the SAT and of the
// MF-e, a second load, and a missing settings file.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/untConstSAT.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

namespace fs = std::filesystem;

// Fixture whose temporary folder serves as the program folder: the loaded PastaSistema is expected
// to equal P(""). Each test writes keys into the settings file, loads them and compares the result
// of ConstSAT(), while the scripted dialogs record what would have been shown to the operator.
class ConstSATTeste : public ::testing::Test {
protected:
    test::TempFolder pasta;
    test::ScriptedDialogs dialogs;
    std::string cfg;

    void SetUp() override {
        Installation::Create();
        // The path is kept because the tests write keys through it, and one of them deletes the
        // file. It comes out as CONF/CONFIGURACAO.XML under the temporary folder.
        cfg = ArquivoConfiguracao();
        CriaArquivoConfiguracao(cfg, "1");
    }
    // Joins with exactly one slash and keeps any slash at the end of r, so P("") is the folder
    // with its final slash and P("Log/SAT") names a directory without one.
    std::string P(const std::string& r) const { return pasta.Path() + "/" + r; }
};

// Nearly every key gets a value of its own, so two fields read from each other's key would fail:
// the user "ppp" against the proxy's "proxy", and "senha ppp" against "senha proxy".
TEST_F(ConstSATTeste, LeAsChavesDaTelaDeConfiguracoesComOsSegredosEmClaro) {
    GravaTextoXML("EDSWHCNPJ", "11444777000161", cfg);
    GravaTextoXML("EDCAMINHODLLSAT", "/opt/sat/libsat.so", cfg);
    GravaTextoXML("EDSATCODATIVACAO", "Ativa#2024!x", cfg);
    GravaTextoXML("EDASSSWH", "ASSINATURA", cfg);
    // The file holds the screen's index while the loaded field holds an enumerator: 1 must come
    // back as infWIFI, and the 2 written next for the LAN type as lanIPFIX.
    GravaNumeroXML("RGSATREDETIPOINTER", 1, cfg);
    GravaNumeroXML("RGSATREDETIPOLAN", 2, cfg);
    GravaTextoXML("EDSATREDESSID", "LOJA", cfg);
    GravaNumeroXML("CBSATREDESEG", 2, cfg);
    GravaTextoXML("EDSATREDECODIGO", "frase secreta", cfg);
    GravaTextoXML("EDTSATREDEIP", "10.0.0.5", cfg);
    GravaTextoXML("EDTSATREDEMASK", "255.255.255.0", cfg);
    GravaTextoXML("EDTSATREDEGW", "10.0.0.1", cfg);
    GravaTextoXML("EDTSATREDEDNS1", "8.8.8.8", cfg);
    GravaTextoXML("EDTSATREDEDNS2", "1.1.1.1", cfg);
    GravaTextoXML("EDSATREDEUSUARIO", "ppp", cfg);
    GravaTextoXML("EDSATREDESENHA", "senha ppp", cfg);
    GravaNumeroXML("CBBSATREDEPROXY", 1, cfg);
    GravaTextoXML("EDTSATREDEPROXYIP", "10.0.0.9", cfg);
    GravaNumeroXML("SESATREDEPROXYPORTA", 3128, cfg);
    GravaTextoXML("EDTSATREDEPROXYUSER", "proxy", cfg);
    GravaTextoXML("EDTSATREDEPROXYSENHA", "senha proxy", cfg);
    GravaNumeroXML("EDMFETIMEOUT", 45, cfg);
    // The secrets are held protected in the file.
    ASSERT_EQ(pasta.Read("CONF/CONFIGURACAO.XML").find("Ativa#2024"), std::string::npos);

    IniciaConstSAT();
    // A copy of the settings as they stand after this load; a later load does not change it.
    const TConfiguracaoSAT c = ConstSAT();
    EXPECT_EQ(c.CNPJSoftwareHouse, "11444777000161");
    EXPECT_EQ(c.CaminhoDLLSAT, "/opt/sat/libsat.so");
    EXPECT_EQ(c.CodigoAtivacaoSAT, "Ativa#2024!x");
    EXPECT_EQ(c.AssinaturaSoftwareHouse, "ASSINATURA");
    // No line of this test writes a data version or a model, so these two checks show what a load
    // gives when the screen has not set them.
    EXPECT_DOUBLE_EQ(c.VersaoDadosEnt, 0.07);
    EXPECT_EQ(c.ModeloSAT, satDinamico_stdcall);
    EXPECT_EQ(c.TimeOutIntegrador, 45);
    const TRede& r = c.RedeSAT;
    EXPECT_EQ(r.tipoInter, infWIFI);
    EXPECT_EQ(r.tipoLan, lanIPFIX);
    EXPECT_EQ(r.SSID, "LOJA");
    EXPECT_EQ(r.seg, segWPA_PERSONAL);
    EXPECT_EQ(r.codigo, "frase secreta");
    EXPECT_EQ(r.lanIP, "10.0.0.5");
    EXPECT_EQ(r.lanMask, "255.255.255.0");
    EXPECT_EQ(r.lanGW, "10.0.0.1");
    EXPECT_EQ(r.lanDNS1, "8.8.8.8");
    EXPECT_EQ(r.lanDNS2, "1.1.1.1");
    EXPECT_EQ(r.usuario, "ppp");
    EXPECT_EQ(r.senha, "senha ppp");
    EXPECT_EQ(r.proxy, 1);
    EXPECT_EQ(r.proxy_ip, "10.0.0.9");
    EXPECT_EQ(r.proxy_porta, 3128);
    EXPECT_EQ(r.proxy_user, "proxy");
    EXPECT_EQ(r.proxy_senha, "senha proxy");
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(ConstSATTeste, SegurancaDaRedeSemFioPeloSignificado) {
    // The last two rows lie outside the indexes 0 to 3, one above and one below, and both must
    // fall back to segNONE.
    const struct { int indice; TSegSemFio seg; } casos[] = {
        {0, segNONE}, {1, segWEP}, {2, segWPA_PERSONAL}, {3, segWPA_ENTERPRISE}, {7, segNONE}, {-1, segNONE}};
    for (const auto& c : casos) EXPECT_EQ(SegSemFioDoIndice(c.indice), c.seg) << c.indice;
}

TEST_F(ConstSATTeste, PastasDoSATEDoMFeCriadasComUmaBarraFinal) {
    IniciaConstSAT();
    TConfiguracaoSAT c = ConstSAT();
    EXPECT_EQ(c.PastaSistema, P(""));
    EXPECT_EQ(c.ArquivoConfiguracao, P("CONF/CONFIGURACAO.XML"));
    EXPECT_EQ(c.PastaCFeVenda, P("CFeVenda/"));
    EXPECT_EQ(c.PastaCFeCancelamento, P("CFeCanc/"));
    EXPECT_EQ(c.PastaLogSAT, P("Log/SAT/"));
    EXPECT_EQ(c.PastaLogDAZa, P("Log/LogDaza/"));
    // The integrator's Windows folders lie under the program folder.
    EXPECT_EQ(c.PastaIntegradorEntrada, P("Integrador/Input/"));
    EXPECT_EQ(c.PastaIntegradorSaida, P("Integrador/Output/"));
    // No timeout is written here, so this is the value without the key; the first test writes 45
    // and reads 45.
    EXPECT_EQ(c.TimeOutIntegrador, 30);
    for (const char* d : {"CFeVenda", "CFeCanc", "Log/SAT", "Log/LogDaza"}) EXPECT_TRUE(fs::is_directory(P(d))) << d;

    // Loaded again after the settings screen switched to the MF-e.
    GravaNumeroXML("RGTIPOSISSAT", 1, cfg);
    // Written without a final slash, yet expected below as "mfe/entrada/": the load has to add it.
    GravaTextoXML("EDMFEINPUT", P("mfe/entrada"), cfg);
    // Two loads in a row show that loading is repeatable: the second must neither add another
    // slash nor nest one MFE folder inside another.
    CarregarConfiguracaoSAT();
    CarregarConfiguracaoSAT();
    // Fetched again because c still holds the values from before the switch.
    c = ConstSAT();
    EXPECT_EQ(c.ModeloSAT, mfe_Integrador_XML);
    EXPECT_EQ(c.PastaCFeVenda, P("MFE/MFEVenda/"));
    EXPECT_EQ(c.PastaCFeCancelamento, P("MFE/MFECancelamento/"));
    EXPECT_EQ(c.PastaLogSAT, P("Log/MFE/"));
    // This folder is the same for both models, unlike the log folder checked just above.
    EXPECT_EQ(c.PastaLogDAZa, P("Log/LogDaza/"));
    EXPECT_EQ(c.PastaIntegradorEntrada, P("mfe/entrada/"));
    for (const char* d : {"MFE/MFEVenda", "MFE/MFECancelamento", "Log/MFE"}) EXPECT_TRUE(fs::is_directory(P(d))) << d;
}

TEST_F(ConstSATTeste, SemArquivoDeConfiguracaoAvisaEGuardaOQueTinha) {
    GravaTextoXML("EDSWHCNPJ", "11444777000161", cfg);
    IniciaConstSAT();
    // Removed only after a good load, so that there are earlier values in memory for the failed
    // load to keep.
    fs::remove(cfg);
    CarregarConfiguracaoSAT();
    // An ASSERT, since the next lines index the first dialog and would read past the end of an
    // empty list.
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Text, "Arquivo de configuração não encontrado!");
    EXPECT_EQ(dialogs.Shown()[0].Title, "Atenção");
    EXPECT_EQ(ConstSAT().CNPJSoftwareHouse, "11444777000161");
}

TEST_F(ConstSATTeste, PastaQueNaoPodeSerCriadaAvisaEParaACriacao) {
    // A file where the log folder's parent should be.
    pasta.Write("Log", "arquivo");
    IniciaConstSAT();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // The warning names the folder without the final slash that the stored path carries.
    EXPECT_EQ(dialogs.Shown()[0].Text, "Diretório \"" + P("Log/SAT") + "\" não encontrado.");
    // The failed log folder ends the creation, so the sales folder is not made even though nothing
    // blocks it.
    EXPECT_FALSE(fs::exists(P("CFeVenda")));
    // The paths are filled in all the same: a folder that could not be created does not empty the
    // settings.
    EXPECT_EQ(ConstSAT().PastaCFeVenda, P("CFeVenda/"));
}

}  // namespace
}  // namespace vantre
