// The Sweda STX fiscal operations over a pseudo-terminal: the golden sale transcript, each
// operation's command, the refusals before anything is sent, the Z with its clock limit and its
// one repeat, report text in pieces with barcodes, cancelling, the whole non-fiscal voucher.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "SwedaSTXTeste.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::BlocoSTX;
using test::BytesDoHex;
using test::MensagemDoErro;
using test::QuadroSTX;
using test::StatusSTX;

// Drives the Sweda STX driver through sales, reports, vouchers, Z reductions and serial readings
// against a scripted printer on a pseudo-terminal. A test first writes the exchanges it expects,
// then activates the driver, which starts the script, then calls the operations and lastly checks
// that the script ran to its end. Frames carry consecutive sequence numbers, so the script must
// list commands in the exact order the driver sends them, including register reads it makes on its
// own. An extra, missing or reordered read therefore breaks a test just as a wrong command does.
class SwedaSTXOperacoes : public test::SwedaSTXNoPty {};

// The transcript is the protocol's, written by hand: "H" the host's bytes, "P" the printer's.
TEST_F(SwedaSTXOperacoes, TheGoldenSaleTranscriptHoldsByteForByte) {
    // The transcript must be loaded before activation, since activation starts the peer. What it
    // returns is compared at the end with the bytes the peer received, so the host's side is
    // checked as a whole.
    const std::string esperado = test::TocaTranscricao(peer, test::PastaDoFonte(__FILE__) + "golden/venda_stx.hex", 3000);
    Ativa();
    EXPECT_EQ(driver.Colunas(), 56);
    driver.Consumidor().AtribuiConsumidor("12345678909", "Fulano", "Rua A");
    driver.AbreCupom();
    driver.VendeItem("1", "Produto", "T01", 1, 2.50, 0, "UN", "%", "D", -1);
    driver.SubtotalizaCupom(0, "");
    driver.EfetuaPagamento("01", 2.50, "", false, 0);
    driver.FechaCupom("Obrigado", 0);
    driver.LeituraX();
    driver.ReducaoZ(TDateTime());
    Termina();
    EXPECT_EQ(test::HexDosBytes(peer.Received()), test::HexDosBytes(esperado));
}

TEST_F(SwedaSTXOperacoes, EachOperationSendsItsCommand) {
    roteiro.Ativacao();
    // The rate tables are read when the first sale needs them and then kept: T01 becomes T18,00%
    // from "1800" and, two sales later, S01 becomes S05,00% from "0500" with no second read.
    roteiro.Registro("D4", "1800").Registro("E4", "0500");
    roteiro.Ok("02|1,500|7|2,00|UN|T18,00%|Item|T");
    roteiro.Ok("02|9999,000|7|2,00|KG|F1|Item|T");
    // The last field turns from T to A once rounding is switched on. The 1% discount is not part
    // of the sale command; it follows as a command of its own.
    roteiro.Ok("02|1,000|7|3,00|UN|S05,00%|Servico|A").Ok("04|1,00%");
    // The sign of the subtotal's value picks the command: -1.5 sends 55 with 1,50, 0.25 sends 54
    // with 0,25, and zero sends neither. The subtotal itself, 64, follows in all three cases.
    roteiro.Ok("55|1,50").Ok("64");
    roteiro.Ok("64");
    roteiro.Ok("54|0,25").Ok("64");
    // A percentage goes with a "%" and no item number when the item is 0; an amount for item 3
    // goes without the sign and with the number last.
    roteiro.Ok("04|10,00%").Ok("03|2,00|3");
    roteiro.Ok("69").Ok("69|2|1");
    roteiro.Ok("05|4");
    // The note passed is 90 characters long and is cut to 84.
    roteiro.Ok("06|02|10,00|" + std::string(84, 'o'));
    roteiro.Ok("20");
    roteiro.Ok("11");
    roteiro.Ok("62|1").Ok("62|2");
    roteiro.Ok("35|S").Ok("35|N");
    roteiro.Ok("32|T18,00").Ok("36|2|Cartao").Ok("42|Sangria").Ok("37|+Troco");
    roteiro.Ok("50|01|10,00");
    // The operator's name is cut to 20 characters.
    roteiro.Ok("56|Operador com nome mu");
    // The two texts go in the reverse order of the arguments, each padded to the 56 columns read
    // at activation.
    roteiro.Ok("39|D|" + CampoTexto("abc", 56) + CampoTexto("PAF 1.0", 56));
    // Payee and city are blank-padded to 80 and 30 characters (6 + 74 and 4 + 26), while the
    // closing note goes unpadded.
    roteiro.Ok("14|341|10,50|Real                |Reais               |" + std::string("Fulano").append(74, ' ') + "|" +
               std::string("Lins").append(26, ' ') + "|05/03/2024|N|N|obs");
    roteiro.Ok("47");
    Ativa();
    driver.VendeItem(" 7 ", "Item", "T01", 1.5, 2, 0, "UN", "%", "D", -1);
    driver.VendeItem("7", "Item", "F1", 9999, 2, 0, "KG", "%", "D", -1);
    driver.SetArredondaItemMFD(true);
    driver.VendeItem("7", "Servico", "S01", 1, 3, 1, "UN", "%", "D", -1);
    driver.SubtotalizaCupom(-1.5, "");
    driver.SubtotalizaCupom(0, "");
    driver.SubtotalizaCupom(0.25, "");
    driver.DescontoAcrescimoItemAnterior(10, "D", "%", 0);
    driver.DescontoAcrescimoItemAnterior(2, "A", "$", 3);
    driver.CancelaDescontoAcrescimoItem(0, "D");
    driver.CancelaDescontoAcrescimoItem(2, "A");
    driver.CancelaItemVendido(4);
    driver.EfetuaPagamento("02", 10, std::string(90, 'o'), true, 3);
    driver.AbreNaoFiscal("1", "n", "e");
    driver.AbreGaveta();
    driver.CortaPapel(true);
    driver.CortaPapel(false);
    driver.MudaHorarioVerao(true);
    driver.MudaHorarioVerao(false);
    driver.ProgramaAliquota(18, 'T', "");
    std::string d = "Cartao";
    driver.ProgramaFormaPagamento(d, true, "");
    d = "Sangria";
    driver.ProgramaRelatorioGerencial(d, "");
    d = "Troco";
    driver.ProgramaComprovanteNaoFiscal(d, "+", "");
    driver.AbreCupomVinculado("123", "01", "", 10);
    driver.IdentificaOperador("Operador com nome muito comprido");
    driver.IdentificaPAF("PAF 1.0", "abc");
    driver.ImprimeCheque("341", 10.5, "Fulano", "Lins", EncodeDate(2024, 3, 5), "obs");
    driver.CancelaImpressaoCheque();
    Termina();
}

TEST_F(SwedaSTXOperacoes, BadInputIsRefusedBeforeAnythingIsSent) {
    roteiro.Ativacao();
    // Only these table reads reach the printer. No sale, report or voucher command is scripted, so
    // one that slipped past a check would fail the test.
    roteiro.Registro("D4", "1800").Registro("E4", "");
    roteiro.Registro("F1", "").Registro("F2", "");
    roteiro.Registro("C4", "");
    Ativa();
    // The limit is tight: 9999 itself is sold in the test of each operation's command, and one
    // thousandth more is refused here.
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver.VendeItem("1", "x", "T01", 9999.001, 1, 0, "UN", "%", "D", -1); }),
              "Quantidade deve ser inferior a 9999.");
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>([&] { driver.VendeItem("1", "x", "T09", 1, 1, 0, "UN", "%", "D", -1); }),
              "Aliquota não encontrada: T09");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.AbreRelatorioGerencial(5); }),
              "Relatório Gerencial: 5 não foi cadastrado.");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.RegistraItemNaoFiscal("9", 1, ""); }), "Indice não encontrado!");
    // An index that is not a number fails in the conversion, with a different exception from a
    // number missing from the table.
    EXPECT_THROW(driver.RegistraItemNaoFiscal("x", 1, ""), EConvertError);
    Termina();
}

TEST_F(SwedaSTXOperacoes, AnOlderProtocolHasNoRoundingFlagAndOneCut) {
    // With version D the sale ends at the description, with no T or A field, and the cut command
    // carries no parameter. Asking for rounding has no effect, as the getter still answers false
    // after the sale.
    roteiro.Ativacao('D');
    roteiro.Registro("D4", "1800").Registro("E4", "");
    roteiro.Ok("02|1,000|1|2,50|UN|T18,00%|Item");
    roteiro.Ok("62");
    Ativa();
    driver.SetArredondaItemMFD(true);
    driver.VendeItem("1", "Item", "T01", 1, 2.5, 0, "UN", "%", "D", -1);
    EXPECT_FALSE(driver.ArredondaItemMFD());
    driver.CortaPapel(true);
    Termina();
    // On this version the barcode tag yields nothing, not even its text.
    EXPECT_EQ(driver.TraduzirTagBloco("<code128>", "123"), "");
}

TEST_F(SwedaSTXOperacoes, TagsAndBarcodesFollowTheProtocolVersion) {
    roteiro.Ativacao('F');
    Ativa();
    Termina();
    EXPECT_EQ(driver.TraduzirTag("<e>"), "\x16\xAB");
    EXPECT_EQ(driver.TraduzirTag("</c>"), "\x16\xAF");
    EXPECT_EQ(driver.TraduzirTag("<i>"), "");
    // The text is trimmed, and the command is wrapped in the bytes 02 and 03, which let the report
    // printing pick it out of the surrounding text. The literal is split after \x02 because the
    // hex escape would otherwise swallow the digits of "10".
    EXPECT_EQ(driver.TraduzirTagBloco("<code128>", " 123 "), "\x02" "10|J|123|1|16|2|0|A|0\x03");
    dono.Barras.LarguraLinha = 9;
    dono.Barras.Altura = 2;
    dono.Barras.MostrarCodigo = true;
    // Width 9 and height 2 are not sent as given: the fields carry 3 and 5, where the defaults
    // gave 16 and 2. Showing the code turns the next field from 0 to 2. EAN-13 takes 12 digits, so
    // "789" is filled with zeros on the left; EAN-8 below keeps the first 7 of 9.
    EXPECT_EQ(driver.TraduzirTagBloco("<ean13>", "789"), "\x02" "10|C|000000000789|1|3|5|2|A|0\x03");
    EXPECT_EQ(driver.TraduzirTagBloco("<ean8>", "123456789"), "\x02" "10|D|1234567|1|3|5|2|A|0\x03");
    EXPECT_EQ(driver.TraduzirTagBloco("<outra>", "texto"), "texto");
}

TEST_F(SwedaSTXOperacoes, TheZIsKeptWithinFiveMinutesOfThePrintersClock) {
    roteiro.Ativacao();
    // The printer's clock is read again for each Z. The first request, 11:00:00, is an hour ahead
    // of 10:00:00 and is brought back to 10:05:00; the second, 09:58:20, is 100 seconds behind and
    // goes unchanged.
    roteiro.Registro("I8", "01/03/2024 10:00:00");
    roteiro.Imprime("16|01/03/2024|10:05:00");
    roteiro.Registro("I8", "01/03/2024 10:00:00");
    roteiro.Imprime("16|01/03/2024|09:58:20");
    Ativa();
    driver.ReducaoZ(EncodeDateTime(2024, 3, 1, 11, 0, 0));
    driver.ReducaoZ(EncodeDateTime(2024, 3, 1, 9, 58, 20));
    Termina();
}

TEST_F(SwedaSTXOperacoes, AZRefusedWith0058CancelsTheCouponAndTriesOnceMore) {
    roteiro.Ativacao();
    roteiro.Erro("16", "0058");
    // After the refusal the driver reads the document state and the L8 register; with "0000" there
    // it goes straight to 08, without the 07 and 52 steps. The second 0058 is not handled again
    // but reaches the caller. An empty date sends a bare 16 and needs no clock read.
    roteiro.Ok("34", StatusSTX('A', 'C', 0, 0x10)).Registro("L8", "0000").Ok("08");
    roteiro.Erro("16", "0058");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { driver.ReducaoZ(TDateTime()); }),
              "Erro retornado pela Impressora: SWEDA\r\n\r\nErro (0058) Comando ou operação inválida!");
    Termina();
}

TEST_F(SwedaSTXOperacoes, CancellingClosesOpenLinkedVouchersFirst) {
    roteiro.Ativacao();
    roteiro.Ok("34", StatusSTX('A', 'E'));  // a report is open: it is closed
    roteiro.Imprime("07|");
    // L8 "0001" leads to one round of closing: 07 is refused, 52 is sent, and 07 then succeeds.
    // Only after that does 08 cancel the coupon.
    roteiro.Registro("L8", "0001");
    roteiro.Erro("07|", "0058");
    roteiro.Ok("52");
    roteiro.Imprime("07|");
    roteiro.Ok("08");
    Ativa();
    driver.CancelaCupom(0);
    Termina();
}

TEST_F(SwedaSTXOperacoes, AReportGoesInPiecesCutAtLineFeedsWithBarcodesAsTheirOwnCommands) {
    std::string linhas;
    for (int i = 0; i < 60; ++i) linhas += CampoTexto(std::to_string(i), 49) + "\n";
    ASSERT_EQ(linhas.size(), 3000u);
    roteiro.Ativacao();
    // Names take 26 characters each and counters 4 digits each, paired by position, so the second
    // report has counter 2. Opening report 0 uses that second name, cut to 15 characters.
    roteiro.Registro("F1", CampoTexto("Relatorio 01", 26) + CampoTexto("Gerencial do dia", 26));
    roteiro.Registro("F2", "00010002");
    roteiro.Imprime("43|Gerencial do di", 'G');
    auto peca = [&](int de, int n) { return linhas.substr(size_t(de) * 50, size_t(n) * 50); };
    // Lines are 50 bytes with their line feed, so the 3000 bytes go as 23, 23 and 14 lines (1150,
    // 1150 and 700 bytes). The two full pieces are each followed by a wait for the printing to
    // end; the remainder before the barcode is not. The text after the barcode gains a final line
    // feed.
    roteiro.Imprime("25|" + peca(0, 23), 'G');
    roteiro.Imprime("25|" + peca(23, 23), 'G');
    roteiro.Ok("25|" + peca(46, 14));
    roteiro.Ok("10|J|123|1|16|2|0|A|0");
    roteiro.Ok("25|\nfim\n");
    Ativa();
    driver.AbreRelatorioGerencial(0);
    EXPECT_EQ(driver.RelatoriosGerenciais()[1].Contador, 2);
    driver.LinhaRelatorioGerencial(linhas + driver.TraduzirTagBloco("<code128>", "123") + "\nfim", 0);
    Termina();
}

TEST_F(SwedaSTXOperacoes, AWholeNonFiscalVoucherRunsThroughTheComponentAndIsCancelledOnError) {
    roteiro.Ativacao();
    roteiro.Ok("20");
    // Entries are 20 characters wide, a sign and a name. Both "1" and "02" are looked up by number
    // here, and the second voucher does not read the table again.
    roteiro.Registro("C4", "+SUPRIMENTO         -SANGRIA            ");
    roteiro.Ok("21|SUPRIMENTO|5,00").Ok("64").Ok("06|01|5,00|");
    roteiro.Imprime("07|troco");
    roteiro.Ok("20");
    roteiro.Erro("21|SANGRIA|5,00", "0041");
    // The refused item triggers the cancelling, and its exception still reaches the caller
    // afterwards.
    roteiro.Ok("34", StatusSTX('A', 'D')).Registro("L8", "0000").Ok("08");
    Ativa();
    driver.NaoFiscalCompleto("1", 5, "01", "troco", 0);
    EXPECT_THROW(driver.NaoFiscalCompleto("02", 5, "01", "", 0), EDAZaECFSemResposta);
    Termina();
    EXPECT_NE(std::find(dono.Chamadas.begin(), dono.Chamadas.end(), "CancelaNaoFiscal"), dono.Chamadas.end());
}

TEST_F(SwedaSTXOperacoes, TheOperatorGoesThroughTheBaseCommand) {
    roteiro.Ativacao();
    Ativa();
    Termina();
    // The script has already ended, so the busy check must stop the command before it reaches the
    // line.
    driver.SetAguardandoResposta(true);
    EXPECT_THROW(driver.IdentificaOperador("Ana"), EDAZaECFOcupado);
    driver.SetAguardandoResposta(false);
}

TEST_F(SwedaSTXOperacoes, SerialReadingsReturnTheTextBlocksAsLines) {
    roteiro.Ativacao();
    roteiro.Resposta("15|TXT|CPWIN", [](uint8_t s) {
        // Blocks of type ">" carry text and a one-digit code; the "+" block ends the reading. Line
        // ends are dropped, byte 97 becomes "-" and the escape sequence becomes blanks.
        return std::vector<std::string>{BlocoSTX(s, "15", '>', "0", "LEITURA X\r\n"),
                                        BlocoSTX(s, "15", '>', "0", "\x97\x97 total \x1B%\n"),
                                        BlocoSTX(s, "15", '+', "0000")};
    });
    roteiro.Resposta("45|01/03/2024|05/03/2024|TXT|CPWIN", [](uint8_t s) {
        return std::vector<std::string>{BlocoSTX(s, "45", '>', "0", "MFD"), BlocoSTX(s, "45", '+', "0000")};
    });
    roteiro.Resposta("17|1|3|S|TXT|CPWIN", [](uint8_t s) { return std::vector<std::string>{BlocoSTX(s, "17", '+', "0000")}; });
    roteiro.Resposta("18|01/03/2024|02/03/2024|C|TXT||CPWIN",
                     [](uint8_t s) { return std::vector<std::string>{BlocoSTX(s, "18", '+', "0000")}; });
    roteiro.Resposta("44|1|9||TXT|CPWIN", [](uint8_t s) { return std::vector<std::string>{BlocoSTX(s, "44", '+', "0000")}; });
    Ativa();
    std::vector<std::string> l;
    driver.LeituraXSerial(l);
    EXPECT_EQ(l, (std::vector<std::string>{"LEITURA X", "-- total       "}));
    driver.LeituraMFDSerial(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5), l, {docTodos});
    EXPECT_EQ(l, (std::vector<std::string>{"MFD"}));
    driver.LeituraMemoriaFiscalSerial(1, 3, l, true);
    driver.LeituraMemoriaFiscalSerial(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), l, false);
    driver.LeituraMFDSerial(1, 9, l, {docTodos});
    // The list still held "MFD" from an earlier reading, so being empty shows that a reading
    // clears what it is given, even when no text arrives.
    EXPECT_TRUE(l.empty());
    Termina();
}

TEST_F(SwedaSTXOperacoes, ACmc7ReadingWaitsForItsResultBlock) {
    roteiro.Ativacao();
    // The number is taken by hand because two replies share it: the "+" block only accepts the
    // command, and the "!" block brings the result after a pause. The driver must acknowledge
    // both. The result keeps the part from the first "<" to the ":", dropping the leading zeros
    // and the trailing "x".
    const uint8_t s = roteiro.Proximo();
    peer.Expect(QuadroSTX(s, "24|1|0|1000")).Send("\x06" + BlocoSTX(s, "24", '+', "0000")).Expect("\x06");
    peer.Pause(200).Send(BlocoSTX(s, "24", '!', "0110", "0000000<123<456>789:x")).Expect("\x06");
    Ativa();
    EXPECT_EQ(driver.LeituraCMC7(), "<123<456>789:");
    Termina();
}

}  // namespace
}  // namespace vantre
