// The NCR driver against the simulated printer (ECFPeer with the NCR codec): one golden sale
// transcript, and the component driving the printer through its model row.
#include <limits>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "NCRTeste.h"
#include "base/DateTime.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/CaminhosTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::CodecNCR;

// The peer here is an emulated printer that keeps its own memory, so a test can compare what the
// driver reports with what the printer recorded. One path creates the driver directly through
// ConectaDriver, the other sets up a TDAZaECF that finds it by its model. In both, port and lines
// must be set before the activation.
class NCRSimulador : public ::testing::Test {
protected:
    NCRSimulador() : peer(std::make_unique<CodecNCR>()) {}

    void ConectaDriver() {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        driver = &dono.Cria<TDAZaECFNCR>();
        driver->SetIntervaloAposComando(0);
        driver->SetTimeOut(2);
        driver->SetRetentar(false);
        peer.Start();
    }

    test::PausasInstantaneas pausas;
    test::LinhaModeloECF linha{ecfNCR, nullptr};  // the row as RegistraDriversECF leaves it, put back after
    // Declared before dono and ecf, so it is destroyed after them and they can still reach the
    // port while they close.
    test::ECFPeer peer;
    test::TDonoECFTeste dono;
    TDAZaECFNCR* driver = nullptr;
    TDAZaECF ecf;
};

TEST_F(NCRSimulador, TheGoldenSaleTranscript) {
    ConectaDriver();
    driver->Ativar();
    EXPECT_EQ(driver->Colunas(), 48);
    driver->AbreCupom();
    driver->VendeItem("1", "CAFE", "F", 1, 2.5, 0, "UN", "%", "D", -1);
    driver->SubtotalizaCupom(0, "");
    driver->EfetuaPagamento("01", 5, "", false, 0);
    driver->FechaCupom("", 0);
    // Read before ReducaoZ: one item of 2.50 sold as "F", hence in the
    // TotalSubstituicaoTributaria, with 5.00 paid.
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 1);
        EXPECT_DOUBLE_EQ(v.TotalPago(), 5.0);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
        EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 2.5);
    });
    const int coo = peer.COO();
    driver->LeituraX();
    // A fixed date keeps the run from depending on today's.
    driver->ReducaoZ(EncodeDateTime(2024, 3, 9, 23, 0, 0));
    EXPECT_GT(peer.COO(), coo);

    std::vector<std::string> esperado;
    std::ifstream f(test::NasFontes("src/ecf/drivers/ncr/tests/golden/venda_ncr.txt"));
    for (std::string l; std::getline(f, l);)
        if (!l.empty() && l[0] != '#') esperado.push_back(l);
    // A golden file that cannot be opened leaves the list empty and stops here, before the
    // comparison.
    ASSERT_EQ(esperado.size(), 38u);
    EXPECT_EQ(peer.Transcricao(), esperado) << peer.TranscricaoTexto();
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(NCRSimulador, TheComponentSellsThroughTheModelRow) {
    // The row starts with no constructor, so the registration has to come before SetModelo.
    RegistraDriversECF();
    ASSERT_NE(ConstrutorECF(ecfNCR), nullptr);
    ecf.SetModelo(ecfNCR);
    ecf.SetPorta(peer.Path());
    ecf.Device()->Serial().SetLines(peer.Linhas());
    ecf.SetIntervaloAposComando(0);
    ecf.SetTimeOut(2);
    ecf.SetReTentar(false);
    ecf.SetExibeMensagem(false);
    peer.Start();
    ecf.Ativar();
    EXPECT_EQ(ecf.ModeloStr(), "NCR 7167/7197");
    EXPECT_EQ(ecf.Estado(), estLivre);
    ecf.AbreCupom();
    ecf.VendeItem("7891", "PAO", "F", 2, 1.25);
    EXPECT_EQ(ecf.Estado(), estVenda);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 2.5);
    // The discount leaves 2.00 to pay, but GrandeTotal still grows by the gross 2 x 1.25 = 2.50,
    // and the 0.50 is kept in TotalDescontos.
    ecf.SubtotalizaCupom(-0.5);
    ecf.EfetuaPagamento("01", 10);
    ecf.FechaCupom("Volte sempre");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 2.5);
    peer.Memoria([](TDAZaECF&, TDAZaECFVirtualClass& v) { EXPECT_DOUBLE_EQ(v.TotalDescontos(), 0.5); });
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 0.0);  // the printer is idle: 012/015
    // A sale outside a coupon: the memory refuses, the printer answers with its code.
    const std::string erro = test::MensagemDoErro<EDAZaECFErro>([&] { ecf.VendeItem("1", "X", "F", 1, 1); });
    // Searched for and not compared whole, as other text surrounds the code.
    EXPECT_NE(erro.find("Erro: 010/000 - Comando inválido recebido pelo firmware."), std::string::npos) << erro;
    EXPECT_EQ(peer.Falha(), "");
}

// The protocol takes a price of any length, never one that is not a number.
TEST_F(NCRSimulador, APriceThatIsNoNumberIsRefusedBeforeAnythingIsSent) {
    ConectaDriver();
    driver->Ativar();
    // The coupon is opened first, so the refusal can only come from the price and not from an idle
    // printer.
    driver->AbreCupom();
    EXPECT_EQ(peer.RecusaSemEnvio([&] {
        driver->VendeItem("1", "PAO", "F", 1, std::numeric_limits<double>::quiet_NaN(), 0, "UN", "%", "D", -1);
    }),
              "Valor Unitário: valor inválido (NAN)");
    EXPECT_EQ(peer.Itens(), 0);
}

}  // namespace
}  // namespace vantre
