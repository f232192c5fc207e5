// The Epson cheque with its positions file, the CMC7 reading, and the print tags.
#include <fstream>

#include "EpsonPty.h"
#include "support/TempFolder.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre {
namespace {

using std::string_literals::operator""s;

// Checks cheque printing, CMC7 reading and the print tags against exact bytes and fields. The
// cheque tests queue the printer's replies in the order the driver will ask for them, start the
// peer and then call the driver, so the script also fixes the order of the commands. Positions
// come from a text file by bank number, or from built-in values when there is no file. The tag
// tests need no printer and compare the translated escape sequences, including the attribute state
// kept between calls.
class EpsonCheque : public test::EpsonPty {
protected:
    test::TempFolder tmp;
};

TEST_F(EpsonCheque, PositionsByBank) {
    Inicia();
    const std::string arquivo = tmp.File("poscheque.dat");
    // Each line is a bank number and its positions, and the commas are dropped on reading. The
    // first line ends in CR LF and the others in LF, and both must be accepted.
    std::ofstream(arquivo) << "001=111,222,333,444,55,66,77,888,999,101,202,303,404,505,606\r\n"
                              "000=000000000000000000000000000000000000000000\n"
                              "456=9,8\n"
                              "237=\n";
    driver.SetArquivoPosCheque(arquivo);
    EXPECT_EQ(driver.PosicaoChequeBanco("1").Campo("tox"), "111");
    // EE18 takes the last six of the fifteen values, separated by 1Ch.
    EXPECT_EQ(driver.PosicaoChequeBanco("1").getEE18(), "101\x1C" "202\x1C" "303\x1C" "404\x1C" "505\x1C" "606");
    EXPECT_EQ(driver.PosicaoChequeBanco("0001").Campo("tox"), "000");  // its first three: 000
    EXPECT_EQ(driver.PosicaoChequeBanco("4567").Posicao.substr(0, 3), "98 ");  // 456, the short line shifted
    EXPECT_EQ(driver.PosicaoChequeBanco("237").Campo("tox"), "000");          // an empty line: the 000 one
    EXPECT_EQ(driver.PosicaoChequeBanco("341").Campo("tox"), "000");          // no line

    // Without a file there is no 000 line to fall back on either, so the built-in positions apply.
    driver.SetArquivoPosCheque(tmp.File("nao_ha.dat"));
    const TPosicaoCheque p = driver.PosicaoChequeBanco("341");
    EXPECT_EQ(p.getEE18(), "240\x1C" "150\x1C" "840\x1C" "205\x1C" "840\x1C" "247");
    EXPECT_EQ(p.getEE1A(), "840\x1C" "290\x1C" "500\x1C" "330\x1C" "14\x1C" "19\x1C" "37\x1C" "840\x1C" "476");
}

TEST_F(EpsonCheque, PrintingWaitsForTheCheque) {
    roteiro.Ok("0905", "0000", {}, {"48"});
    roteiro.Ok("0585", "0000", {}, {"3", "2"});
    // Fifteen fields of S turn on all the reported features, the cheque printer and the CMC7
    // reader among them.
    std::vector<std::string> f(15, "S");
    roteiro.Ok("090A", "0000", {}, f);
    roteiro.Serie();
    roteiro.Ok("0502", "0000", {}, {"01032024", "100000"});
    // The built-in positions go out here, because the positions file named below does not exist.
    roteiro.Ok("EE18", "0000", {"01", "240", "150", "840", "205", "840", "247"});
    roteiro.Ok("EE1A", "0001", {"01", "840", "290", "500", "330", "14", "19", "37", "840", "476"});
    // The amount goes in cents without a separator, 123.45 as 12345, and the date as ddmmyyyy. The
    // empty field still holds its place.
    roteiro.Ok("EE10", "0000", {"01", "12345", "Fulano", "Cidade", "obs", "", "01032024"});
    roteiro.Ok("0001", "0000", {}, {}, "0000", 0xC000, 0x0200);  // printing
    // Bit 5 of the fiscal status (C020 against C000) keeps the driver waiting. ImprimeCheque
    // returns only once it has been set and cleared again.
    roteiro.Ok("0001", "0000", {}, {}, "0000", 0xC020, 0x0200);  // still printing
    roteiro.Ok("0001", "0000", {}, {}, "0000", 0xC000, 0x0200);  // the fiscal side is done
    // CMC7: the reader works while bits 9 and 10 are set, until bit 4.
    roteiro.Ok("0721", "0000", {"1", "N", "N"});
    roteiro.Ok("0001", "0000", {}, {}, "0000", 0xC000, 0x0600);
    roteiro.Ok("0001", "0000", {}, {}, "0000", 0xC000, 0x0610);
    // The line read is fetched only after bit 4 appears, and 0722 follows it before the next
    // operation.
    roteiro.Ok("0724", "0000", {}, {"<12345678<0123456789>123456789012:"});
    roteiro.Ok("0722", "0000", {});
    // The status that ChequePronto accepts, with bits 5 and 6 set.
    roteiro.Ok("0001", "0000", {}, {}, "0000", 0xC000, 0x0060);
    roteiro.Ok("EE12", "0000", {});
    Inicia();
    driver.SetArquivoPosCheque(tmp.File("nao_ha.dat"));
    driver.Ativar();
    driver.ImprimeCheque("341", 123.45, "Fulano", "Cidade", EncodeDate(2024, 3, 1), "obs");
    EXPECT_EQ(driver.LeituraCMC7(), "<12345678<0123456789>123456789012:");
    EXPECT_TRUE(driver.ChequePronto());
    driver.CancelaImpressaoCheque();
}

TEST_F(EpsonCheque, WithoutChequePrinterOrReaderNothingIsSent) {
    // The default activation reports neither device, so the three calls return quietly, without an
    // error, and the reading is empty.
    Ativa();
    driver.ImprimeCheque("1", 10, "x", "y", EncodeDate(2024, 3, 1), "");
    EXPECT_EQ(driver.LeituraCMC7(), "");
    driver.CancelaImpressaoCheque();
}

TEST_F(EpsonCheque, AChequeThatNeverEndsEndsAtTheDeadline) {
    test::TempoECFManual tempo;  // moves 300 ms at each pause of the wait
    roteiro.Ok("0905", "0000", {}, {"48"});
    roteiro.Ok("0585", "0000", {}, {"3", "2"});
    roteiro.Ok("090A", "0000", {}, std::vector<std::string>(15, "S"));
    roteiro.Serie();
    roteiro.Ok("0502", "0000", {}, {"01032024", "100000"});
    roteiro.Ok("EE18", "0000", {"01", "240", "150", "840", "205", "840", "247"});
    roteiro.Ok("EE1A", "0001", {"01", "840", "290", "500", "330", "14", "19", "37", "840", "476"});
    roteiro.Ok("EE10", "0000", {"01", "1000", "x", "y", "", "", "01032024"});
    // Bit 5 never clears. With 300 ms added at each pause, the fourth one reaches 1200 ms and
    // passes the 1000 ms limit set below, so five replies are enough.
    for (int i = 0; i < 5; ++i) roteiro.Ok("0001", "0000", {}, {}, "0000", 0xC020, 0x0200);
    Inicia();
    driver.SetArquivoPosCheque(tmp.File("nao_ha.dat"));
    driver.Ativar();
    driver.SetLimiteEsperaMs(1000);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>(
                  [&] { driver.ImprimeCheque("1", 10, "x", "y", EncodeDate(2024, 3, 1), ""); }),
              "Impressora Epson não concluiu a impressão do cheque");
}

TEST(EpsonTags, AttributesSharedByEveryDriver) {
    ZeraAtributosEpson();
    test::TDonoECFTeste dono;
    auto& d = dono.Cria<TDAZaECFEpson>();
    // Attributes add up as bits: n is 1, s is 2 and e is 4. The steps below give 1, then 5, 4
    // after </n>, 6 with <s>, 4 again and finally 0. The switches outlive a driver, which is why
    // the test clears them before and after.
    EXPECT_EQ(d.TraduzirTag("<n>"), "\x1B\x01"s);
    EXPECT_EQ(d.TraduzirTag("<e>"), "\x1B\x05"s);
    EXPECT_EQ(TraduzTagAtributoEpson("</n>", nullptr), "\x1B\x04"s);  // the switches are shared
    EXPECT_EQ(d.TraduzirTag("<s>"), "\x1B\x06"s);
    // A tag that is not known here gives nothing and leaves the attributes as they were.
    EXPECT_EQ(d.TraduzirTag("<i>"), "");
    EXPECT_EQ(d.TraduzirTag("</s>"), "\x1B\x04"s);
    // The s suffix keeps the zero byte; a plain literal would end before it and compare as one
    // character.
    EXPECT_EQ(d.TraduzirTag("</e>"), "\x1B\x00"s);  // a serial port: 0 stays 0
    ZeraAtributosEpson();
}

TEST(EpsonTags, BarcodesAndQRCode) {
    test::TDonoECFTeste dono;
    auto& d = dono.Cria<TDAZaECFEpson>();
    dono.Barras.MostrarCodigo = true;
    dono.Barras.Altura = 0;
    dono.Barras.LarguraLinha = 9;
    // Height 0 becomes the default 20h (32), and width 9 is cut to 6. The "20" asks for the code
    // in text below the bars. The literals are split so that the hex escapes do not swallow the
    // digits after them.
    EXPECT_EQ(d.TraduzirTagBloco("<ean13>", "7891234567895"), "\x1B\x80\x43\x20\x06" "20" "7891234567895"s);
    dono.Barras.MostrarCodigo = false;
    dono.Barras.Altura = 300;
    dono.Barras.LarguraLinha = 1;
    // The limits at the other end: height 300 is cut to FFh (255) and width 1 raised to 2. With
    // MostrarCodigo off the text field is "00".
    EXPECT_EQ(d.TraduzirTagBloco("<code128>", "ABC"), "\x1B\x80\x49\xFF\x02" "00" "ABC"s);
    dono.Barras.Altura = 50;
    EXPECT_EQ(d.TraduzirTagBloco("<ean8>", "1234567"), "\x1B\x80\x44\x32\x02" "00" "1234567"s);
    const std::string qr(300, 'q');
    // The length goes low byte first: 300 is 012Ch, sent as 2C 01. It counts only the content, not
    // the three bytes between it and the length.
    EXPECT_EQ(d.TraduzirTagBloco("<qrcode>", qr), "\x1B\x40\xB1\x2C\x01" "2\x03" "0"s + qr);
    EXPECT_EQ(ComandoQRCodeEpson("ab"), "\x1B\x40\xB1\x02\x00" "2\x03" "0ab"s);
    // An unknown block tag returns its content unchanged, unlike an unknown single tag, which
    // gives an empty string.
    EXPECT_EQ(d.TraduzirTagBloco("<bloco>", "conteudo"), "conteudo");
}

}  // namespace
}  // namespace vantre
