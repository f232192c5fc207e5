// The Bematech driver's fiscal operations, frame by frame: items in their three forms, subtotal,
// closing text, non-fiscal receipt on the ESC protocol, report lines in chunks, needle impact,
// cheque, tags, and the refusals raised before anything is sent.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BematechTeste.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

using BematechOp = ImpressoraBematech;

// Here the frames are written out byte by byte, so that length and sum are checked against numbers
// worked out by hand and not by QuadroBema. The body has 57 bytes; with the prefix, four zeros and
// the two sum bytes that makes 64, or 0x40. A discount in "$" takes eight digits instead of four,
// so the length is 68, or 0x44, and the sum grows by 4 x 48 = 192, from 0x097C to 0x0A3C.
TEST_F(BematechOp, AnESCItemTakesTheShortFormWithTheComputedLengthAndSum) {
    const std::string corpo = std::string("\x09") + Campo("1", 13) + Campo("AGUA", 29) + "01" "0001" "00000250";
    AtivacaoESC();
    // The explicit size of 4 keeps the zero byte of the length, at which a plain literal would
    // end.
    peer.Expect(std::string("\x02\x40\x00\x1B", 4) + corpo + "0000" + "\x7C\x09").Send(RESC(""));
    peer.Expect(std::string("\x02\x44\x00\x1B", 4) + corpo + "00000000" + "\x3C\x0A").Send(RESC(""));
    Inicia();
    d.VendeItem("1", "AGUA", "01", 1, 2.50, 0, "", "%", "D", -1);
    d.VendeItem("1", "AGUA", "01", 1, 2.50, 0, "", "$", "D", -1);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The command byte follows the decimals needed: a price of 2.505 takes "8" with 00002505, while a
// quantity of 1.5 keeps 0x09 but widens the quantity from four digits to seven, 0001500.
TEST_F(BematechOp, AnESCItemWithThreeDecimalsOrAFractionalQuantity) {
    AtivacaoESC();
    peer.Expect(QESC("8" + Campo("1", 13) + Campo("AGUA", 29) + "01" "0001" "00002505" "0000")).Send(RESC(""));
    peer.Expect(QESC(std::string("\x09") + Campo("1", 13) + Campo("AGUA", 29) + "01" "0001500" "00000250" "0000"))
        .Send(RESC(""));
    // A surcharge takes the long form; a discount keeps the short one.
    peer.Expect(QESC("?01" "000002500" "0001000" "0000000000" "0000000050" "01" + std::string(20, '0') + "  1" +
                     std::string(1, '\0') + "AGUA" + std::string(1, '\0')))
        .Send(RESC(""));
    peer.Expect(QESC(std::string("\x09") + Campo("1", 13) + Campo("AGUA", 29) + "01" "0001" "00000250" "00000050"))
        .Send(RESC(""));
    Inicia();
    // One sale for each frame above, in the same order.
    d.VendeItem("1", "AGUA", "01", 1, 2.505, 0, "", "%", "D", -1);
    d.VendeItem("1", "AGUA", "01", 1.5, 2.50, 0, "", "%", "D", -1);
    // The surcharge fills the second of the long form's two ten-digit fields, 0.50 as 0000000050.
    // That form counts price and quantity in thousandths, so 2.50 is 000002500 and 1 is 0001000.
    d.VendeItem("1", "AGUA", "01", 1, 2.50, 0.50, "", "$", "A", -1);
    d.VendeItem("1", "AGUA", "01", 1, 2.50, 0.50, "", "$", "D", -1);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The short form has no field for the unit, so it goes ahead in a command of its own, ">3UN". The
// items sold with an empty unit in the tests above send no such command.
TEST_F(BematechOp, AnESCItemWithAUnitSendsItFirstFromVersion300) {
    AtivacaoESC("0300");
    peer.Expect(QESC(">3UN")).Send(RESC(""));
    peer.Expect(QESC(std::string("\x09") + Campo("7", 13) + Campo("SUCO", 29) + "02" "0002" "00000300" "0000"))
        .Send(RESC(""));
    Inicia();
    d.VendeItem("7", "SUCO", "02", 2, 3, 0, "UN", "%", "D", -1);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The same sale that fits the short form on the ESC protocol goes out here in the long one. The
// unit stands directly before the code, "UN1", and zero bytes end the code and the description.
TEST_F(BematechOp, OnTheFSProtocolEveryItemTakesTheLongForm) {
    AtivacaoFS();
    // Built with a count, because a "\0" literal would convert to an empty string.
    const std::string nul(1, '\0');
    peer.Expect(QFS("?01" "000002500" "0001000" "0000000000" "0000000000" "01" + std::string(20, '0') + "UN1" + nul +
                    "AGUA" + nul))
        .Send(RFS(""));
    Inicia();
    d.VendeItem("1", "AGUA", "01", 1, 2.50, 0, "UN", "%", "D", -1);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The printer answers the rounded form with ST1 0x04 and ST3 1. The driver then sells the same
// item in the long form and turns ArredondaItemMFD off, so later items do not try the refused form
// again.
TEST_F(BematechOp, TheRoundedItemFormFallsBackWhenThePrinterLacksIt) {
    AtivacaoFS(true);
    const std::string nul(1, '\0');
    peer.Expect(QFS(">I" + Campo("1", 14) + "01" "UN" "0001000" "00002500" "0000" + nul + "0000" + nul + "AGUA" + nul))
        .Send(RFS("", 0x04, 0x00, 1));
    // Only the prefix and the start of the command are given, enough to tell that the long form
    // follows; its full layout is checked in the test above.
    peer.Expect("\x1C?01").Send(RFS(""));
    Inicia();
    d.SetArredondaItemMFD(true);
    d.VendeItem("1", "AGUA", "01", 1, 2.50, 0, "UN", "%", "D", -1);
    EXPECT_FALSE(d.ArredondaItemMFD());
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(BematechOp, SubtotalAndClosing) {
    AtivacaoFS();
    // The sign chooses the letter, d for a discount and a otherwise, and the amount goes without
    // it in fourteen digits of cents: -1.5 becomes 00000000000150. Zero is sent as a surcharge of
    // zero.
    peer.Expect(QFS(" d00000000000150")).Send(RFS(""));
    peer.Expect(QFS(" a" + std::string(14, '0'))).Send(RFS(""));
    peer.Expect(QFS("H01" "00000000000250" "troco")).Send(RFS(""));
    // An empty closing text still sends a line feed after the quotation mark. Closing prints, so
    // each one is followed by a status request that awaits the end of printing.
    peer.Expect(QFS("\"\n")).Send(RFS("")).Expect(QFS("\x13")).Send(RFS(""));
    // Of the 600 characters only the first 492 are sent.
    peer.Expect(QFS("\"" + std::string(492, 'x'))).Send(RFS("")).Expect(QFS("\x13")).Send(RFS(""));
    Inicia();
    d.SubtotalizaCupom(-1.5, "");
    d.SubtotalizaCupom(0, "");
    d.EfetuaPagamento("01", 2.50, "troco", false, 0);
    d.FechaCupom("", 0);
    d.FechaCupom(std::string(600, 'x'), 0);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The consumer was set after the activation and no opening frame carried it, so its lines go
// before the closing text. The operator comes last, and "Obrigado" gets the line feed it lacks.
TEST_F(BematechOp, TheClosingTextNamesTheConsumerNotYetSentAndTheOperator) {
    AtivacaoESC();
    peer.Expect(QESC("\"CNPJ/CPF: 12345678909\nNome: Ana\nObrigado\nOperador: Bia\n")).Send(RESC(""));
    peer.Expect(QESC("\x13")).Send(RESC(""));
    Inicia();
    d.Consumidor().AtribuiConsumidor("12345678909", "Ana", "");
    d.SetOperador("Bia");
    d.FechaCupom("Obrigado", 0);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Opening, item, subtotal and payment write no command of their own here: the driver keeps the
// values and sends item, amount and payment name together when the receipt is closed. The table of
// payment names is scripted once for the two receipts, so it must be read once and kept.
TEST_F(BematechOp, OnTheESCProtocolTheNonFiscalReceiptGoesInOneCommandAtTheEnd) {
    AtivacaoESC();
    // A first byte, then names of sixteen characters, padded to the 1925 bytes of the register:
    // code 01 is the name right after the first byte.
    peer.Expect(QESC(Reg(32))).Send(RESC(" " + Campo("DINHEIRO", 16) + std::string(1925 - 17, ' ')));
    peer.Expect(QESC("\x19" "03" "00000000001000" + Campo("DINHEIRO", 16))).Send(RESC(""));
    peer.Expect(QESC("\x13")).Send(RESC(""));
    Inicia();
    // The two receipts differ in the subtotal's adjustment alone: 10.00 less 12.00 falls below
    // zero and counts as 0, while 10.00 with no adjustment is sent as 00000000001000.
    auto recibo = [&](double subtotal) {
        d.AbreNaoFiscal("", "", "");
        d.RegistraItemNaoFiscal("03", 10.00, "");
        d.SubtotalizaNaoFiscal(subtotal, "");
        d.EfetuaPagamentoNaoFiscal("01", 10.00, "", false);
        d.FechaNaoFiscal("", 0);
    };
    recibo(-12.00);  // nothing to send: its value is 0
    recibo(0);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Each line has ten bytes: "Linha ", three digits and a line feed. Sixty-two lines make the first
// chunk of 620 bytes and the remaining 38 make the second of 380; a 63rd line would not fit, and
// it is moved whole instead of being split. The printing of one chunk is awaited before the next
// is sent.
TEST_F(BematechOp, LinkedVoucherLinesGoInChunksEndingAtALineBreak) {
    AtivacaoFS(true);
    std::string texto, b1, b2;
    for (int i = 0; i < 100; ++i) {
        // Adding 1000 and dropping the first digit pads the number with zeros: 7 gives 1007 and
        // then "007".
        const std::string l = "Linha " + std::to_string(1000 + i).substr(1) + "\n";
        texto += l;
        (i < 62 ? b1 : b2) += l;
    }
    ASSERT_EQ(b1.size(), 620u);
    peer.Expect(QFS("C" + b1)).Send(RFS("")).Expect(QFS("\x13")).Send(RFS(""));
    peer.Expect(QFS("C" + b2)).Send(RFS("")).Expect(QFS("\x13")).Send(RFS(""));
    Inicia();
    d.LinhaCupomVinculado(texto);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Values out of range are moved to the nearest limit and not refused, so 0 is sent as 1 and 7 as
// 3. Version 0310 has the command; the table of refusals below shows 0309 without it.
TEST_F(BematechOp, NeedleImpactIsLimitedToOneToThree) {
    AtivacaoESC("0310");
    peer.Expect(QESC("|1")).Send(RESC(""));
    peer.Expect(QESC("|3")).Send(RESC(""));
    Inicia();
    d.ImpactoAgulhas(0);
    d.ImpactoAgulhas(7);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(BematechOp, AChequeSendsTheBanksLayoutPositions) {
    AtivacaoESC();
    TDAZaCHQModelo m;
    // Stored without leading zeros, but found below when the cheque asks for "001".
    m.Banco = "1";
    m.ColunaValor = 55;
    m.ColunaExtenso1 = 10;
    m.ColunaExtenso2 = 1;
    m.ColunaFavorecido = 6;
    m.ColunaLocal = 30;
    m.ColunaDia = 48;
    m.ColunaMes = 54;
    m.ColunaAno = 70;
    m.LinhaValor = 1;
    m.LinhaExtenso1 = 3;
    m.LinhaExtenso2 = 5;
    m.LinhaFavorecido = 7;
    m.LinhaLocal = 9;
    d.ModelosCheque().Adiciona(m);
    // One byte for each position and not digits: first the eight columns, then the five lines, in
    // the order set above.
    const std::string posicoes = {55, 10, 1, 6, 30, 48, 54, 70, 1, 3, 5, 7, 9};
    // The amount goes without its sign, as cents in fourteen digits. The payee is padded on the
    // right to 45 characters, while the city is trimmed and aligned to the right of 27: twenty
    // blanks and the seven letters of MARILIA.
    peer.Expect(QESC("9" "00000000012345" + Campo("JOAO", 45) + std::string(20, ' ') + "MARILIA" "05032024" + posicoes +
                     "obs"))
        .Send(RESC(""));
    Inicia();
    d.ImprimeCheque("001", -123.45, "JOAO", "  MARILIA ", EncodeDate(2024, 3, 5), "obs");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Comment lines and empty lines are skipped, the blank before 60 is dropped, and bank 001 is found
// as "1". A bank without a layout gives a null pointer, so callers have to test the result.
TEST(BematechCheques, TheLayoutsComeFromAFileOfOurOwn) {
    TempFolder tmp;
    std::ofstream(tmp.File("cheques.txt")) << "# banco;colunas;linhas\n"
                                              "001;55;10;1;6;30;48;54;70;1;3;5;7;9\n\n"
                                              "237; 60;12;2;8;32;50;56;72;2;4;6;8;10\n";
    TDAZaCHQModelos m;
    m.CarregaArquivo(tmp.File("cheques.txt"));
    ASSERT_EQ(m.Count(), 2);
    ASSERT_NE(m.AchaModeloBanco("1"), nullptr);
    EXPECT_EQ(m.AchaModeloBanco("237")->Posicoes(), (std::vector<int>{60, 12, 2, 8, 32, 50, 56, 72, 2, 4, 6, 8, 10}));
    EXPECT_EQ(m.AchaModeloBanco("341"), nullptr);
    // Three fields where fourteen are needed. The error names the file and the line, counted from
    // 1.
    std::ofstream(tmp.File("ruim.txt")) << "001;55;10\n";
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { m.CarregaArquivo(tmp.File("ruim.txt")); }),
              "Modelo de cheque inválido em " + tmp.File("ruim.txt") + ", linha 1");
    EXPECT_EQ(m.Count(), 2);  // left as it was
}

// No layout is added by hand: the driver looks for DAZaCHQModelos.txt in the folder given by
// SetPathDLL when the first cheque needs it. The file must therefore be in place before
// ImprimeCheque is called.
TEST_F(BematechOp, TheFirstChequeLoadsTheLayoutFileWhenTheTableIsEmpty) {
    TempFolder tmp;
    std::ofstream(tmp.File("DAZaCHQModelos.txt")) << "104;1;2;3;4;5;6;7;8;9;10;11;12;13\n";
    d.SetPathDLL(tmp.Path());
    AtivacaoESC();
    const std::string posicoes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // A one-letter city is preceded by 26 blanks, again 27 characters in all.
    peer.Expect(QESC("9" "00000000001000" + Campo("ANA", 45) + std::string(26, ' ') + "X" "01042024" + posicoes))
        .Send(RESC(""));
    Inicia();
    d.ImprimeCheque("104", 10, "ANA", "X", EncodeDate(2024, 4, 1), "");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// Translating a tag sends nothing, so no scripted printer is needed.
TEST(BematechTags, FormattingTagsAndBarcodeBlocks) {
    TDonoECFTeste dono;
    auto& d = dono.Cria<TDAZaECFBematech>();
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(d.TraduzirTag("<n>"), "\x1B" "E");
    EXPECT_EQ(d.TraduzirTag("</s>"), std::string("\x1B-\0", 3));
    EXPECT_EQ(d.TraduzirTag("<x>"), "");
    // Settings chosen to be out of range or to need two bytes: the width 9 is lowered to 4, the
    // height 0 becomes 50 (0x32), and the margin 260 goes out low byte first as 4 and 1, that is 4
    // + 1 x 256.
    dono.Barras.LarguraLinha = 9;
    dono.Barras.Altura = 0;
    dono.Barras.Margem = 260;
    dono.Barras.MostrarCodigo = true;
    // The number is trimmed and filled with zeros on the left to twelve digits, which the length
    // byte 0x0C before it states.
    EXPECT_EQ(d.TraduzirTagBloco("<ean13>", " 789 "),
              std::string("\x1Dw\x04\x1Dh\x32\x1Dk\x84\x04\x01\x1DH\x02\x1Dk" "C\x0C" "000000000789"));
    // A block tag that is not known leaves its text as it is, whereas a single unknown tag gives
    // an empty string.
    EXPECT_EQ(d.TraduzirTagBloco("<nada>", "texto"), "texto");
    // The ESC/ECF driver's form: Code 39 without the asterisks and the version rule.
    EXPECT_EQ(d.TraduzirTagBloco("<code39>", "AB", false).substr(16), "E\x02" "AB");
}

// ---- refusals before anything is sent ----

struct CasoRecusa {
    // It becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* nome;
    // Chooses the activation: an FS thermal printer, or an ESC one of version 0309.
    bool fs;
    std::string esperado;
    std::function<void(TDAZaECFBematech&)> faz;
};

class BematechRecusas : public ImpressoraBematech, public ::testing::WithParamInterface<CasoRecusa> {};

// Enviado starts counting after the activation, so the empty string shows that the refused call
// wrote nothing at all to the port.
TEST_P(BematechRecusas, NothingIsSent) {
    const CasoRecusa& c = GetParam();
    c.fs ? AtivacaoFS(true) : AtivacaoESC("0309");
    Inicia();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { c.faz(d); }), c.esperado);
    EXPECT_EQ(Enviado(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BematechRecusas,
    ::testing::Values(
        CasoRecusa{"quantidade", true, "Quantidade deve ser inferior a 9999.",
                   [](TDAZaECFBematech& d) { d.VendeItem("1", "A", "01", 10000, 1, 0, "", "%", "D", -1); }},
        CasoRecusa{"bilhete", true, "Tipo de Bilhete de passagem desconhecido!",
                   [](TDAZaECFBematech& d) {
                       // The 9 is cast because it is no known ticket type.
                       d.AbreBilhetePassagem("A", "B", "L", "Ag", TDateTime(), "1", "2", TDAZaECFTipoBilhete(9), "SP",
                                             "", "", "");
                   }},
        CasoRecusa{"naofiscal", false, "Essa versão de ECF apenas permite o registro de 1 Item não Fiscal",
                   [](TDAZaECFBematech& d) {
                       // The first item is accepted and held until the receipt is closed, so
                       // nothing has been written yet when the second one is refused.
                       d.RegistraItemNaoFiscal("01", 1, "");
                       d.RegistraItemNaoFiscal("02", 1, "");
                   }},
        CasoRecusa{"agulhasFS", true,
                   "Comando para aumentar o impacto das agulhas não disponível neste modelo de ECF.",
                   [](TDAZaECFBematech& d) { d.ImpactoAgulhas(2); }},
        CasoRecusa{"agulhasVersao", false,
                   "Comando para aumentar o impacto das agulhas não disponível neste modelo de ECF.",
                   [](TDAZaECFBematech& d) { d.ImpactoAgulhas(2); }},
        CasoRecusa{"cheque", false, "Modelo de cheque do Banco: 341 não encontrado",
                   [](TDAZaECFBematech& d) { d.ImprimeCheque("341", 1, "A", "B", TDateTime(), ""); }}),
    [](const auto& info) { return std::string(info.param.nome); });

// Unlike the refusals above, this one needs the printer: the table of reports is read from
// register 51 and 7 is not found in it. That request must be the only thing sent, with no attempt
// to open the report.
TEST_F(BematechOp, AManagementReportNotInTheTableIsRefused) {
    AtivacaoFS(true);
    peer.Expect(QFS(Reg(51))).Send(RFS(BCD("0003") + Campo("CONFERENCIA", 17) + std::string(570 - 19, ' ')));
    Inicia();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.AbreRelatorioGerencial(7); }),
              "Relatório Gerencial: 07 não foi cadastrado.");
    EXPECT_EQ(Enviado(), QFS(Reg(51)));
}

// With the coupon still in sale the driver first sells an item at 00000001, one cent, and only
// then sends the cancellation, 0x0E. The last command, 0x15, is answered with an error in ST2,
// which must not make the cancellation fail.
TEST_F(BematechOp, CancellingAnESCCouponInSaleSellsAPlaceholderFirst) {
    AtivacaoESC();
    peer.Expect(QESC(Reg(17))).Send(RESC("\x01"));
    peer.Expect(QESC(std::string("\x09") + Campo("00000", 13) + Campo("CUPOM SERA CANCELADO", 29) + "NN" "0001"
                     "00000001" "0000"))
        .Send(RESC(""));
    peer.Expect(QESC("\x0E")).Send(RESC("")).Expect(QESC("\x13")).Send(RESC(""));
    peer.Expect(QESC("\x15")).Send(RESC("", 0x00, 0x01)).Expect(QESC("\x13")).Send(RESC(""));  // ignored
    Inicia();
    EXPECT_NO_THROW(d.CancelaCupom(0));
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

// ---- the other commands, one frame each on an FS thermal printer ----

struct CasoComando {
    const char* nome;
    // May hold checks of its own on the value returned or on the driver's state after the call.
    std::function<void(TDAZaECFBematech&)> faz;
    std::string comando;   // without the prefix
    std::string dados;     // the reply's data
    bool impressao;        // the end of printing is awaited (status poll)
};

class BematechComandos : public ImpressoraBematech, public ::testing::WithParamInterface<CasoComando> {};

// Only the start of what was sent is compared, because some cases go on to other requests after
// the command under test. Where printing is awaited, the status request is scripted straight after
// the command.
TEST_P(BematechComandos, TheCommandFrame) {
    const CasoComando& c = GetParam();
    AtivacaoFS(true);
    peer.Expect(QFS(c.comando)).Send(RFS(c.dados));
    if (c.impressao) peer.Expect(QFS("\x13")).Send(RFS(""));
    Inicia();
    c.faz(d);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_EQ(Enviado().substr(0, QFS(c.comando).size()), QFS(c.comando));
}

// Built with a count for the same reason as nul above: a "\0" literal would convert to an empty
// string.
const std::string kNul(1, '\0');

// Literals are split after an escape when a hexadecimal digit follows: "\x16d" would be read as
// one escape and not as 0x16 and the letter d. Amounts are in cents without a sign, -2 as
// d00000000000200. Of the item adjustments, 1.5 in "$" takes eight digits, 00000150, and 10 in "%"
// takes four, 1000. The item codes SA and SU are sent as numbers 29 and 30.
INSTANTIATE_TEST_SUITE_P(
    Tabela, BematechComandos,
    ::testing::Values(
        CasoComando{"AbreCupomComConsumidor",
                    [](TDAZaECFBematech& d) {
                        // Set before the opening, the consumer travels in the opening frame in
                        // fields of 29, 30 and 80 characters and is marked as sent, which keeps it
                        // out of the closing text.
                        d.Consumidor().AtribuiConsumidor("12345678909", "Ana", "Rua B");
                        d.AbreCupom();
                        EXPECT_TRUE(d.Consumidor().Enviado());
                    },
                    kNul + Campo("12345678909", 29) + Campo("Ana", 30) + Campo("Rua B", 80), "", true},
        CasoComando{"Bilhete",
                    [](TDAZaECFBematech& d) {
                        // The moment is sent in two fields, 050324 and 083000, and tbFerInterest
                        // goes out as 4. The passenger's three fields have the same widths as the
                        // consumer's.
                        d.AbreBilhetePassagem("SP", "RJ", "L1", "AG", EncodeDateTime(2024, 3, 5, 8, 30, 0), "12", "3",
                                              tbFerInterest, "RJ", "RG1", "Ana", "Rua B");
                    },
                    "%011" + Campo("SP", 40) + Campo("RJ", 40) + Campo("L1", 40) + std::string(80, ' ') +
                        Campo("AG", 40) + "050324" "083000" "12" "3  " "4" "RJ" + Campo("RG1", 29) + Campo("Ana", 30) +
                        Campo("Rua B", 80),
                    "", true},
        CasoComando{"CancelaItem", [](TDAZaECFBematech& d) { d.CancelaItemVendido(3); }, "\x1F" "0003", "", false},
        CasoComando{"SangriaComoItem", [](TDAZaECFBematech& d) { d.RegistraItemNaoFiscal("SA", 12.5, ""); },
                    "N29" "00000000001250", "", false},
        CasoComando{"SuprimentoComoItem", [](TDAZaECFBematech& d) { d.RegistraItemNaoFiscal("SU", 1, ""); },
                    "N30" "00000000000100", "", false},
        CasoComando{"SubtotalNaoFiscal", [](TDAZaECFBematech& d) { d.SubtotalizaNaoFiscal(-2, ""); },
                    "Od00000000000200", "", false},
        CasoComando{"AbreNaoFiscal", [](TDAZaECFBematech& d) { d.AbreNaoFiscal(" 123 ", "", "x"); },
                    "M" + Campo("123", 29) + "x", "", true},
        CasoComando{"CancelaNaoFiscal", [](TDAZaECFBematech& d) { d.CancelaNaoFiscal(); }, "Q", "", false},
        CasoComando{"DescontoItemAnterior",
                    [](TDAZaECFBematech& d) { d.DescontoAcrescimoItemAnterior(1.5, "D", "$", 2); },
                    "]D002" "00000150", "", false},
        CasoComando{"AcrescimoItemPercentual",
                    [](TDAZaECFBematech& d) { d.DescontoAcrescimoItemAnterior(10, "A", "%", 7); }, "]A007" "1000", "",
                    false},
        CasoComando{"CancelaAcrescimoItem", [](TDAZaECFBematech& d) { d.CancelaDescontoAcrescimoItem(4, "A"); },
                    "rA004", "", false},
        CasoComando{"RelatorioGerencialSemIndice", [](TDAZaECFBematech& d) { d.AbreRelatorioGerencial(0); }, "\x14",
                    "", true},
        CasoComando{"FechaRelatorio", [](TDAZaECFBematech& d) { d.FechaRelatorio(); }, "\x15", "", true},
        CasoComando{"LeituraMFPorReducoes", [](TDAZaECFBematech& d) { d.LeituraMemoriaFiscal(3, 9, true); },
                    "\x08" "000003" "000009" "i", "", true},
        CasoComando{"LeituraMFPorDatas",
                    [](TDAZaECFBematech& d) { d.LeituraMemoriaFiscal(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 4), false); },
                    "\x08" "010324" "040324" "I", "", true},
        CasoComando{"ReducaoZComHora", [](TDAZaECFBematech& d) { d.ReducaoZ(EncodeDateTime(2024, 3, 5, 23, 0, 5)); },
                    "\x05" "050324230005", "", true},
        CasoComando{"Gaveta", [](TDAZaECFBematech& d) { d.AbreGaveta(); }, "\x16" "d", "", false},
        CasoComando{"GavetaAberta", [](TDAZaECFBematech& d) { EXPECT_TRUE(d.GavetaAberta()); }, "\x17", "\x01", false},
        CasoComando{"ChequePronto", [](TDAZaECFBematech& d) { EXPECT_FALSE(d.ChequePronto()); }, ">0", "\x20", false},
        CasoComando{"Arredondamento", [](TDAZaECFBematech& d) { d.MudaArredondamento(false); }, "'" + kNul, "", false},
        CasoComando{"CancelaCheque", [](TDAZaECFBematech& d) { d.CancelaImpressaoCheque(); }, ">1", "", false},
        CasoComando{"PAF",
                    [](TDAZaECFBematech& d) {
                        // The arguments change places: the second one, "abc", comes first in the
                        // frame and in PAF(), each padded to 42 characters.
                        d.IdentificaPAF("Vantre 1.0", "abc");
                        EXPECT_EQ(d.PAF(), Campo("abc", 42) + Campo("Vantre 1.0", 42));
                    },
                    ">@" + Campo("abc", 42) + Campo("Vantre 1.0", 42), "", false},
        CasoComando{"ProgramaAliquotaISS", [](TDAZaECFBematech& d) {
                        // The rate 5 goes as 0500, and the lower-case 's' is accepted and adds the
                        // 1. The driver then reads its table again, which gets no answer; just the
                        // driver's own error is caught, so another exception would still fail the
                        // test.
                        try {
                            d.ProgramaAliquota(5, 's', "");
                        } catch (const EDAZaECFErro&) {  // the table's reload is not scripted
                        }
                    },
                    "\x07" "0500" "1", "", false},
        CasoComando{"NumCupom", [](TDAZaECFBematech& d) { EXPECT_EQ(d.NumCupom(), "000123"); }, "\x1E",
                    BCD("000123"), false},
        CasoComando{"Subtotal", [](TDAZaECFBematech& d) {
                        // The case is about the first request alone, the one for register 65; a
                        // driver error raised later in the call is ignored.
                        try {
                            d.Subtotal();
                        } catch (const EDAZaECFErro&) {
                        }
                    },
                    Reg(65), "\x00", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// The sale takes three steps: the item itself, a request to register 12 for the number it
// received, and the CEST tied to that number. The reply 0004 becomes "004", and the CEST goes
// without its points, 17.099.00 as 1709900.
TEST_F(BematechOp, AnItemWithTaxDataSendsItsFieldsThenTheCEST) {
    AtivacaoFS(true);
    TDAZaECFItemEx i;
    i.Codigo = "789";
    i.EAN13 = "7891234567895";
    i.Descricao = "CAFE";
    i.AliquotaICMS = "01";
    i.Unidade = "KG";
    i.Qtd = 1.5;
    // The numbers of decimals set the scale: 1.5 with three gives 0001500, and 10 with two gives
    // 00001000.
    i.CasasDecimaisQtde = 3;
    i.ValorUnitario = 10;
    i.CasasDecimaisValor = 2;
    i.ArredondaTrunca = 'A';
    i.TipoDescontoAcrescimo = "$";
    i.DescontoAcrescimo = "D";
    i.NCM = "09012100";
    i.CFOP = "5102";
    i.CST_ICMS = "00";
    i.CodigoIBGE = "3529005";
    i.CEST = "17.099.00";
    // The frame has fixed positions, so a field left unset above is still sent, filled with zeros
    // or blanks; leaving one out would shift all that follow.
    const std::string esperado =
        "\x0A" + Campo("789", 14) + "7891234567895" + Campo("CAFE", 120) + "01" "KG" "0001500" "00001000" "A" "$" +
        "00000000" "09012100" "5102" "00" "0" "   " "00000000" "00000000" + std::string(80, ' ') + "D" "3529005" "0" +
        "0000" "0" "0000" "0000" + std::string(15, '0') + "0000" + std::string(30, '0') + "00" "0000" +
        std::string(15, '0') + "00000000" "  " + std::string(15, '0') + "0000" + std::string(45, '0') + "  " +
        std::string(15, '0') + "0000" + std::string(45, '0');
    peer.Expect(QFS(esperado)).Send(RFS(""));
    peer.Expect(QFS(Reg(12))).Send(RFS(BCD("0004")));
    peer.Expect(QFS(">_C" "004" "1709900")).Send(RFS(""));
    Inicia();
    d.VendeItemEx(i);
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

// The printer refuses the form with amount and coupon number, and the driver tries again with the
// payment name alone. The status request after the refusal is part of the sequence. The coupon
// number "45" is filled to six digits.
TEST_F(BematechOp, ALinkedVoucherTriesTheLongFormThenTheShortOne) {
    AtivacaoFS(true);
    std::string r49(620, ' ');
    // Names are sixteen characters wide and start at the first byte here, so code 02 is at offset
    // (2 - 1) x 16 = 16.
    r49.replace(16, 16, Campo("CARTAO", 16));
    peer.Expect(QFS(Reg(49))).Send(RFS(r49));
    peer.Expect(QFS("B" + Campo("CARTAO", 16) + "00000000001000" "000045"))
        .Send(RFS("", 0x00, 0x01, 28))
        .Expect(QFS("\x13"))
        .Send(RFS(""));
    peer.Expect(QFS("B" + Campo("CARTAO", 16))).Send(RFS("")).Expect(QFS("\x13")).Send(RFS(""));
    Inicia();
    d.AbreCupomVinculado("45", "02", "", 10);
    // Code 09 has no name in the table already read, so the call is refused and no further request
    // is scripted for it.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { d.AbreCupomVinculado("45", "09", "", 10); }),
              "Forma de Pagamento: 09 não foi cadastrada.");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

// The driver asks registers 17 and 65 for the printer's state and then sends the cut as text
// inside a report line. The refusal, ST1 0x04 with ST3 1 as for the rounded item form, leads to
// three line feeds by the same command, and the call must end without an error.
TEST_F(ImpressoraBematech, ThePartialCutOfAReportFallsBackToLineFeedsWhenThePrinterLacksIt) {
    AtivacaoFS(true);
    peer.Expect(QFS(Reg(17))).Send(RFS(std::string(1, '\0')));
    peer.Expect(QFS(Reg(65))).Send(RFS("\x02"));
    peer.Expect(QFS("\x14\x1Bm\n")).Send(RFS("", 0x04, 0x00, 1));
    peer.Expect(QFS("\x14\n\n\n")).Send(RFS(""));
    Inicia();
    EXPECT_NO_THROW(d.CortaPapel(true));
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

}  // namespace
}  // namespace vantre::test
