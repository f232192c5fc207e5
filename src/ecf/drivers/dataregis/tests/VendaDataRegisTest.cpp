// A DataRegis sale against the simulated printer: the golden transcript of the driver's sale,
// and the component selling through its model row.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DataRegisSimulado.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "ecf/emulacao/DAZaECFVirtualCupom.h"
#include "support/CaminhosTeste.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/SimuladorMarcaTeste.h"

namespace vantre {
namespace {

// Runs whole sales on a simulated DataRegis printer and judges them from both ends: by what the
// printer's memory holds afterwards and by what the caller gets back. Two tests call the driver
// directly through DataRegisSimulado; the other goes through the component, in a fixture that also
// registers the drivers. A sale follows a fixed order of opening, items, subtotal, payment and
// close, and the tests that complete one end by requiring an empty peer.Falha().
TEST(DataRegisVenda, TheGoldenSaleTranscript) {
    test::DataRegisSimulado s;  // activated
    s.driver.AbreCupom();
    s.driver.VendeItem("1", "CAFE", "00", 1, 2.5, 0, "UN", "%", "D", -1);
    s.driver.SubtotalizaCupom(0, "");
    s.driver.EfetuaPagamento("00", 5, "", false, 0);
    s.driver.FechaCupom("", 0);
    s.peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 1);
        // The 5.00 handed over is recorded in full, while the grand total grows only by the 2.50
        // sold.
        EXPECT_DOUBLE_EQ(v.TotalPago(), 5.0);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
        EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 2.5);
    });
    const int coo = s.peer.COO();
    s.driver.LeituraX();
    s.driver.ReducaoZ(EncodeDateTime(2026, 12, 17, 23, 0, 0));
    EXPECT_GT(s.peer.COO(), coo);

    std::vector<std::string> esperado;
    std::ifstream f(test::NasFontes("src/ecf/drivers/dataregis/tests/golden/venda_dataregis.txt"));
    for (std::string l; std::getline(f, l);)
        if (!l.empty() && l[0] != '#') esperado.push_back(l);
    // A golden file that failed to open would leave the list empty, so this count stops the test
    // before the comparison.
    ASSERT_EQ(esperado.size(), 86u);
    EXPECT_EQ(s.TranscricaoPorQuadro(), esperado) << s.peer.TranscricaoTexto();
    EXPECT_EQ(s.peer.Falha(), "");
}

// The component with the row that RegistraDriversECF gives the model.
class DataRegisComponente : public test::SimuladorDaMarca<test::CodecDataRegis> {
protected:
    // The comma operator registers the drivers first and looks the constructor up second, so the
    // lookup can't run before the row exists.
    DataRegisComponente() : SimuladorDaMarca(ecfDataRegis, (RegistraDriversECF(), ConstrutorECF(ecfDataRegis))) {}
};

TEST_F(DataRegisComponente, TheComponentSellsThroughTheModelRow) {
    ASSERT_NE(ConstrutorECF(ecfDataRegis), nullptr);
    Ativa();
    EXPECT_EQ(ecf.ModeloStr(), "DataRegis");
    EXPECT_EQ(ecf.Estado(), estLivre);
    ecf.AbreCupom();
    ecf.VendeItem("7891", "PÃO", "F", 2, 1.25);
    ecf.VendeItem("7892", "CAFÉ", "18", 1, 3);  // the memory's 18 % rate
    EXPECT_EQ(ecf.Estado(), estVenda);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 5.5);
    // Items are numbered from 1 here but from 0 in Itens() below; cancelling the second takes 3.00
    // off 2 x 1.25 + 3.00 = 5.50.
    ecf.CancelaItemVendido(2);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 2.5);
    ecf.SubtotalizaCupom(-0.5);
    ecf.EfetuaPagamento("00", 10);
    ecf.FechaCupom("Volte sempre");
    EXPECT_EQ(ecf.Estado(), estLivre);
    peer.Memoria([](TDAZaECF&, TDAZaECFVirtualClass& v) {
        EXPECT_DOUBLE_EQ(v.TotalDescontos(), 0.5);
        EXPECT_EQ(v.Cupom().Itens()[1].Qtd, 0);  // cancelled
        EXPECT_EQ(v.Cupom().Itens()[0].Descricao, "PAO");
    });
    // The state file of printer 001 in the program's folder: the coupon ended, no items.
    EXPECT_TRUE(pasta.Exists("DAZaECFDataRegis001.ini"));
    // A sale the printer refuses: an unknown payment form.
    const std::string erro = test::MensagemDoErro<EDAZaECFErro>([&] {
        ecf.AbreCupom();
        ecf.VendeItem("1", "X", "F", 1, 1);
        ecf.SubtotalizaCupom();
        ecf.EfetuaPagamento("09", 1);
    });
    EXPECT_NE(erro, "sem erro");
    EXPECT_EQ(peer.Falha(), "");
}

TEST(DataRegisVenda, APriceWiderThanItsFieldIsRefusedBeforeAnythingIsSent) {
    test::DataRegisSimulado s;  // activated
    s.driver.AbreCupom();
    // 10,000,000.00 is one cent over the limit, and the item count below must still be zero.
    EXPECT_EQ(s.peer.RecusaSemEnvio([&] { s.driver.VendeItem("1", "CAFE", "00", 1, 10000000, 0, "UN", "%", "D", -1); }),
              "Valor Unitário: 10.000.000,00 excede o limite da impressora (9.999.999,99)");
    EXPECT_EQ(s.peer.Itens(), 0);
}

}  // namespace
}  // namespace vantre
