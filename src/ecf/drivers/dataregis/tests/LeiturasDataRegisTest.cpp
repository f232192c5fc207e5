// The DataRegis reads per firmware against the simulated printer after a day of sales: clock,
// identification, counters and totals, each from its command and positions; and the replies'
// edges (the IE after the CNPJ, short replies).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DataRegisSimulado.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::DataRegisSimulado;

// Three coupons on the printer's memory: one with a surcharge, one with a discount, one
// with an item cancelled, then cancelled whole; owner data 20 bytes long so that the CNPJ fills its field.
void UmDiaDeVendas(test::ECFPeer& peer) {
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
        v.SetCNPJ("01.234.567/0001-2299");
        v.SetIE("IE.123.456.789.00-XY");
        v.SetNumSerie("DR0012345");
        v.SetNumECF(7);
        v.SetNumCRO(2);
        e.AbreCupom();
        e.VendeItem("1", "CAFE", "F", 1, 2.5, 0, "UN", "%", "D", -1);
        e.SubtotalizaCupom(0.5);
        e.EfetuaPagamento("01", 5);
        e.FechaCupom();
        e.AbreCupom();
        e.VendeItem("2", "PAO", "F", 2, 0.5, 0, "UN", "%", "D", -1);
        e.SubtotalizaCupom(-0.25);
        e.EfetuaPagamento("01", 0.75);
        e.FechaCupom();
        e.AbreCupom();
        e.VendeItem("3", "BOLO", "F", 1, 3, 0, "UN", "%", "D", -1);
        e.VendeItem("4", "SUCO", "F", 1, 4, 0, "UN", "%", "D", -1);
        e.CancelaItemVendido(1);
        e.SubtotalizaCupom();
        e.EfetuaPagamento("01", 4);
        e.FechaCupom();
        e.CancelaCupom();
    });
}

int Numero(const std::string& s) { return StrToIntDef(Trim(s), -1); }

class DataRegisLeituras : public ::testing::TestWithParam<std::string> {};

TEST_P(DataRegisLeituras, EachReadFromItsCommandAndPositions) {
    const std::string versao = GetParam();
    const bool f03 = versao == "01.03", f0304 = versao != "01.05";
    DataRegisSimulado s(versao);
    UmDiaDeVendas(s.peer);
    TDAZaECFDataRegis& d = s.driver;
    d.Desativar();  // the printer's number, read at activation, is now another
    d.Ativar();
    std::string coo, crz, ccf, cooInicial, cnpj, ie;
    double gt = 0, bruta = 0, acrescimos = 0, descontos = 0, cancelamentos = 0, substituicao = 0;
    s.peer.Memoria([&](TDAZaECF& e, TDAZaECFVirtualClass&) {
        coo = e.NumCupom(), crz = e.NumCRZ(), ccf = e.NumCCF(), cooInicial = e.NumCOOInicial();
        cnpj = e.CNPJ(), ie = e.IE();
        gt = e.GrandeTotal(), bruta = e.VendaBruta(), acrescimos = e.TotalAcrescimos();
        descontos = e.TotalDescontos(), cancelamentos = e.TotalCancelamentos();
        substituicao = e.TotalSubstituicaoTributaria();
    });
    ASSERT_GT(gt, 0);
    ASSERT_GT(acrescimos, 0);
    ASSERT_GT(descontos, 0);
    ASSERT_GT(cancelamentos, 0);

    EXPECT_EQ(Numero(d.NumCupom()), Numero(coo));
    EXPECT_EQ(d.NumECF(), "007");
    EXPECT_EQ(d.NumSerie(), f0304 ? "DR0012" : "DR00123");
    EXPECT_EQ(d.CNPJ(), cnpj);
    EXPECT_EQ(d.IE(), ie);  // not one byte of the CNPJ
    EXPECT_EQ(d.NumCRO(), f03 ? "" : "002");
    EXPECT_EQ(d.NumCCF(), f03 ? "" : CampoNumerico(Numero(ccf), 6));
    EXPECT_EQ(Numero(d.NumCRZ()), Numero(crz));
    EXPECT_EQ(d.NumCRZ().size(), f0304 ? 6u : 4u);
    EXPECT_EQ(Numero(d.NumCOOInicial()), Numero(cooInicial));
    EXPECT_DOUBLE_EQ(d.GrandeTotal(), gt);
    EXPECT_DOUBLE_EQ(d.VendaBruta(), bruta);
    EXPECT_DOUBLE_EQ(d.TotalAcrescimos(), acrescimos);
    EXPECT_DOUBLE_EQ(d.TotalDescontos(), descontos);
    EXPECT_DOUBLE_EQ(d.TotalCancelamentos(), cancelamentos);
    EXPECT_DOUBLE_EQ(d.TotalSubstituicaoTributaria(), substituicao);
    EXPECT_DOUBLE_EQ(d.TotalIsencao(), 0);
    EXPECT_FALSE(d.HorarioVerao());
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.MudaHorarioVerao(true); });
    EXPECT_TRUE(d.HorarioVerao());
    TDateTime antes, depois;
    s.peer.Memoria([&](TDAZaECF& e, TDAZaECFVirtualClass&) { antes = e.DataHora(); });
    const TDateTime lida = d.DataHora();
    s.peer.Memoria([&](TDAZaECF& e, TDAZaECFVirtualClass&) { depois = e.DataHora(); });
    const std::string minuto = FormatDateTime("dd/mm/yyyy hh:nn:ss", lida);
    EXPECT_TRUE(minuto == FormatDateTime("dd/mm/yyyy hh:nn:00", antes) ||
                minuto == FormatDateTime("dd/mm/yyyy hh:nn:00", depois))
        << minuto;
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", d.DataMovimento()), FormatDateTime("dd/mm/yyyy", lida));
    // Which commands: the 03/04 firmwares never ask "l", "V"; the others never "PS"/"PA", "gSN".
    for (const char* c : {"l", "V"}) EXPECT_EQ(s.peer.Executados(c) > 0, !f0304) << c;
    EXPECT_EQ(s.peer.Executados("g") > 0, f0304);
    EXPECT_EQ(s.peer.Executados("o") > 0, versao != "01.03");
    EXPECT_EQ(s.peer.Falha(), "");
}

INSTANTIATE_TEST_SUITE_P(Firmwares, DataRegisLeituras, ::testing::Values("01.05", "01.03", "01.04"));

TEST(DataRegisLeituras, TheFourthFirmwareReadsThePrintersNumberFromPA) {
    DataRegisSimulado s("01.04");  // activation reads the number, for the coupon's state file
    EXPECT_EQ(s.driver.NumECF(), "001");
    s.Fixa('P', "01.04" + std::string("0") + "042" + std::string(200, '0'));
    s.driver.Desativar();
    s.driver.Ativar();
    EXPECT_EQ(s.driver.NumECF(), "042");
    EXPECT_EQ(s.driver.NumECF(), "042");  // read once per activation
    EXPECT_EQ(s.driver.ArqINI(), s.pasta.File("DAZaECFDataRegis042.ini"));
    const std::vector<std::string> comandos = s.peer.Comandos();
    EXPECT_EQ(std::count(comandos.begin(), comandos.end(), "P"), 4);  // each activation's "PS", then "PA"
    EXPECT_TRUE(s.Recebeu("PA"));
}

TEST(DataRegisLeituras, ShortRepliesReadShortOrEmptyFieldsAndCountersAsZero) {
    DataRegisSimulado s;
    s.Fixa('l', std::string(38, '0') + "01.05" + std::string(151, ' ') + "12");  // ends inside the CNPJ
    EXPECT_EQ(s.driver.CNPJ(), "12");
    EXPECT_EQ(s.driver.IE(), "");
    s.Fixa('o', "01");
    EXPECT_EQ(s.driver.NumCRO(), "01");
    EXPECT_EQ(s.driver.NumCRZ(), "");
    EXPECT_EQ(s.driver.NumCOOInicial(), "");
    s.Fixa('V', std::string(40, '0') + "ab");
    EXPECT_DOUBLE_EQ(s.driver.VendaBruta(), 0);
    EXPECT_DOUBLE_EQ(s.driver.TotalDescontos(), 0);
    s.Fixa('d', "09/03/24V1x:3");
    const TDateTime d = s.driver.DataHora();
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", d), "09/03/2024 00:03");  // an hour that is no number is 0
    EXPECT_TRUE(s.driver.HorarioVerao());
    EXPECT_EQ(s.driver.NumCupom(), "");
    EXPECT_EQ(s.peer.Falha(), "");
}

}  // namespace
}  // namespace vantre
