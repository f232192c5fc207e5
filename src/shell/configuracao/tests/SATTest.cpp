// The SAT page on the stand-in device library: the component prepared from the settings as last
// confirmed, the status lines, the test CF-e in both tax regimes, its extract and the device log.

#include <QDialog>
#include "support/CaminhosTeste.h"
#include <QPushButton>

#include <cstdlib>
#include <filesystem>

#include "ConfiguracaoTeste.h"
#include "base/Clock.h"
#include "base/DateTime.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterTypes.h"
#include "sat/NucleoSAT.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/forms/Telas.h"
#include "support/Golden.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Fixes the golden folder to the one beside this source file, so the tests pass just a file name
// and the text they got.
std::string Golden(const std::string& nome, const std::string& atual) {
    return test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
}

class SAT : public ConfiguracaoTeste {
protected:
    void SetUp() override {
        ConfiguracaoTeste::SetUp();
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        NucleoSAT().Cenario("relogio=20260110093000");
        Clock::SetFixed(EncodeDateTime(2026, 1, 10, 9, 30, 0));
        Sql("update empresas set emp_005 = '111.111.111.111', emp_006 = '123456', crt_codigo = 1 where emp_001 = 1");
        // Stands for the settings as last confirmed. The function counts its calls in `recargas`
        // and builds a new ConfiguracaoSATTela each time, so a test can tell a reload from a value
        // kept by the page.
        DefineRecargaConfiguracaoSAT([this] {
            ++recargas;
            ConfiguracaoSATTela c;
            c.CNPJSoftwareHouse = "16716114000172";
            c.CaminhoDLLSAT = std::string(VANTRE_SAT_STANDIN_DIR) + "/SAT.so";
            c.CodigoAtivacao = kCodigoAtivacaoTeste;
            c.AssinaturaSoftwareHouse = std::string(344, 'A');
            c.PastaCFeVenda = pasta.File("CFeVenda");
            c.PastaCFeCancelamento = pasta.File("CFeCanc");
            c.VersaoDadosEnt = 0.08;
            return c;
        });
    }
    // The reload function holds `this`, so it is withdrawn while the fixture still exists. The log
    // screen is removed here rather than in its test, so that a failed ASSERT cannot leave it
    // registered for the next one.
    void TearDown() override {
        DefineRecargaConfiguracaoSAT(nullptr);
        RemoveTela("TfrmLogAparelho");
        Clock::Reset();
        unsetenv("VANTRE_SAT_ESTADO");
        ConfiguracaoTeste::TearDown();
    }
    int recargas = 0;
};

TEST_F(SAT, TheStatusButtonShowsTheDevicesLinesAndEachButtonReloadsTheSettings) {
    auto tela = Abre();
    tela->DefineTexto("EDSATCODATIVACAO", "nao-confirmado");  // the page's edit is not what the device gets
    tela->btSATClick(2);
    // Exactly 1 after one click means that opening the page asked for no reload; the three clicks
    // end at 3.
    EXPECT_EQ(recargas, 1);
    const std::string status = dialogs.LastMessage();
    EXPECT_EQ(status, Golden("status_operacional.txt", status));
    EXPECT_EQ(status.rfind("NSERIE.........: 900004019\r\nLAN_MAC........: ", 0), 0u);
    tela->btSATClick(1);
    EXPECT_EQ(dialogs.LastMessage(), "SAT em operação");
    tela->btSATClick(0);
    EXPECT_NE(dialogs.LastMessage().find("|04000|"), std::string::npos) << dialogs.LastMessage();
    EXPECT_EQ(recargas, 3);
}

TEST_F(SAT, TheTestCFeFollowsTheTaxRegime) {
    for (const auto& [crt, golden] : std::vector<std::pair<int, std::string>>{{1, "cfe_teste_simples.xml"},
                                                                               {3, "cfe_teste_normal.xml"}}) {
        SCOPED_TRACE(golden);
        // The regime is in the database before the page opens, and each round opens its own page,
        // so nothing read under regime 1 can reach the round for regime 3.
        Sql("update empresas set crt_codigo = " + std::to_string(crt));
        auto tela = Abre();
        tela->btSATClick(3);
        EXPECT_EQ(dialogs.LastMessage(), "Emitido com sucesso");
        EXPECT_EQ(tela->XmlVendaTeste, Golden(golden, tela->XmlVendaTeste));
        EXPECT_NE(tela->XmlVendaTeste.find("<vItem12741>78.52</vItem12741>"), std::string::npos);
    }
}

TEST_F(SAT, TheExtractPrintsOnlyForAnAuthorisedTestCFe) {
    GravaLogicoXML("SUPORTEESCPOS", true, Cfg());
    GravaTextoXML("CAMIMPCAIXA", pasta.File("extrato.prn"), Cfg());
    GravaNumeroXML("MODELONAOFISCAL", int(ppEscPosEpson), Cfg());
    GravaNumeroXML("COLUNAS", 48, Cfg());
    auto tela = Abre();
    // The scripted failure is set once and serves one click: the second btSATClick(6) below
    // succeeds without a new scenario. Of "1099|Falha no teste" only the text after the bar
    // reaches the box.
    NucleoSAT().Cenario("erro=1099|Falha no teste");
    dialogs.Clear();
    tela->btSATClick(6);
    EXPECT_EQ(dialogs.LastMessage(), "Erro:Falha no teste");
    EXPECT_FALSE(pasta.Exists("extrato.prn"));

    tela->btSATClick(6);
    TDAZaPosPrinter& p = *tela->Componentes->DAZaPosPrinter;
    // The printer is deactivated before its output file is read, so the comparison is not made
    // while the component still holds the port.
    if (p.Ativo()) p.Desativar();
    ASSERT_TRUE(pasta.Exists("extrato.prn"));
    const std::string saida = pasta.Read("extrato.prn");
    EXPECT_EQ(saida, Golden("extrato_teste_escpos.prn", saida));
}

TEST_F(SAT, TheDeviceLogOpensInTheLogScreenOnlyWhenItIsThere) {
    {
        // With no screen registered the button is hidden, but the handler can still be called
        // directly and must answer with a message. The block ends this page before the
        // registration, since the later page has to be opened with the screen present.
        auto tela = Abre();
        EXPECT_TRUE(tela->findChild<QPushButton*>("btSAT5")->isHidden());
        tela->btSATClick(5);
        EXPECT_EQ(dialogs.LastMessage(), "A tela de log do aparelho não está disponível neste programa.");
    }
    VariantArray recebidos;
    // The factory keeps a copy of the arguments for the checks below and returns an empty dialog.
    // It refers to the local `recebidos`, so the registration must not be used after this test.
    RegistraTela("TfrmLogAparelho", [&](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        recebidos = a;
        return std::make_unique<QDialog>(owner);
    });
    auto tela = Abre();
    EXPECT_FALSE(tela->findChild<QPushButton*>("btSAT5")->isHidden());
    tela->btSATClick(5);
    ASSERT_EQ(recebidos.size(), 2u);
    EXPECT_EQ(recebidos[0].AsString(), "Log Aparelho SAT");
    EXPECT_EQ(recebidos[1].AsString(), pasta.File("logSAT.txt"));
    EXPECT_NE(pasta.Read("logSAT.txt").find("Log do SAT de teste"), std::string::npos);
}

}  // namespace
