// The DataRegis coupon's state file: what a driver started again finds of the open coupon, for
// the same printer only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataRegisSimulado.h"
#include "base/IniFile.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "ecf/emulacao/DAZaECFVirtualCupom.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

// Holds the simulated printer with its first driver and an owner for a second one. The printer and
// the program's folder outlive the restart, so what the second driver knows comes from the file or
// from the printer.
class DataRegisEstado : public ::testing::Test {
protected:
    // A second driver on the same printer, as after the program started again.
    TDAZaECFDataRegis& Reinicia() {
        // The first driver goes off before the second is activated, since both use the same port.
        s.driver.Desativar();
        dono2.Dispositivo.SetPorta(s.peer.Path());
        dono2.Dispositivo.Serial().SetLines(s.peer.Linhas());
        TDAZaECFDataRegis& d = dono2.Cria<TDAZaECFDataRegis>();
        d.SetIntervaloAposComando(0);
        d.SetTimeOut(2);
        d.SetRetentar(false);
        d.Ativar();
        return d;
    }
    // "001" is the printer's number, also stored in the file as NumECF.
    std::string Arquivo() { return s.pasta.File("DAZaECFDataRegis001.ini"); }
    void Vende(TDAZaECFDataRegis& d, const std::string& codigo, const std::string& descricao, double preco) {
        d.VendeItem(codigo, descricao, "00", 1, preco, 0, "UN", "%", "D", -1);
    }

    test::DataRegisSimulado s;
    // Declared after `s`, so it is destroyed first, while the simulated printer still exists.
    test::TDonoECFTeste dono2;
};

TEST_F(DataRegisEstado, ARestartInTheMiddleOfACouponFindsItsItems) {
    EXPECT_EQ(s.driver.ArqINI(), Arquivo());
    Vende(s.driver, "1", "PAO", 2);
    {
        // The file already exists after the first item, with the coupon still open. A new
        // TMemIniFile is built for each look because it works on the content it loaded.
        const TMemIniFile ini(Arquivo());
        EXPECT_EQ(ini.ReadString("ECF", "NumECF", ""), "001");
        EXPECT_EQ(ini.ReadString("ECF", "NumSerie", ""), s.driver.NumSerie());
        EXPECT_EQ(ini.ReadSection("Itens").size(), 1u);
    }
    Vende(s.driver, "2", "LEITE", 3.5);
    Vende(s.driver, "3", "CAFE", 10);
    const std::string item2 = s.driver.ItensCupom()[1];
    {
        const TMemIniFile ini(Arquivo());
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Variaveis", "TotalAcumulado", 0), 15.5);
        // The keys count from zero: "001" holds the second item, whose printed number is 002.
        EXPECT_EQ(ini.ReadString("Itens", "001", ""), item2);
    }

    TDAZaECFDataRegis& d = Reinicia();
    // ASSERT, because the next line indexes the restored list.
    ASSERT_EQ(d.NumUltItem(), 3);
    EXPECT_EQ(d.ItensCupom()[1], item2);
    EXPECT_DOUBLE_EQ(d.TotalAcumulado(), 15.5);
    d.CancelaItemVendido(2);
    // 15.50 - 3.50 = 12: the price of the cancelled item comes from its restored record.
    EXPECT_DOUBLE_EQ(d.TotalAcumulado(), 12);
    s.peer.Memoria([](TDAZaECF&, TDAZaECFVirtualClass& v) { EXPECT_EQ(v.Cupom().Itens()[1].Qtd, 0); });
    // The coupon goes on: the next item carries the number 004.
    Vende(d, "4", "OVOS", 1);
    EXPECT_TRUE(s.Recebeu("A" + test::Largura("000004 004 OVOS", 36) + "00" "001000" "000000100" "0000" "01"));
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST_F(DataRegisEstado, ARecordInThePrintersCodePageReadsBackUnchanged) {
    // In code page 850 the accented letters are single bytes above 127, not valid UTF-8. The file
    // has to return them unchanged, because a cancellation repeats the record to the printer.
    s.driver.SetPaginaDeCodigo(850);
    Vende(s.driver, "1", s.driver.CodificarPaginaDeCodigoECF("PÃO DE AÇÚCAR"), 2);
    const std::string registro = s.driver.ItensCupom()[0];
    TDAZaECFDataRegis& d = Reinicia();
    ASSERT_EQ(d.NumUltItem(), 1);
    EXPECT_EQ(d.ItensCupom()[0], registro);
    d.CancelaItemVendido(1);  // the printer knows the record
    EXPECT_DOUBLE_EQ(d.TotalAcumulado(), 0);
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST_F(DataRegisEstado, AfterAPaymentNoItemCanBeCancelled) {
    Vende(s.driver, "1", "PAO", 2);
    Vende(s.driver, "2", "LEITE", 3);
    s.driver.SubtotalizaCupom(-1, "");
    s.driver.EfetuaPagamento("00", 2, "", false, 0);
    {
        const TMemIniFile ini(Arquivo());
        // The first payment empties the stored items, which is what makes a cancellation
        // impossible after the restart too.
        EXPECT_TRUE(ini.ReadSection("Itens").empty());
        // 2 paid plus the discount of 1. With the last payment of 2 it reaches the total of 5.
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Variaveis", "TotalPago", 0), 3);
        // The default of -1 tells a stored zero from a missing key.
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Variaveis", "TotalAcumulado", -1), 0);
    }
    TDAZaECFDataRegis& d = Reinicia();
    EXPECT_EQ(d.NumUltItem(), 0);
    EXPECT_DOUBLE_EQ(d.TotalPago(), 3);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.CancelaItemVendido(1); }), "Item (001) não encontrado");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.SubtotalizaCupom(0, ""); }), "SubTotalizaCupom já efetuado");
    d.EfetuaPagamento("00", 2, "", false, 0);  // the rest
    d.FechaCupom("", 0);
    EXPECT_EQ(s.peer.Estado(), estLivre);
}

struct CasoOutraImpressora {
    const char* nome;
    std::string chave, valor;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class DataRegisOutraImpressora : public DataRegisEstado, public ::testing::WithParamInterface<CasoOutraImpressora> {};

TEST_P(DataRegisOutraImpressora, AnotherPrintersFileIsIgnored) {
    Vende(s.driver, "1", "PAO", 2);
    {
        TMemIniFile ini(Arquivo());
        ini.WriteString("ECF", GetParam().chave, GetParam().valor);
        // A value the coupon never had: if the file were taken, TotalPago would be 7 after the
        // restart.
        ini.WriteFloat("Variaveis", "TotalPago", 7);
        // TMemIniFile changes only its copy in memory until this call writes the file.
        ini.UpdateFile();
    }
    TDAZaECFDataRegis& d = Reinicia();
    EXPECT_EQ(d.NumUltItem(), 0);
    EXPECT_DOUBLE_EQ(d.TotalPago(), 0);
    EXPECT_DOUBLE_EQ(d.TotalAcumulado(), 0);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.CancelaItemVendido(1); }), "Item (001) não encontrado");
}

// The file keeps the name expected for printer 001; only its content differs. Number and serial
// are changed one at a time, so each must be enough to reject it.
INSTANTIATE_TEST_SUITE_P(Arquivos, DataRegisOutraImpressora,
                         ::testing::Values(CasoOutraImpressora{"OutroNumero", "NumECF", "002"},
                                           CasoOutraImpressora{"OutraSerie", "NumSerie", "XX99999"}),
                         [](const ::testing::TestParamInfo<CasoOutraImpressora>& i) { return std::string(i.param.nome); });

TEST_F(DataRegisEstado, OutsideACouponTheFileKeepsNoItems) {
    Vende(s.driver, "1", "PAO", 2);
    // Done on the printer directly, without the driver, so the file still lists the item when the
    // second driver starts.
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { e.CancelaCupom(); });  // cancelled elsewhere
    TDAZaECFDataRegis& d = Reinicia();
    EXPECT_EQ(d.NumUltItem(), 0);
    const TMemIniFile ini(Arquivo());
    EXPECT_TRUE(ini.ReadSection("Itens").empty());
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Variaveis", "TotalAcumulado", -1), 0);
}

TEST_F(DataRegisEstado, AStateFileThatCannotBeWrittenDoesNotFailTheSale) {
    s.driver.Desativar();
    // The folder "falta" was not created, so the file cannot be written there. The path is set
    // while the driver is inactive.
    s.driver.SetNomeArqINI(s.pasta.File("falta/estado.ini"));
    s.driver.Ativar();
    EXPECT_EQ(s.driver.ArqINI(), s.pasta.File("falta/estado.ini"));
    Vende(s.driver, "1", "PAO", 2);
    EXPECT_EQ(s.driver.NumUltItem(), 1);
    EXPECT_EQ(s.peer.Itens(), 1);
}

TEST_F(DataRegisEstado, AnUnreadableFileIsAsNoneAndTheActivationGoesOn) {
    Vende(s.driver, "1", "PAO", 2);
    s.driver.Desativar();
    // The file must go first, as a directory cannot be created under a name in use.
    std::filesystem::remove(Arquivo());
    std::filesystem::create_directory(Arquivo());  // cannot be read as a file
    s.driver.Ativar();
    EXPECT_TRUE(s.driver.Ativo());
    // The item records existed only in the file, so the driver can no longer cancel item 1, though
    // the printer still has it.
    EXPECT_EQ(s.driver.NumUltItem(), 0);
    EXPECT_DOUBLE_EQ(s.driver.TotalAcumulado(), 2);  // the printer's subtotal of the open coupon
    Vende(s.driver, "2", "LEITE", 3);                 // the sale goes on
    EXPECT_EQ(s.peer.Itens(), 2);
}

TEST(DataRegisArquivo, TheFileIsNamedByThePrintersDigitsOnly) {
    // Creating the folder is enough for NomeArqEstado to place its names there.
    test::TempFolder pasta;
    EXPECT_EQ(NomeArqEstado(" 7 "), pasta.File("DAZaECFDataRegis007.ini"));
    // The dots and the slash are dropped, so the name cannot lead out of the folder. Short numbers
    // are filled to three digits, and longer ones, as in the next case, are not cut.
    EXPECT_EQ(NomeArqEstado("../12"), pasta.File("DAZaECFDataRegis012.ini"));
    EXPECT_EQ(NomeArqEstado("1234"), pasta.File("DAZaECFDataRegis1234.ini"));
}

}  // namespace
}  // namespace vantre
