// DataRegis cheques against the simulated printer: the built-in layouts, "prgbco.txt" in the
// program's folder or a configured layout file, and the "UA" command.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "DataRegisSimulado.h"
#include "base/DateTime.h"
#include "ecf/DAZaECFKit.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::DataRegisSimulado;

TEST(DataRegisCheque, TheBuiltInLayoutsAndTheChequeCommand) {
    DataRegisSimulado s;  // its program folder has no "prgbco.txt"
    TDAZaECFDataRegis& d = s.driver;
    EXPECT_EQ(d.ModelosCheque().size(), 3u);
    EXPECT_EQ(d.AchaModeloBanco("1"), "02750412070010001325");
    EXPECT_EQ(d.AchaModeloBanco(" 237 "), "03720600090012001534");
    EXPECT_EQ(d.AchaModeloBanco("341"), "02800512070010001334");
    EXPECT_EQ(d.AchaModeloBanco("104"), "");
    // The end of printing is asked with "R": acknowledged with ACK CR, its status poll brings the
    // block whose state is no longer "X", at once.
    const int polls = s.peer.Executados("R");
    const auto inicio = std::chrono::steady_clock::now();
    d.ImprimeCheque("1", -123.455, "FULANO DE TAL", "São Paulo", EncodeDate(2024, 3, 1), "não vai");
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(700));
    EXPECT_EQ(s.peer.Executados("R") - polls, 3);  // the command's poll, the end-of-printing "R" and its poll
    ASSERT_EQ(s.Codec().Cheques().size(), 1u);
    EXPECT_EQ(s.Codec().Cheques()[0], "02750412070010001325" + std::string("00000000012346") +
                                          CampoTexto("FULANO DE TAL", 50) + CampoTexto("Sao Paulo", 20) + "010324");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>(
                  [&] { d.ImprimeCheque("104", 10, "X", "Y", EncodeDate(2024, 3, 1), ""); }),
              "Modelo de cheque do Banco: 104 não encontrado");
    EXPECT_EQ(s.peer.Executados("U"), 1);  // nothing sent for the missing layout
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.CancelaImpressaoCheque(); }),
              "Impressora DataRegis não possui comando para cancelar a impressão de cheques. \r\n"
              "Por favor desligue e ligue a impressora ou insira um documento.");
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisCheque, ALayoutFileReplacesTheTableAndAMissingOneRaisesOnceAndClearsTheSetting) {
    DataRegisSimulado s;
    const test::TempFolder& pasta = s.pasta;  // the program's folder
    pasta.Write("prgbco.txt", "104CAIXA ECONOMICA FEDERAL 03750412070010001111\r\n"
                              "001BANCO DO BRASIL S/A     09999999999999999999\r\n");
    pasta.Write("outros.txt", "399HSBC BANK BRASIL S/A    01234567890123456789\n");
    TDAZaECFDataRegis& d = s.driver;
    EXPECT_EQ(d.AchaModeloBanco("104"), "03750412070010001111");  // "prgbco.txt" of the program's folder
    EXPECT_EQ(d.AchaModeloBanco("1"), "09999999999999999999");
    d.SetArqPrgBcoTXT(pasta.File("outros.txt"));
    EXPECT_EQ(d.ModelosCheque().size(), 1u);
    EXPECT_EQ(d.AchaModeloBanco("399"), "01234567890123456789");
    EXPECT_EQ(d.AchaModeloBanco("104"), "");
    const std::string ausente = pasta.File("nao_existe.txt");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { d.SetArqPrgBcoTXT(ausente); }),
              "Arquivo " + ausente + " não encontrado. Valores padrões serão utilizados.");
    EXPECT_EQ(d.ArqPrgBcoTXT(), "");
    // The next cheque takes the default layouts, without a second error.
    d.ImprimeCheque("104", 1, "A", "B", EncodeDate(2024, 12, 31), "");
    ASSERT_EQ(s.Codec().Cheques().size(), 1u);
    EXPECT_EQ(s.Codec().Cheques()[0].substr(0, 34), "03750412070010001111" + std::string("00000000000100"));
    EXPECT_EQ(s.peer.Falha(), "");
}

}  // namespace
}  // namespace vantre
