// The DataRegis coupon on the simulated printer: the item commands, the subtotal that travels
// with the first payment, cancellations, the six-line message, non-fiscal receipts, reports,
// readings, summer time and the operator; bad input refused before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataRegisSimulado.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "ecf/emulacao/DAZaECFVirtualCupom.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::Largura;

// An item command of firmware 05/06: letter, item record (description field, tax index,
// quantity, price, percent), the marker of a price in thousandths, the unit's index ("01" UN).
std::string ComandoItem(char letra, const std::string& descricao, const std::string& qtd, const std::string& preco,
                        const std::string& percentual, bool milesimos = false) {
    // The record after the letter has fixed widths: 36 for the description field, 2 for the tax
    // index, 6 for the quantity in thousandths, 9 for the price, 4 for the percent in hundredths,
    // 2 for the unit. Quantity 1 at 1.50 gives "001000" and "000000150", so the command is 60
    // characters, or 61 with the "A". The caller formats the numbers, so an expected value never
    // comes from the driver's own conversion.
    return std::string(1, letra) + Largura(descricao, 36) + "00" + qtd + preco + percentual + (milesimos ? "A" : "") +
           "01";
}

// One sale and what it must produce. The inputs go to VendeItem as they stand; `tipo` says whether
// `valorDesconto` is a percent ("%") or an amount ("$"), and `descontoAcrescimo` whether it is a
// discount ("D") or a surcharge ("A").
struct CasoItem {
    const char* nome;
    std::string codigo;
    double qtd, preco, valorDesconto;
    std::string tipo, descontoAcrescimo;
    std::string comando;
    // The driver's total after the sale, cut to cents and not rounded: 999.999 x 1.50 = 1499.9985
    // is kept as 1499.99. The item's own discount does not lower it: 10.00 with 1.00 off still
    // adds 10.
    double totalAcumulado;
};

class DataRegisItem : public ::testing::TestWithParam<CasoItem> {};

// The item is sold without a call to AbreCupom. The driver's item count and the printer's are
// compared separately, so a sale counted on one side only shows up.
TEST_P(DataRegisItem, TheItemCommandAndTheRunningTotal) {
    const CasoItem& c = GetParam();
    test::DataRegisSimulado s;
    s.driver.VendeItem(c.codigo, "CAFE", "00", c.qtd, c.preco, c.valorDesconto, "UN", c.tipo, c.descontoAcrescimo, -1);
    // Recebeu puts a length byte between the letter and the data, so a command with a field too
    // long or too short does not match even when its text begins the same.
    EXPECT_TRUE(s.Recebeu(c.comando)) << s.peer.TranscricaoTexto();
    EXPECT_EQ(s.driver.NumUltItem(), 1);
    EXPECT_DOUBLE_EQ(s.driver.TotalAcumulado(), c.totalAcumulado);
    EXPECT_EQ(s.peer.Itens(), 1);
    EXPECT_EQ(s.peer.Falha(), "");
}

// The letter depends on two choices: 'A' and 'a' for "D", 'v' and 'w' for "A", the second of each
// pair when the price needs three decimals. Then 1.505 goes as 1505 thousandths with the marker,
// where 1.50 goes as 150 cents. A discount of 1 in "$" on an item of 10 becomes 10 %, sent as
// "1000"; 5 % is sent as "0500". Code "12" is filled with zeros to six digits, while thirteen
// digits go whole. Quantity 999.999 fills its six digits.
INSTANTIATE_TEST_SUITE_P(
    Casos, DataRegisItem,
    ::testing::Values(
        CasoItem{"PrecoDuasCasas", "12", 1, 1.5, 0, "%", "D",
                 ComandoItem('A', "000012 001 CAFE", "001000", "000000150", "0000"), 1.5},
        CasoItem{"PrecoTresCasas", "12", 1, 1.505, 0, "%", "D",
                 ComandoItem('a', "000012 001 CAFE", "001000", "000001505", "0000", true), 1.50},
        CasoItem{"Acrescimo", "12", 1, 1.5, 0, "%", "A",
                 ComandoItem('v', "000012 001 CAFE", "001000", "000000150", "0000"), 1.5},
        CasoItem{"AcrescimoTresCasas", "12", 1, 1.505, 0, "%", "A",
                 ComandoItem('w', "000012 001 CAFE", "001000", "000001505", "0000", true), 1.50},
        CasoItem{"DescontoEmValor", "7891234567890", 1, 10, 1, "$", "D",
                 ComandoItem('A', "7891234567890 001 CAFE", "001000", "000001000", "1000"), 10},
        CasoItem{"DescontoPercentual", "12", 2, 10, 5, "%", "D",
                 ComandoItem('A', "000012 001 CAFE", "002000", "000001000", "0500"), 20},
        CasoItem{"QuantidadeMaxima", "12", 999.999, 1.5, 0, "%", "D",
                 ComandoItem('A', "000012 001 CAFE", "999999", "000000150", "0000"), 1499.99}),
    [](const ::testing::TestParamInfo<CasoItem>& i) { return std::string(i.param.nome); });

TEST(DataRegisCupom, ALongDescriptionTakesSeventySixColumnsWhenAllowed) {
    test::DataRegisSimulado s;
    // These 40 characters and the 11 of "000012 001 " before them make 51: too many for the
    // 36-column field, but within the 76 of the large one.
    const std::string longa = "CAFE EXPRESSO DUPLO COM LEITE VAPORIZADO";
    s.driver.VendeItem("12", longa, "00", 1, 1.5, 0, "UN", "%", "D", -1);
    // The adjacent literals are joined by the compiler into one string; they are kept apart to
    // show the fields: tax index, quantity, price, percent and unit.
    EXPECT_TRUE(s.Recebeu("A" + Largura("000012 001 " + longa, 36) + "00" "001000" "000000150" "0000" "01"));
    // The setting only permits the wide field. The width is still chosen for each item, as the
    // short description sold last shows.
    s.driver.SetDescricaoGrande(true);
    s.driver.VendeItem("12", longa, "00", 1, 1.5, 0, "UN", "%", "D", -1);
    EXPECT_TRUE(s.Recebeu("A" + Largura("000012 002 " + longa, 76) + "00" "001000" "000000150" "0000" "01"));
    s.driver.VendeItem("12", "CAFE", "00", 1, 1.5, 0, "UN", "%", "D", -1);  // short: 36 still
    EXPECT_TRUE(s.Recebeu("A" + Largura("000012 003 CAFE", 36) + "00" "001000" "000000150" "0000" "01"));
    EXPECT_EQ(s.peer.Itens(), 3);
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisCupom, BadInputIsRefusedBeforeAnythingIsSent) {
    test::DataRegisSimulado s;
    // Taken after the constructor has activated the driver, so the frames of the activation are
    // not counted against the calls below.
    const size_t antes = s.QuadrosRecebidos();
    using test::MensagemDoErro;
    // 999.9991 is just above 999.999, the largest quantity that the six digits in thousandths can
    // hold.
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { s.driver.VendeItem("1", "X", "00", 999.9991, 1, 0, "UN", "%", "D", -1); }),
              "Quantidade deve ser inferior a 9999.");
    // A value discount on an item worth nothing has no percent.
    EXPECT_NE(MensagemDoErro<EDAZaECFCMDInvalido>([&] { s.driver.VendeItem("1", "X", "00", 1, 0, 1, "UN", "$", "D", -1); }),
              "sem erro");
    // A percent that does not fit its four digits (150 % would go as 15 %).
    EXPECT_NE(MensagemDoErro<EDAZaECFCMDInvalido>([&] { s.driver.VendeItem("1", "X", "00", 1, 10, 15, "UN", "$", "D", -1); }),
              "sem erro");
    // With no item sold both zero and a number past the last item are out of range. The number is
    // written with three digits in the message.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { s.driver.CancelaItemVendido(0); }), "Item (000) não encontrado");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { s.driver.CancelaItemVendido(3); }), "Item (003) não encontrado");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { s.driver.RegistraItemNaoFiscal("89", 1, ""); }),
              "CodCnf fora da faixa permitida de 90 a 99");
    // A code that is not a number gets the same refusal as one outside the range, not a conversion
    // error.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { s.driver.RegistraItemNaoFiscal("A0", 1, ""); }),
              "CodCnf fora da faixa permitida de 90 a 99");
    // A negative code and one of eleven digits are both refused: the command has room for ten
    // digits, and the eleven nines do not fit a 32-bit integer either.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { s.driver.SetOperador(-1); }), "Valor Inválido para o Operador");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { s.driver.IdentificaOperador("99999999999"); }),
              "Valor Inválido para o Operador");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { s.driver.CancelaNaoFiscal(); }),
              "Impressora Dataregis não possui esse recurso");
    // The list is declared inside the lambda because the call takes it by reference. The refusal
    // comes before any reading, so its content does not matter.
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] {
                  std::vector<std::string> linhas;
                  s.driver.LeituraMemoriaFiscalSerial(1, 2, linhas, false);
              }),
              "Impressora fiscal não possui este recurso");
    // One comparison covers all the refusals above, as each must leave the line silent. The
    // transcript is printed on failure to show which command got out.
    EXPECT_EQ(s.QuadrosRecebidos(), antes) << s.peer.TranscricaoTexto();
    // The refused sales must not advance the count either, or the next item would carry a wrong
    // number.
    EXPECT_EQ(s.driver.NumUltItem(), 0);
}

TEST(DataRegisCupom, TheSubtotalsDiscountTravelsWithTheFirstPayment) {
    test::DataRegisSimulado s;
    s.driver.AbreCupom();
    // The three items are 2 x 5 + 12.50 + 1 = 23.50, the total that the discount and the two
    // payments below must add up to.
    s.driver.VendeItem("1", "PAO", "00", 2, 5, 0, "UN", "%", "D", -1);
    s.driver.VendeItem("2", "LEITE", "00", 1, 12.5, 0, "UN", "%", "D", -1);
    s.driver.VendeItem("3", "OVOS", "00", 1, 1, 0, "UN", "%", "D", -1);
    EXPECT_TRUE(s.Recebeu(ComandoItem('A', "000003 003 OVOS", "001000", "000000100", "0000")));
    EXPECT_DOUBLE_EQ(s.driver.TotalAcumulado(), 23.5);
    EXPECT_DOUBLE_EQ(s.driver.Subtotal(), 23.5);
    // The sign decides the kind: negative is a discount, positive a surcharge. The value is held
    // in the driver until the first payment.
    s.driver.SubtotalizaCupom(-2.5, "");
    EXPECT_DOUBLE_EQ(s.driver.DescontoAcrescimo(), -2.5);
    EXPECT_DOUBLE_EQ(s.driver.Subtotal(), 21.0);  // the discount not yet on the printer counts
    EXPECT_EQ(s.peer.Estado(), estVenda);        // nothing sent for the subtotal
    s.driver.EfetuaPagamento("00", 10, "", false, 0);
    // Letter "c" carries the payment form, the amount paid and the adjustment, each amount as 14
    // digits in cents: 10.00 is 1000 and 2.50 is 250. The final "D" marks a discount.
    EXPECT_TRUE(s.Recebeu("c00" "00000000001000" "00000000000250" "D")) << s.peer.TranscricaoTexto();
    // The discount counts as paid: 10 + 2.50 = 12.50. The driver thus compares payments with the
    // full 23.50, and the pending discount returns to zero so that it is not sent twice.
    EXPECT_DOUBLE_EQ(s.driver.TotalPago(), 12.5);
    EXPECT_DOUBLE_EQ(s.driver.DescontoAcrescimo(), 0);
    // Even a subtotal of zero is refused once a payment has gone, since only the first payment can
    // carry an adjustment.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { s.driver.SubtotalizaCupom(0, ""); }),
              "SubTotalizaCupom já efetuado");
    s.driver.EfetuaPagamento("00", 11, "", false, 0);
    // Without an adjustment pending the plain "D" command is used. 12.50 + 11.00 completes the
    // 23.50, so the coupon can be closed.
    EXPECT_TRUE(s.Recebeu("D00" "00000000001100"));
    s.driver.FechaCupom("", 0);
    // Closing clears the driver's item count and paid total, so the next coupon starts from zero.
    EXPECT_EQ(s.driver.NumUltItem(), 0);
    EXPECT_DOUBLE_EQ(s.driver.TotalPago(), 0);
    // The printer keeps the discount apart from the money: 2.50 of discount and 10 + 11 = 21.00
    // paid, where the driver had counted 23.50 as paid.
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(e.Estado(), estLivre);
        EXPECT_DOUBLE_EQ(v.TotalDescontos(), 2.5);
        EXPECT_DOUBLE_EQ(v.TotalPago(), 21.0);
    });
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisCupom, ASurchargeAtTheSubtotalIsMarkedA) {
    test::DataRegisSimulado s;
    s.driver.VendeItem("1", "PAO", "00", 1, 10, 0, "UN", "%", "D", -1);
    s.driver.SubtotalizaCupom(1.2345, "");
    s.driver.EfetuaPagamento("00", 20, "", false, 0);
    // The surcharge is sent in whole cents, 1.2345 as 123.
    EXPECT_TRUE(s.Recebeu("c00" "00000000002000" "00000000000123" "A")) << s.peer.TranscricaoTexto();
    // A surcharge lowers what counts as paid: 20 - 1.2345 = 18.7655. The driver keeps the fraction
    // that the command dropped, and the comparison has a tolerance because these decimals are not
    // exact in binary.
    EXPECT_NEAR(s.driver.TotalPago(), 18.7655, 1e-9);
}

TEST(DataRegisCupom, CancellingAnItemSendsItsRecordAndKeepsTheNumbers) {
    test::DataRegisSimulado s;
    // Item i costs i, so the total of 6 tells which one was taken out: 4 remains without item 2,
    // and 1 without items 2 and 3.
    for (int i = 1; i <= 3; ++i) s.driver.VendeItem(std::to_string(i), "ITEM", "00", 1, i, 0, "UN", "%", "D", -1);
    s.driver.CancelaItemVendido(2);
    // The cancellation is "b" followed by the record of the sale without its own letter; substr(1)
    // drops the 'A'. The record has to be repeated exactly, including the number 002, for the
    // printer to find the item.
    EXPECT_TRUE(s.Recebeu("b" + ComandoItem('A', "000002 002 ITEM", "001000", "000000200", "0000").substr(1)));
    // The count does not go down, so a later item cannot reuse the number of a cancelled one.
    EXPECT_EQ(s.driver.NumUltItem(), 3);
    EXPECT_DOUBLE_EQ(s.driver.TotalAcumulado(), 4);
    s.driver.CancelaItemVendido(3);
    EXPECT_DOUBLE_EQ(s.driver.TotalAcumulado(), 1);
    // The printer's list counts from 0: index 1 is item 2. A cancelled item keeps its place with
    // quantity 0.
    s.peer.Memoria([](TDAZaECF&, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(v.Cupom().Itens()[1].Qtd, 0);  // cancelled
        EXPECT_EQ(v.Cupom().Itens()[2].Qtd, 0);
        EXPECT_EQ(v.Cupom().Itens()[0].Qtd, 1);
    });
    // The printer refuses the record of an item it does not have.
    const std::string erro = test::MensagemDoErro<EDAZaECFSemResposta>([&] { s.driver.CancelaItemVendido(2); });
    // Number 2 is still within the driver's count of 3, so the command is sent and the refusal
    // comes from the printer. That is why the exception is EDAZaECFSemResposta here and not the
    // EDAZaECFErro of a number out of range.
    EXPECT_EQ(erro, "Erro retornado pela Impressora: DataRegis\n\nItem de Cancelamento não encontrado");
}

TEST(DataRegisCupom, CancellingTheCouponPaysItFirstWhileSelling) {
    test::DataRegisSimulado s;
    s.driver.VendeItem("1", "PAO", "00", 1, 4, 0, "UN", "%", "D", -1);
    // Read while the coupon is open, so the later comparison shows that the cancellation moved the
    // counter on.
    const int coo = s.peer.COO();
    s.driver.CancelaCupom(0);
    // The open total of 4.00 is paid in form "00" before "F" is sent.
    EXPECT_TRUE(s.Recebeu("D00" "00000000000400"));
    EXPECT_TRUE(s.Recebeu("F"));
    EXPECT_EQ(s.driver.NumUltItem(), 0);
    EXPECT_DOUBLE_EQ(s.driver.TotalAcumulado(), 0);
    EXPECT_GT(s.peer.COO(), coo);
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(e.Estado(), estLivre);
        EXPECT_DOUBLE_EQ(v.TotalCancelamentos(), 4);
    });
    // Part paid: the rest is paid, then the coupon cancelled.
    s.driver.VendeItem("2", "LEITE", "00", 1, 10, 0, "UN", "%", "D", -1);
    // Only 4 of the 10 is paid, which leaves the printer in its payment state, the other state
    // from which a cancellation has to work.
    s.driver.EfetuaPagamento("00", 4, "", false, 0);
    EXPECT_EQ(s.peer.Estado(), estPagamento);
    // The payment does not lower the subtotal: it is still 10 after 4 was paid, and the payment
    // sent by the cancellation carries the same 10.00.
    EXPECT_DOUBLE_EQ(s.driver.Subtotal(), 10);
    s.driver.CancelaCupom(0);
    EXPECT_TRUE(s.Recebeu("D00" "00000000001000"));
    // Counted, because Recebeu("F") would already be satisfied by the frame of the first
    // cancellation.
    EXPECT_EQ(s.peer.Executados("F"), 2);
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(e.Estado(), estLivre);
        // The cancellations add up over both coupons: 4 + 10.
        EXPECT_DOUBLE_EQ(v.TotalCancelamentos(), 14);
    });
    EXPECT_DOUBLE_EQ(s.driver.TotalPago(), 0);
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisCupom, TheMessageHasSixLines) {
    test::DataRegisSimulado s;
    // The first "S" is the command's letter. Each line then has a flag of its own, "S" for a line
    // with text and "N" for an empty one, followed by 40 columns.
    std::string sete, esperado = "S";
    for (int i = 1; i <= 7; ++i) sete += "Linha " + std::to_string(i) + "\n";
    for (int i = 1; i <= 6; ++i) esperado += "S" + Largura("Linha " + std::to_string(i), 40);
    s.driver.ProgramaMensagem(sete);
    // 1 + 6 x (1 + 40) = 247. The seventh line is dropped without an error.
    EXPECT_EQ(esperado.size(), 247u);
    EXPECT_TRUE(s.Recebeu(esperado));
    s.driver.ProgramaMensagem("Obrigado\r\nVolte sempre");
    std::string duas = "S" "S" + Largura("Obrigado", 40) + "S" + Largura("Volte sempre", 40);
    // The lines not given are still sent as blanks, so the command has the same length for two
    // lines as for six.
    for (int i = 0; i < 4; ++i) duas += "N" + std::string(40, ' ');
    EXPECT_TRUE(s.Recebeu(duas));
    const size_t antes = s.QuadrosRecebidos();
    s.driver.ProgramaMensagem("  \r\n ");
    EXPECT_EQ(s.QuadrosRecebidos(), antes);  // nothing to program
    // A footer given at the subtotal is programmed then; the coupon ends with it.
    s.driver.VendeItem("1", "PAO", "00", 1, 4, 0, "UN", "%", "D", -1);
    s.driver.SubtotalizaCupom(0, "Volte sempre");
    // The payment equals the total of 4, so the coupon can close. FechaCupom gets no text of its
    // own.
    s.driver.EfetuaPagamento("00", 4, "", false, 0);
    s.driver.FechaCupom("", 0);
    EXPECT_EQ(s.peer.Estado(), estLivre);
}

TEST(DataRegisNaoFiscal, AWholeReceiptOnATotalizerOfTheNineties) {
    test::DataRegisSimulado s;
    // A single call opens the receipt, registers the item, pays and closes it.
    s.driver.NaoFiscalCompleto("90", 15, "00", "", 0);
    // An empty description is sent as 36 underscores. The totalizer takes the place of the tax
    // index, and six zeros stand where a sale has its percent and unit.
    EXPECT_TRUE(s.Recebeu("A" + std::string(36, '_') + "90" "001000" "000001500" "000000")) << s.peer.TranscricaoTexto();
    EXPECT_TRUE(s.Recebeu("D00" "00000000001500"));
    // The paid total outlives the finished receipt and is cleared only when the next one is
    // opened, as the call to AbreNaoFiscal below shows.
    EXPECT_DOUBLE_EQ(s.driver.TotalPago(), 15);
    EXPECT_EQ(s.driver.NumUltItem(), 0);  // not a coupon's item
    s.peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) { EXPECT_EQ(e.Estado(), estLivre); });
    s.driver.AbreNaoFiscal("", "", "");
    EXPECT_DOUBLE_EQ(s.driver.TotalPago(), 0);
    s.driver.RegistraItemNaoFiscal("91", 2, "Troco inicial");
    EXPECT_TRUE(s.Recebeu("A" + Largura("Troco inicial", 36) + "91" "001000" "000000200" "000000"));
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisRelatorios, ManagementReportLinesAndItsEnd) {
    test::DataRegisSimulado s;
    s.driver.AbreRelatorioGerencial(1);
    // Opening has no command of its own: a blank line of 40 columns starts the report, and the
    // text lines use the same "j00".
    EXPECT_TRUE(s.Recebeu("j00" + std::string(40, ' ')));
    s.driver.LinhaRelatorioGerencial("Vendas do dia", 0);
    EXPECT_TRUE(s.Recebeu("j00" + Largura("Vendas do dia", 40)));
    EXPECT_EQ(s.peer.Estado(), estRelatorio);
    s.driver.FechaRelatorio();
    EXPECT_TRUE(s.Recebeu("k"));
    EXPECT_EQ(s.peer.Estado(), estLivre);
    // Outside a report only the state is asked.
    s.driver.FechaRelatorio();
    // Still one: the second FechaRelatorio found the printer free and sent no "k".
    EXPECT_EQ(s.peer.Executados("k"), 1);
}

TEST(DataRegisRelatorios, ALinkedVoucherNeedsAKnownPaymentForm) {
    test::DataRegisSimulado s;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { s.driver.AbreCupomVinculado("", "77", "", 0); }),
              "Forma de Pagamento: 77 não foi cadastrada.");
    // The form is looked up before the voucher is opened, so the printer never enters it with an
    // unknown index.
    EXPECT_EQ(s.peer.Executados("J"), 0);
    s.driver.AbreCupomVinculado("", "00", "", 0);
    EXPECT_TRUE(s.Recebeu("J00" + std::string(40, ' ')));
    s.driver.LinhaCupomVinculado("Via do cliente");
    EXPECT_TRUE(s.Recebeu("J00" + Largura("Via do cliente", 40)));
}

TEST(DataRegisLeituras, ReadingsAndTheFiscalMemory) {
    test::DataRegisSimulado s;
    s.driver.VendeItem("1", "PAO", "00", 1, 4, 0, "UN", "%", "D", -1);
    s.driver.EfetuaPagamento("00", 4, "", false, 0);
    const int coo = s.peer.COO();
    s.driver.LeituraX();
    EXPECT_TRUE(s.Recebeu("G"));
    EXPECT_GT(s.peer.COO(), coo);
    // The old line shows that the reading replaces the list's content and does not append to it.
    std::vector<std::string> linhas{"velha"};
    s.driver.LeituraXSerial(linhas);
    EXPECT_TRUE(s.Recebeu("GSN"));
    EXPECT_FALSE(linhas.empty());
    EXPECT_NE(linhas[0], "velha");
    s.driver.LeituraMemoriaFiscal(EncodeDateTime(2026, 12, 1, 0, 0, 0), EncodeDateTime(2026, 12, 17, 0, 0, 0), false);
    // The dates are sent as ddmmyy, first and last day together. The letter after "I" is "N" for
    // the printed reading and "S" for the serial one further down.
    EXPECT_TRUE(s.Recebeu("IN011226171226"));
    s.driver.LeituraMemoriaFiscal(1, 12, false);
    // A range of reductions uses the small "i" and four digits for each number.
    EXPECT_TRUE(s.Recebeu("iN00010012"));
    s.driver.LeituraMemoriaFiscalSerial(EncodeDateTime(2026, 12, 1, 0, 0, 0), EncodeDateTime(2026, 12, 17, 0, 0, 0),
                                        linhas, false);
    EXPECT_TRUE(s.Recebeu("IS011226171226"));
    // ASSERT stops the test here if the count is wrong, before the list is indexed.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], "LEITURA DA MEMORIA FISCAL");
    s.driver.ReducaoZ(TDateTime());
    EXPECT_TRUE(s.Recebeu("H"));
    // The day is closed: the printer refuses a sale.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>(
                  [&] { s.driver.VendeItem("1", "PAO", "00", 1, 4, 0, "UN", "%", "D", -1); }),
              "Erro retornado pela Impressora: DataRegis\n\nRedução Z Realizada");
    // The refused sale raised before it was counted, so the driver and the printer still agree.
    EXPECT_EQ(s.driver.NumUltItem(), 0);
    s.driver.AbreGaveta();
    EXPECT_TRUE(s.Recebeu("N"));
    EXPECT_EQ(s.peer.Falha(), "");
}

TEST(DataRegisLeituras, TheOlderReadingsOfThe0304Firmwares) {
    test::DataRegisSimulado s("01.03");
    s.driver.AbreRelatorioGerencial(1);
    // On this firmware the line follows "j" directly, without the "00" that the newer ones expect.
    EXPECT_TRUE(s.Recebeu("j" + std::string(40, ' ')));
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] {
                  s.driver.LeituraMemoriaFiscal(EncodeDateTime(2026, 12, 1, 0, 0, 0),
                                                EncodeDateTime(2026, 12, 2, 0, 0, 0), false);
              }),
              "Essa Impressora Fiscal não possui este recurso");
    s.driver.SetOperador(12);
    // The operator has six digits here, not ten, so 1000000 is the first value that no longer
    // fits.
    EXPECT_TRUE(s.Recebeu("O000012"));
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { s.driver.SetOperador(1000000); }),
              "Valor Inválido para o Operador");
}

TEST(DataRegisCupom, TheFirmwares0304CarryTheObservationAndNoUnit) {
    test::DataRegisSimulado s("01.04");
    s.driver.VendeItem("12", "CAFE", "00", 1, 1.5, 0, "UN", "%", "D", -1);
    // The command ends with the percent; the two digits of the unit's index are left out.
    EXPECT_TRUE(s.Recebeu("A" + Largura("000012 001 CAFE", 36) + "00" "001000" "000000150" "0000"));
    s.driver.EfetuaPagamento("00", 2, "Troco para 2", false, 0);
    // The observation is filled to 18 columns and stands between the payment form and the amount,
    // which shifts the amount compared with the newer firmwares.
    EXPECT_TRUE(s.Recebeu("D00" + Largura("Troco para 2", 18) + "00000000000200")) << s.peer.TranscricaoTexto();
    s.driver.FechaCupom("", 0);
    EXPECT_EQ(s.peer.Estado(), estLivre);
    s.driver.LeituraX();
    EXPECT_TRUE(s.Recebeu("GNS"));
    s.driver.ReducaoZ(TDateTime());
    EXPECT_TRUE(s.Recebeu("HN"));
    EXPECT_EQ(s.peer.Falha(), "");
}

struct CasoVerao {
    const char* nome;
    std::string relogio;  // "d" of firmware 05/06: dd/mm/yy, "V" in summer time, hh:mm
    std::string erro;     // empty: the command goes
    std::string comando;
};

class DataRegisVerao : public ::testing::TestWithParam<CasoVerao> {};

TEST_P(DataRegisVerao, SummerTimeChangesOnlyAtItsHour) {
    const CasoVerao& c = GetParam();
    test::DataRegisSimulado s;
    // The clock's answer is fixed before the call, so the result does not depend on the hour at
    // which the test runs. The 22 zeros fill the rest of the reply after its first 14 characters.
    s.Fixa('d', c.relogio + std::string(22, '0'));
    std::string erro = "sem erro";
    try {
        s.driver.MudaHorarioVerao();
    } catch (const EDAZaECFErro& e) {
        // The prefix makes the text differ from each expected one, so a refusal passes only when
        // it is an Exception that is not an EDAZaECFErro. The narrower handler has to come first
        // to catch its type.
        erro = "fiscal: " + e.Message();
    } catch (const Exception& e) {
        erro = e.Message();
    }
    EXPECT_EQ(erro, c.erro.empty() ? "sem erro" : c.erro);
    // A refused change must send nothing, so the count is checked in both kinds of case.
    EXPECT_EQ(s.peer.Executados("T"), c.comando.empty() ? 0 : 1);
    if (!c.comando.empty()) {
        EXPECT_TRUE(s.Recebeu(c.comando));
    }
}

// The "V" in the clock decides the direction: with it "TD" is sent, without it "TA". Leaving is
// refused at 22:59 and accepted at 23:00. Entering is refused at 00:30 but accepted at 01:00 and
// at exactly 00:00, so midnight itself is not part of the refused hour.
INSTANTIATE_TEST_SUITE_P(
    Horas, DataRegisVerao,
    ::testing::Values(
        CasoVerao{"VeraoAntesDas23", "17/12/26V22:59",
                  "Não é possível retornar do horário de verão.\rAguarde ate as 00:00 para poder alterar.", ""},
        CasoVerao{"VeraoAs23", "17/12/26V23:00", "", "TD"},
        CasoVerao{"ForaAsZeroHoraEMeia", "17/12/26 00:30",
                  "Não é possível mudar para o horário de verão.\rAguarde ate a hora 01:00 para poder alterar", ""},
        CasoVerao{"ForaAUmaHora", "17/12/26 01:00", "", "TA"},
        CasoVerao{"ForaAMeiaNoite", "17/12/26 00:00", "", "TA"}),
    [](const ::testing::TestParamInfo<CasoVerao>& i) { return std::string(i.param.nome); });

TEST(DataRegisOperador, TheCodeAndTheDigitsOfTheName) {
    test::DataRegisSimulado s;
    s.driver.SetOperador(12);
    EXPECT_TRUE(s.Recebeu("O0000000012"));
    // Only the digits of the name are used, "07" giving operator 7. A name without digits, such as
    // the one below, sends nothing and raises no error.
    s.driver.IdentificaOperador("Caixa 07");
    EXPECT_TRUE(s.Recebeu("O0000000007"));
    const size_t antes = s.QuadrosRecebidos();
    s.driver.IdentificaOperador("Maria");
    EXPECT_EQ(s.QuadrosRecebidos(), antes);
    std::string l(43, '0');
    // The operator is read from the ten digits at offset 21 of the reply. The other characters
    // stay zero, so reading a wrong position would not give 345.
    l.replace(21, 10, "0000000345");
    s.Fixa('l', l);
    EXPECT_EQ(s.driver.GetOperador(), 345);
}

TEST(DataRegisImpressao, ThePrinterBusyPrintingIsPolledUntilItIsDone) {
    test::DataRegisSimulado s;
    // The next three status replies report that printing goes on; the count of blocks below must
    // match this 3.
    s.peer.Memoria([&](TDAZaECF&, TDAZaECFVirtualClass&) { s.Codec().Imprimindo(3); });
    s.driver.VendeItem("1", "PAO", "00", 1, 4, 0, "UN", "%", "D", -1);  // the first item waits for the print
    const std::string t = s.peer.TranscricaoTexto();
    // Status blocks with the state "X" (FE seq 'R' 6 'X' 'S' 'N' 'N' 'N' 'K'), then one that is not.
    size_t x = 0;
    // The transcript is text in hexadecimal, so the block is searched as such. The search resumes
    // one character after each hit.
    for (size_t p = t.find("52 06 58 53 4E 4E 4E 4B"); p != std::string::npos; p = t.find("52 06 58 53 4E 4E 4E 4B", p + 1))
        ++x;
    EXPECT_EQ(x, 3u) << t;
    EXPECT_NE(t.rfind("52 06 56 53 4E 4E 4E 4B"), std::string::npos) << t;  // "V": selling, printing done
    EXPECT_EQ(s.driver.NumUltItem(), 1);
}

}  // namespace
}  // namespace vantre
