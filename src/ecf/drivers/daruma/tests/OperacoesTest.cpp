// The Daruma driver's operations over a pseudo-terminal: activation and model detection, state,
// counters and totals, tables, coupon fields of each family, reports in chunks, linked vouchers,
// cash withdrawal, the Z reduction's recovery, the consumer at closing, cheques, the cutter and
// the settings; and the bad input refused before anything is sent.
#include <gtest/gtest.h>

#include <chrono>

#include "DarumaPty.h"
#include "base/DateTime.h"
#include "ecf/DAZaECFErros.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre::test {
namespace {

using std::string;
using Relogio = std::chrono::steady_clock;


// ---- activation and state ----

TEST_F(DarumaPty, AnUnknownModelCodeIsStillTheMFDFamily) {
    // The answer to register 82 settles the family even when its code matches no known model. The
    // model stays undefined and the name has to come from the printer.
    AtivacaoMFD("010099", "010300");
    Troca(Registro(81), RespostaRegistro(81, "MACH 9    "));  // the printer names itself once
    Ativa();
    EXPECT_TRUE(ecf.MFD());
    EXPECT_EQ(ecf.ModeloDaruma(), fsIndefinido);
    // The blanks that fill the printer's answer are trimmed. The second call finds the name
    // already kept, as register 81 is scripted once.
    EXPECT_EQ(ecf.SubModeloECF(), "MACH 9");
    EXPECT_EQ(ecf.SubModeloECF(), "MACH 9");
    EXPECT_EQ(ecf.NumVersao(), "010300");
    ecf.SetDecimaisPreco(3);  // the printer's decimals stand
    // The 2 comes from the decimals read at activation, so the 3 set by the caller has no effect
    // on this family.
    EXPECT_EQ(ecf.DecimaisPreco(), 2);
    EXPECT_FALSE(ecf.Arredonda());  // nothing sent
    Conclui();
}

TEST_F(DarumaPty, AnEmptyVersionDeactivatesAndSaysSo) {
    // Written out in place of AtivacaoMFD() because the version and decimals come back empty and
    // the closing GS 08h must not be sent: activation stops before it.
    Troca(Quadro(ESC(0xEF)), ":\r");
    Troca(Quadro(string{kGS, char(0xFF)}), ":00000000\r");
    Troca(Registro(82), RespostaRegistro(82, "010060"));
    Troca(Registro(83), RespostaRegistro(83, ""));
    Troca(Registro(139), RespostaRegistro(139, ""));
    peer.Start();
    EXPECT_EQ(MensagemDoErro<EDAZaECFNaoInicializado>([&] { ecf.Ativar(); }),
              "Erro inicializando a impressora Daruma");
    // The failure comes after several good exchanges, so the driver has to undo the activation it
    // had begun.
    EXPECT_FALSE(ecf.Ativo());
    Conclui();
}

// Does without the pseudo-terminal fixture, since the port name is replaced by an ordinary file
// path and the refusal needs no printer.
TEST(DarumaAtivacao, ADeviceThatIsNoSerialPortIsRefused) {
    TDonoECFTeste dono;
    TDAZaECFDaruma& ecf = dono.Cria<TDAZaECFDaruma>();
    dono.Dispositivo.SetPorta("/tmp/daruma.txt");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.Ativar(); }),
              "A impressora: Daruma requer\nPorta Serial:  (COM1, COM2, COM3, ...)");
}

// An older printer's reply to ESC C3h and what the driver must conclude from it. Nome becomes part
// of the test's name, so it may hold just letters, digits and underscores.
struct CasoAntigo {
    const char* Nome;
    string RespostaC3, Versao;
    TDAZaModelosDaruma Modelo;
    string SubModelo;
};
// Joins the scripted printer with gtest's parameters, so each case runs on a fresh driver and
// peer.
class DarumaDeteccao : public DarumaPty, public ::testing::WithParamInterface<CasoAntigo> {};

TEST_P(DarumaDeteccao, AnOlderPrinterIsToldByItsESCC3Reply) {
    const CasoAntigo& c = GetParam();
    // Register 82 is expected but gets no answer in this activation. The driver has to wait out
    // its timeout before it turns to ESC C3h, so these tests take longer than those of the MFD
    // family.
    AtivacaoAntiga(c.RespostaC3, ":\r", ":00000000\r");
    Ativa();
    EXPECT_EQ(ecf.NumVersao(), c.Versao);
    EXPECT_EQ(ecf.ModeloDaruma(), c.Modelo);
    EXPECT_EQ(ecf.SubModeloECF(), c.SubModelo);
    EXPECT_FALSE(ecf.MFD());
    EXPECT_FALSE(ecf.Termica());
    // Both cases land here: an older printer that isn't recognised is still handled with the
    // FS-345 family's commands.
    EXPECT_EQ(ecf.Familia(), famFS345);
    EXPECT_EQ(ecf.RetornaInfoECF("25"), "");  // no registers: nothing sent
    Conclui();
}

// The digits after the colon decide: "1004" gives version "345", whatever follows it, while the
// unknown "1001" is kept as the version itself, with no model and no name.
INSTANTIATE_TEST_SUITE_P(Versoes, DarumaDeteccao,
                         ::testing::Values(CasoAntigo{"FS345", ":10043xyz\r", "345", fs345, "FS-345"},
                                           CasoAntigo{"Outra", ":10015\r", "1001", fsIndefinido, ""}),
                         [](const ::testing::TestParamInfo<CasoAntigo>& i) { return string(i.param.Nome); });

TEST_F(DarumaPty, AnMFDVoucherOpenIsNaoFiscalWithoutAStatusCommand) {
    AtivacaoMFD();
    // The value "2" in register 56 already decides the state. Had the driver gone on to ask for
    // the status, the script would have had no answer for it.
    Troca(Registro(56), RespostaRegistro(56, "2"));
    Ativa();
    EXPECT_EQ(ecf.Estado(), estNaoFiscal);
    Conclui();
}

TEST_F(DarumaPty, AnUnreadableMFDStatusReadsAsBlockedAfterThreeTries) {
    AtivacaoMFD();
    // With "0" the register names no open document, so the state has to come from the status
    // command.
    Troca(Registro(56), RespostaRegistro(56, "0"));
    // The answer ":00" is too short to hold a status; a good one in these tests is ":000000". The
    // driver asks again up to the third try.
    for (int i = 0; i < 3; ++i) Troca(PollMFD(), ":00\r");
    Ativa();
    const auto t0 = Relogio::now();
    EXPECT_EQ(ecf.Estado(), estBloqueada);
    // This fixture has no manual clock, so the waiting is real: at least 600 ms for three tries.
    // The steady clock keeps changes of the system time out of the measurement.
    EXPECT_GE(Relogio::now() - t0, std::chrono::milliseconds(600));
    Conclui();
}

// ---- counters, totals, identity ----

TEST_F(DarumaPty, MFDCountersComeFromTheirRegisters) {
    AtivacaoMFD();
    // The printer's date 01/01/2000 is read as no movement date at all and must come out as zero.
    Troca(Registro(70), RespostaRegistro(70, "01012000"));
    // The register holds the counter before the day's first document: 457 + 1 gives "458", without
    // the leading zeros.
    Troca(Registro(27), RespostaRegistro(27, "000457"));
    // Gross sales are the difference of two totals in cents: 12345 - 2345 = 10000, that is 100.00.
    Troca(Registro(1), RespostaRegistro(1, "000000000000012345"));
    Troca(Registro(2), RespostaRegistro(2, "000000000000002345"));
    Ativa();
    EXPECT_TRUE(ecf.DataMovimento().IsZero());
    EXPECT_EQ(ecf.NumCOOInicial(), "458");
    EXPECT_DOUBLE_EQ(ecf.VendaBruta(), 100.00);
    Conclui();
}

TEST_F(DarumaPty, FS345CountersUsersAndClock) {
    AtivacaoAntiga(":10043\r", ":\r", ":00000000\r");
    // The older printers repeat the command's two bytes after the colon, so the data starts behind
    // this echo.
    const string eco = string(":") + kESC + char(0xEF);
    // The digit after "0001" decides whether the counter is taken as it stands: with "2" the 457
    // becomes "000456", with "1" it remains "000457". Unlike register 27's value, it keeps its
    // zeros.
    Troca(Quadro(ESC(0xEF)), eco + "0001" + "2" + "000457\r");
    Troca(Quadro(ESC(0xEF)), eco + "0001" + "1" + "000457\r");
    // The driver tries the user numbers upwards until an answer doesn't repeat the number asked.
    // "04" fails, so the current user is the last good one, "03".
    Troca(Quadro(ESC(0xFB, "01")), ":01USUARIO\r");
    Troca(Quadro(ESC(0xFB, "02")), ":02USUARIO\r");
    Troca(Quadro(ESC(0xFB, "03")), ":03USUARIO\r");
    Troca(Quadro(ESC(0xFB, "04")), ":??\r");
    Troca(Quadro(ESC(0xE6)), ":311223235930\r");
    // Summer time on an FS-345: ESC E4h, five "X", the flag and 34 "X".
    Troca(ESC(0xE4, "XXXXX1" + string(34, 'X')) + kCR, ":\r");
    Ativa();
    EXPECT_EQ(ecf.NumCupom(), "000456");
    EXPECT_EQ(ecf.NumCupom(), "000457");
    EXPECT_EQ(ecf.UsuarioAtual(), "03");
    EXPECT_EQ(ecf.UsuarioAtual(), "03");  // kept: nothing sent
    // The printer sends a two-digit year and the driver supplies the century. The expected date is
    // built from today's century so that the test doesn't depend on the year it runs in.
    const int seculo = DecodeDateTime(Now()).Year / 100 * 100;
    EXPECT_EQ(ecf.DataHora(), EncodeDateTime(seculo + 23, 12, 31, 23, 59, 30));
    EXPECT_TRUE(ecf.TotalPago() == 0);  // before any payment: nothing sent
    ecf.MudaHorarioVerao(true);
    Conclui();
    // ESC and its code, five "X", the flag and 34 "X": 2 + 5 + 1 + 34 = 42.
    EXPECT_EQ(ESC(0xE4, "XXXXX1" + string(34, 'X')).size(), 42u);
}

TEST_F(DarumaPty, AnFS315SendsNothingForWhatOnlyTheFS345Has) {
    // The script ends with the activation. A query sent for any of the values below would find no
    // answer, so each must return its neutral value, empty or zero, at once.
    AtivacaoAntiga(":10033\r", ":\r", ":00000000\r");
    Ativa();
    EXPECT_EQ(ecf.NumVersao(), "315");
    EXPECT_EQ(ecf.CNPJ(), "");
    EXPECT_EQ(ecf.TotalDescontos(), 0);
    EXPECT_EQ(ecf.UsuarioAtual(), "");
    Conclui();
}

// ---- tables ----

TEST_F(DarumaPty, MFDRatesTotalizersAndPaymentForms) {
    AtivacaoMFD();
    // Slots of five characters: the kind, then the rate in hundredths. "01800" is 18.00 of kind T
    // and "11200" is 12.00 of kind S. The blank second slot is skipped but still counts, which is
    // why the second rate has the index "03".
    Troca(Registro(125), RespostaRegistro(125, "01800" + string(5, ' ') + "11200"));
    // An unused slot: two FFh and 13 blanks, 15 characters like "DINHEIRO" with its padding.
    const string vazio = string{kFF, kFF} + string(13, ' ');
    string formas = "DINHEIRO       ";
    // Slots 2 to 20 are empty, so the table is 20 x 15 = 300 characters.
    for (int i = 2; i <= 20; ++i) formas += vazio;
    Troca(Registro(126), RespostaRegistro(126, formas));
    Troca(Registro(127), RespostaRegistro(127, formas));
    Troca(Quadro(FS('C', 0xCB, "02CARTAO         ")), OkMFD());
    // The table is read again once the new form is programmed, since the list held by the driver
    // no longer matches the printer.
    Troca(Registro(126), RespostaRegistro(126, formas));
    Troca(Registro(127), RespostaRegistro(127, formas));
    Ativa();
    ecf.CarregaAliquotas();
    TDAZaECFAliquotas& a = ecf.Aliquotas();
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a[0].Indice, "01");
    EXPECT_DOUBLE_EQ(a[0].Aliquota, 18.00);
    EXPECT_EQ(a[0].Tipo(), 'T');
    EXPECT_EQ(a[1].Indice, "03");
    EXPECT_DOUBLE_EQ(a[1].Aliquota, 12.00);
    EXPECT_EQ(a[1].Tipo(), 'S');
    // The search needs a variable because it writes the printer's index back into its argument.
    // "T3" asks for position 3 and finds it although that rate is of kind S.
    string t3 = "T3";
    ASSERT_TRUE(ecf.AchaICMSAliquota(t3));
    EXPECT_EQ(t3, "03");
    // The index is translated even when the result is false: "I2" isn't in the list of rates, yet
    // the caller receives "20", the form to send.
    string i2 = "I2";
    EXPECT_FALSE(ecf.AchaICMSAliquota(i2));
    EXPECT_EQ(i2, "20");
    // Refused before anything is sent.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.ProgramaAliquota(18, 'T', ""); }), "Aliquota (18,00) já existe.");
    string descricao = "CARTAO";
    ecf.ProgramaFormaPagamento(descricao, true, "1");  // slot 01 asked: the first free from 02
    Conclui();
}

TEST_F(DarumaPty, FS345TablesSkipTheFactoryNamesAndKnowLowerCaseISS) {
    AtivacaoAntiga(":10043\r", ":\r", ":00000000\r");
    // One letter and four digits for each rate. The capital A marks kind T, 18.00; the small b
    // marks kind S, 5.00. Its index is nevertheless "TB" with a capital.
    Troca(Quadro(ESC(0xE7)), ":XA1800b0500\r");
    // Empty slots: FFh in the description's second byte (linked vouchers: in the block's).
    const string vazio22 = " " + string{kFF, kFF} + string(19, ' ');
    // The three blocks have slots of 22, 21 and 18 characters, so each filler has its own length.
    // One character too many would shift all the slots after it.
    const string vazio21 = string{kFF, kFF} + string(19, ' ');
    const string vazio18 = "X" + string{kFF, kFF} + string(15, ' ');
    // The tables start after 21 characters, the colon and 20 more. Then come 16 x 22 = 352, 16 x
    // 21 = 336 and 16 x 18 = 288, which puts the first payment form at offset 709.
    string r = ":" + string(20, 'x');  // characters 2 to 21
    for (int i = 0; i < 16; ++i) r += vazio22;
    for (int i = 0; i < 16; ++i) r += vazio21;
    // Pads or cuts to 18 characters, the width of a payment slot.
    auto forma = [](const string& t) { return (t + string(18, ' ')).substr(0, 18); };
    // The first character is a flag and the name follows it; "V" allows a linked voucher, as
    // CARTAO shows below. "PAGAMENTO TIPO C" is a factory name, so two forms are left of the
    // three.
    r += forma("XDINHEIRO") + forma("VCARTAO") + forma("XPAGAMENTO TIPO C");
    for (int i = 3; i < 16; ++i) r += vazio18;
    Troca(Quadro(ESC(0xEE)), r + "\r");
    Ativa();
    ecf.CarregaAliquotas();
    ASSERT_EQ(ecf.Aliquotas().Count(), 2);
    EXPECT_EQ(ecf.Aliquotas()[1].Indice, "TB");
    EXPECT_EQ(ecf.Aliquotas()[1].Tipo(), 'S');
    // "TB" already has the printer's form and stays; "N1" loses its number and becomes "N "
    // because the field keeps two characters.
    string tb = "TB", n1 = "N1";
    ASSERT_TRUE(ecf.AchaICMSAliquota(tb));
    EXPECT_EQ(tb, "TB");
    ecf.AchaICMSAliquota(n1);
    EXPECT_EQ(n1, "N ");
    ecf.CarregaFormasPagamento();
    ASSERT_EQ(ecf.FormasPagamento().Count(), 2);
    EXPECT_EQ(ecf.FormasPagamento()[1].Indice, "B");
    EXPECT_TRUE(ecf.FormasPagamento()[1].PermiteVinculado);
    string d = "VALE";
    // The type is checked before any command goes out, so "X" needs no exchange in the script.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.ProgramaComprovanteNaoFiscal(d, "X", ""); }),
              "Os Tipos válidos para Daruma são:\r\nV  Comprovante Vinculado\r\n+  Entrada de Recursos\r\n-  Saida de "
              "Recursos");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.CarregaRelatoriosGerenciais(); }),
              "ECF FS345 não suporta RelatorioGerencial");
    Conclui();
}

// ---- coupon fields ----

TEST_F(DarumaPty, FS345ItemsByQuantityAndAZeroValueItemsDiscount) {
    AtivacaoAntiga(":10043\r", ":\r", ":00000000\r");
    // The code field of this family is 13 characters wide, against 18 on the FS-2000 below.
    const string codigo = "1" + string(12, ' ');
    const string desc = string("X") + kFF;
    // The price goes in thousandths, 1.00 as "000001000". The quantity has six characters: 2 is
    // "000002", and 1.5 in the next frame is "0001,5" with a decimal comma.
    Troca(Quadro(ESC(0xE1, "TA" + codigo + "000" + "00000" + "000001000" + "000002" + "UN" + desc)), ":\r");
    Troca(Quadro(ESC(0xE1, "TA" + codigo + "000" + "00000" + "000001000" + "0001,5" + "UN" + desc)), ":\r");
    // A quantity of 0.125 takes another command, ESC DFh, with wider fields: the price in ten
    // digits and the quantity in thousandths in eight, "00000125".
    Troca(Quadro(ESC(0xDF, "TA" + codigo + "00000" + "0000001000" + "00000125" + "UN" + desc)), ":\r");
    Troca(Quadro(ESC(0xE1, "TA" + codigo + "000" + "00000" + "000000000" + "000001" + "UN" + desc)), ":\r");
    Ativa();
    ecf.VendeItem("1", "X", "TA", 2, 1.00, 0, "UN", "%", "D", -1);
    ecf.VendeItem("1", "X", "TA", 1.5, 1.00, 0, "UN", "%", "D", -1);
    ecf.VendeItem("1", "X", "TA", 0.125, 1.00, 0, "UN", "%", "D", -1);
    ecf.VendeItem("1", "X", "TA", 1, 0, 0, "UN", "$", "D", -1);  // value 0, no discount: 0000
    // A discount on a value of zero is refused before sending, and so is the quantity of 100000
    // below. Neither has a frame in the script.
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>([&] { ecf.VendeItem("1", "X", "TA", 1, 0, 0.5, "UN", "$", "D", -1); }),
              "Desconto em item de valor zero");
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>([&] { ecf.VendeItem("1", "X", "TA", 100000, 1, 0, "UN", "%", "D", -1); }),
              "Quantidade deve ser inferior a 99999.");
    Conclui();
}

TEST_F(DarumaPty, FS2000DiscountAndRefusals) {
    AtivacaoAntiga(":10004\r", ":\r", ":00000000\r");
    // The discount of 10% goes in hundredths as "1000". The price of 1.00 and the quantity of 1
    // both become 1000 in thousandths, padded to ten and eight digits.
    Troca(Quadro(ESC(0xCA, "TA" + ("1" + string(17, ' ')) + "0" + "00000" + "1000" + "0000001000" + "00001000" + "UN" +
                               "X" + kFF)),
          ":\r");
    Ativa();
    ecf.VendeItem("1", "X", "TA", 1, 1.00, 10, "UN", "%", "D", -1);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.ProgramaAliquota(18, 'T', ""); }),
              "ProgramaAliquota ainda não implemenado na FS2000");
    Conclui();
}

TEST_F(DarumaPty, MFDItemsDiscountsPaymentAndCancelling) {
    AtivacaoMFD("010059", "010000");  // an FS-700L of firmware 10000: the older item command
    // Here the quantity is in thousandths, 1.5 as "0001500", and the price in cents, 2.99 as
    // "00000299". The twelve zeros stay zeros although the sale has a discount, which goes in a
    // command of its own.
    const string item = "01" "0001500" "00000299" + string(12, '0') + "18" + "1" + string(13, ' ') + "UN " + "X" + kFF;
    // The printer answers with the item's number, "007". The driver needs it for the next frame,
    // where the discount of 1.00 is applied to that item.
    Troca(Quadro(FS('F', 0xC9, item)), OkMFD("007 00000000449"));
    Troca(Quadro(FS('F', 0xCA, "007" "1" "00000000100")), OkMFD());
    // A payment of 5.00 goes as 500 cents in twelve digits. The balance in the answer keeps its
    // sign but loses its zeros, hence "-50" in the assertion.
    Troca(Quadro(FS('F', 0xD1, "01" "000000000500") + kFF), OkMFD("-000000000050"));
    // Cancelling: a coupon open, the last document not to touch is the current one.
    Troca(Registro(46), RespostaRegistro(46, "1"));
    Troca(Registro(50), RespostaRegistro(50, "000010"));
    Troca(Registro(26), RespostaRegistro(26, "000010"));
    Troca(Quadro(FS('F', 0xD3)), OkMFD("000010000005000000000000"));
    Troca(PollMFD(), ":000000\r");
    Troca(Registro(56), RespostaRegistro(56, "0"));
    Ativa();
    ecf.VendeItem("1", "X", "01", 1.5, 2.99, 1.00, "UN", "$", "D", -1);
    ecf.EfetuaPagamento("01", 5.00, "", false, 0);
    EXPECT_EQ(ecf.RespostasComando().Valor("Saldo"), "-50");
    ecf.CancelaCupom(0);
    Conclui();
}

// The consumer's identification at the closing is the printer's to refuse: the coupon closes
// without it, and the consumer does not count as sent.
TEST_F(DarumaPty, AConsumerRefusedAtTheClosingIsLeftOutOfIt) {
    AtivacaoMFD();
    // The answer starts with error 10 in place of 00. It is tolerated for this command, and the
    // driver goes on to close the coupon.
    Troca(Quadro(FS('F', 0xF0, string("12345678909") + kFF + "FULANO" + kFF + kFF)), ":1000000\r");
    Troca(PollMFD(), ":000000\r");
    // The leading "0" is the bitmap's index, the second argument of FechaCupom, with 0 for none.
    Troca(Quadro(FS('F', 0xD2, "0Obrigado") + kFF), OkMFD("000010000000000250"));
    Troca(PollMFD(), ":000000\r");
    Ativa();
    ecf.Consumidor().AtribuiConsumidor("12345678909", "FULANO", "");
    ecf.FechaCupom("Obrigado", 0);
    EXPECT_EQ(ecf.RespostasComando().Valor("COO"), "000010");
    EXPECT_FALSE(ecf.Consumidor().Enviado());
    // The index is checked before the consumer or the closing is sent, so 6 needs no exchange.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { ecf.FechaCupom("", 6); }),
              "Indice do bitmap deve ser um valor entre 1 e 5, ou 0 para nenhum.");
    Conclui();
}

TEST_F(DarumaPty, TheZReductionCancelsAnOpenCouponOnceThenGivesUp) {
    AtivacaoMFD();
    // Day, month, two-digit year and time: 31/12/2023 23:59:30 becomes "311223235930".
    const string z = Quadro(FS('F', 0xEA, "311223235930"));
    // Read in parts, the answer is error 10, extended error 078 and notice 00. The 078 means an
    // open coupon, which the driver can clear by cancelling it.
    Troca(z, ":1007800\r");
    Troca(PollMFD(), ":000000\r");
    // The same exchange as a direct CancelaCupom: is a coupon open, is it the last document,
    // cancel, then the status and the state.
    Troca(Registro(46), RespostaRegistro(46, "1"));
    Troca(Registro(50), RespostaRegistro(50, "000010"));
    Troca(Registro(26), RespostaRegistro(26, "000010"));
    Troca(Quadro(FS('F', 0xD3)), OkMFD("000010000005000000000000"));
    Troca(PollMFD(), ":000000\r");
    Troca(Registro(56), RespostaRegistro(56, "0"));
    // The second refusal is identical, yet no further cancelling is scripted. Without this limit a
    // printer that keeps answering 078 would hold the driver in a loop.
    Troca(z, ":1007800\r");
    Troca(PollMFD(), ":000000\r");
    Ativa();
    EXPECT_EQ(MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.ReducaoZ(EncodeDateTime(2023, 12, 31, 23, 59, 30)); }),
              kPrefixo + "Documento sendo emitido\r\nErro estendido (078 -> CF aberto)");
    Conclui();
}

// ---- reports, linked vouchers, cash ----

TEST_F(DarumaPty, ALongReportGoesInChunksThatEndAtALineFeed) {
    AtivacaoMFD();
    string texto;
    // 37 lines of 40 characters make 1480, and the 20 that follow bring the text to 1500, with no
    // line feed at its end.
    for (int i = 0; i < 37; ++i) texto += string(39, char('a' + i % 26)) + "\n";
    texto += string(20, 'z');  // 1,500 characters
    ASSERT_EQ(texto.size(), 1500u);
    // With "4" in register 56 the report is already open, so no opening command is sent. The
    // register is asked once for all the chunks.
    Troca(Registro(56), RespostaRegistro(56, "4"));
    // The driver ends the text with a line feed, giving 1501 characters: 600, 600 and 301. As 600
    // is 15 lines of 40, each cut falls right behind a line feed.
    const string quebrado = texto + "\n";
    for (size_t inicio : {size_t(0), size_t(600), size_t(1200)})
        Troca(Quadro(FS('F', 0xE7, quebrado.substr(inicio, inicio == 1200 ? 301 : 600)) + kFF), OkMFD());
    Ativa();
    ecf.LinhaRelatorioGerencial(texto, 0);
    Conclui();
}

TEST_F(DarumaPty, AReportWithoutLineFeedsIsBrokenIntoColumnsFirst) {
    AtivacaoMFD();
    // 20 rows of 48 columns without a single line feed, so there is no place to cut until the
    // driver has broken the text.
    const string texto(48 * 20, 'x');
    string linha(48, 'x');
    linha += "\n";
    string doze, oito;
    // With its line feed a row has 49 characters. Twelve rows are 588 and a thirteenth would make
    // 637, beyond the 600 of a chunk; the other eight go in the second frame.
    for (int i = 0; i < 12; ++i) doze += linha;
    for (int i = 0; i < 8; ++i) oito += linha;
    ASSERT_EQ(doze.size(), 588u);
    Troca(Registro(56), RespostaRegistro(56, "4"));
    Troca(Quadro(FS('F', 0xE7, doze) + kFF), OkMFD());
    Troca(Quadro(FS('F', 0xE7, oito) + kFF), OkMFD());
    Ativa();
    ecf.LinhaRelatorioGerencial(texto, 0);
    Conclui();
}

TEST_F(DarumaPty, LinkedVoucherLinesAfterActivationAskWhatIsOpen) {
    AtivacaoMFD();
    // Just after activation the driver doesn't know what is open, so it asks the printer; "3"
    // stands for a linked voucher and the line can follow.
    Troca(Registro(56), RespostaRegistro(56, "3"));
    Troca(Quadro(FS('F', 0xD5, "VIA CLIENTE\n") + kFF), OkMFD());
    // The letter "C" becomes the form number "03", the coupon "123" is padded to six digits and
    // 10.00 goes as cents in twelve.
    Troca(Quadro(FS('F', 0xD4, "03" "01" "000123" "000000001000") + kFF + kFF + kFF), OkMFD());
    Troca(PollMFD(), ":000000\r");
    // The withdrawal has eleven digits for the amount, one less than the voucher. The 2 passed as
    // the last argument appears after ESC B, ahead of the text.
    Troca(Quadro(FS('F', 0xE3, "00000001000" + string{kESC, 'B', '2'} + "TROCO") + kFF), OkMFD());
    Ativa();
    ecf.LinhaCupomVinculado("VIA CLIENTE");
    ecf.AbreCupomVinculado("123", "C", "", 10.00);
    ecf.Sangria(10.00, "TROCO", "", "", 2);
    Conclui();
}

// ---- cheque, cutter, coded text ----

TEST_F(DarumaPty, AChequeNoticesInOrderAndARefusedPositionCancels) {
    AtivacaoMFD();
    // Each field of the cheque travels in a frame of its own: bank, city, date with a four-digit
    // year, and the name without its outer blanks. ESC m E then cancels, so the amount of 12.34 is
    // not sent.
    Troca(Quadro(ESC(0xBE, "20")), ":\r");
    Troca(Quadro(string{kESC, 'b'} + "341"), ":\r");
    Troca(Quadro(string{kESC, 'c'} + "SAO PAULO" + kFF), ":\r");
    Troca(Quadro(string{kESC, 'd'} + "31122023"), ":\r");
    Troca(Quadro(string{kESC, 'f'} + "FULANO" + kFF), ":\r");
    Troca(Quadro(string{kESC, 'm', 'E'}), ":\r");
    Troca(PollMFD(), ":000000\r");
    Ativa();
    std::vector<TDAZaECFCHQEstado> avisos;
    ecf.OnChequeEstado = [&](TDAZaECFCHQEstado e, bool& continuar) {
        avisos.push_back(e);
        // Answers no to the request to position the cheque and yes to any other notice. The driver
        // must then stop, so the list of notices ends with chqPosicione.
        continuar = e != chqPosicione;
    };
    ecf.ImprimeCheque("341", 12.34, " FULANO ", "SAO PAULO", EncodeDate(2023, 12, 31), "");
    EXPECT_EQ(avisos, (std::vector<TDAZaECFCHQEstado>{chqIdle, chqPosicione}));
    Conclui();
}

TEST_F(DarumaPty, TheFS700HCutsWholeOrPartAndDecodesText) {
    AtivacaoMFD();
    // Register 113 is asked before each cut; its answer isn't kept between the two.
    Troca(Registro(113), RespostaRegistro(113, "1"));
    // The argument false sends the command with a 01h behind it, and true sends the command alone.
    Troca(Quadro(FS('N', 0xCA, "\x01")), OkMFD());
    Troca(Registro(113), RespostaRegistro(113, "1"));
    Troca(Quadro(FS('N', 0xCA)), OkMFD());
    // After the eight zeros of an answer without error the data is "0ab". Its first character,
    // "0", means the text wasn't decoded: the result is false and the caller gets "0" without the
    // rest.
    Troca(Quadro(FS('F', 0xF4, "V" "ABC") + kFF), ":000000000ab\r");
    Ativa();
    ecf.CortaPapel(false);
    ecf.CortaPapel(true);
    string resposta;
    EXPECT_FALSE(ecf.DecodificaTexto('V', "ABC", resposta));
    EXPECT_EQ(resposta, "0");
    Conclui();
}

}  // namespace
}  // namespace vantre::test
