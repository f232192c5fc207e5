// The ICash fiscal operations over a pseudo-terminal: the golden sale transcript, each operation's
// command, the consumer's identification, the footer blocks, the Z's clock step, the refusals
// before anything is sent, registers and tables.
#include "ICashTeste.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::MensagemDoErro;

using test::Largura;

// An item's command: code, description, quantity, unit, price with its decimals digit, rate.
std::string Item(const std::string& codigo, const std::string& descricao, const std::string& qtd7,
                 const std::string& preco9, const std::string& aliquota) {
    // The quantity and the price go in as written, so callers must hand over exactly 7 and 9
    // digits. The quantity has three decimals, 0001500 for 1.5. The price's last digit counts the
    // decimals in the eight before it: 000001502 is 1.50 and 000015053 is 1.505.
    return "21" + Largura(codigo, 14) + Largura(descricao, 28) + qtd7 + "UN " + preco9 + Largura(aliquota, 7);
}

// A footer command carries four lines, each a 0 followed by 48 columns. The resize fills missing
// lines with blanks and would drop a fifth, so a longer message has to be split over several
// calls.
std::string Bloco(std::vector<std::string> linhas) {
    linhas.resize(4);
    std::string b;
    for (const std::string& l : linhas) b += "0" + Largura(l, 48);
    return b;
}

class ICashOperacoes : public test::ICashNoPty {};

// The transcript is the protocol's, written by hand: "H" the host's bytes, "P" the printer's.
TEST_F(ICashOperacoes, TheGoldenSaleTranscriptHoldsByteForByte) {
    bool lido = false;
    const std::string esperado = test::CarregaTranscricao(peer, test::PastaDoFonte(__FILE__) + "golden/venda_icash.hex", lido);
    ASSERT_TRUE(lido);
    Ativa();
    driver.AbreCupom();
    driver.VendeItem("1", "PRODUTO", "T18,00%", 1, 2.50, 0, "UN", "%", "D", -1);
    driver.SubtotalizaCupom(0, "");
    driver.EfetuaPagamento("01", 2.50, "", false, 0);
    driver.FechaCupom("", 0);
    driver.LeituraX();
    driver.ReducaoZ(TDateTime());
    Termina();
    // Both sides are turned into hex so that a difference shows as readable bytes and not as
    // control characters.
    EXPECT_EQ(test::HexDosBytes(peer.Received()), test::HexDosBytes(esperado));
}

TEST_F(ICashOperacoes, CouponCommandsFieldByField) {
    // The script has to follow the order of the driver calls further down, since each exchange is
    // matched in turn. The character after a command is the state byte ST1 that the printer
    // answers with.
    roteiro.Ativacao();
    roteiro.Ok("200", '1');
    // The document field is 32 columns wide. A CPF takes the last 14, after 18 blanks; a CNPJ, in
    // the next test, takes the first 18 and leaves 14 blanks behind it.
    const std::string cpf = std::string(18, ' ') + "123.456.789-09";
    roteiro.Ok("2C" + Largura("FULANO", 30) + Largura("RUA A, 1", 79) + cpf, '1');
    roteiro.Dados(Item("1", "CAFE", "0001500", "000001502", "T18,00%"), "001", '2');
    // PAO is the second item sold, yet the reply numbers it 003. The discount that follows must
    // carry 003, which shows that the driver uses the printer's number and not a count of its own.
    roteiro.Dados(Item("2", "PAO", "0002000", "000015053", "F1"), "003", '2');
    roteiro.Ok("26" "1" "1000" "000000000000" "003", '2');  // 10 % off item 3
    roteiro.Dados(Item("3", "LEITE", "9999000", "000001022", "T18,00%"), "003", '2');
    roteiro.Ok("26" "4" "0000" "000000000250" "003", '2');  // 2.50 on top of item 3
    // The digit after 27 gives the kind of adjustment, as it does after 26: 1 is a percentage off,
    // 2 an amount off and 4 an amount added. The -5 passed to SubtotalizaCupom thus becomes kind 2
    // with 500 cents, its sign gone from the value.
    roteiro.Ok("27" "2" "0000" "000000000500", '3');
    roteiro.Ok("22" "01" "0000000001000", '4');
    // Five footer lines need two commands: the first takes l1 to l4, the second l5 and three blank
    // lines.
    roteiro.Ok("23" + Bloco({"l1", "l2", "l3", "l4"}), '5');
    roteiro.Ok("23" + Bloco({"l5"}), '5');
    roteiro.Ok("17", '0');
    // CancelaCupom asks for the state first and picks the command from it: 2A when no coupon is
    // open (state 0), 29 when one is being sold (state 2).
    roteiro.Ok("10", '0').Ok("2A", '0');
    roteiro.Ok("10", '2').Ok("29", '0');
    roteiro.Ok("25" "002", '2');
    // The first digit after 72 is 1 when the time asked for is behind the printer's clock and 0
    // when it is ahead; the second is the size of the step, capped at 5. The clock in register 81
    // has to be read first to work this out.
    roteiro.Registro(81, "01032024100000").Ok("72" "12", 'D');
    roteiro.Registro(81, "01032024100000").Ok("72" "05", 'D');
    // With an empty date there is nothing to compare, so register 81 is not read and the step is
    // 00.
    roteiro.Ok("72" "00", 'D');
    // A request for 150 lines is cut to 99, not spread over two commands; the 05 belongs to the
    // second call.
    roteiro.Ok("44" "99").Ok("44" "05");
    roteiro.Ok("47" "01" "01" "0000000001000" "000123", 'F');
    roteiro.Ok("420" + Largura("via do cliente", 48), 'F');
    // FechaRelatorio also goes by the state: F, a linked voucher, is closed with 43, and B, a
    // management report, with 58. In state 0 it sends nothing further.
    roteiro.Ok("10", 'F').Ok("43");
    roteiro.Ok("5601", 'B');
    // The text is 51 characters long, so it goes out as a full line of 48 and a second one with
    // the last three, padded to 48.
    roteiro.Ok("570" + std::string(48, 'r'), 'B').Ok("570" + Largura("fim", 48), 'B');
    roteiro.Ok("10", 'B').Ok("58");
    roteiro.Ok("10", '0');
    roteiro.Ok("510");
    roteiro.Ok("54" "0001" "0005" "1").Ok("55" "01032024" "05032024" "0");
    // Each change of summer time reads register 82 first. The first reading agrees with what is
    // asked, so a single 71 is sent for the two calls.
    roteiro.Registro(82, "001").Registro(82, "001").Ok("71", '0', ' ');
    Ativa();
    driver.Consumidor().AtribuiConsumidor("123.456.789-09", "FULANO", "RUA A, 1");
    driver.AbreCupom();
    driver.VendeItem("1", "CAFE", "T18,00%", 1.5, 1.50, 0, "UN", "%", "D", -1);
    driver.VendeItem("2", "PAO", "F1", 2, 1.505, 10, "UN", "%", "D", -1);
    // The limit itself is allowed, as the LEITE item with 9999000 shows. This call has no entry in
    // the script because it must fail before it reaches the port.
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver.VendeItem("9", "X", "F1", 9999.5, 1, 0, "UN", "%", "D", -1); }),
              "Quantidade deve ser inferior a 9999.");
    driver.VendeItem("3", "LEITE", "T18,00%", 9999, 1.02, 2.50, "UN", "$", "A", -1);
    driver.SubtotalizaCupom(0, "");  // nothing sent
    driver.SubtotalizaCupom(-5, "");
    driver.EfetuaPagamento("01", 10, "obs", false, 0);
    driver.FechaCupom("l1\nl2\nl3\nl4\nl5", 0);  // the consumer went already: not again
    driver.CancelaCupom(0);
    driver.CancelaCupom(0);
    driver.CancelaItemVendido(2);
    driver.ReducaoZ(EncodeDateTime(2024, 3, 1, 9, 59, 58));  // 2 s behind the printer's clock
    driver.ReducaoZ(EncodeDateTime(2024, 3, 1, 10, 10, 0));  // 10 minutes ahead: at most 5
    driver.ReducaoZ(TDateTime());
    driver.PulaLinhas(150);
    driver.PulaLinhas(5);
    driver.AbreCupomVinculado("000123", "01", "", 10);
    driver.LinhaCupomVinculado("via do cliente");
    driver.FechaRelatorio();
    driver.AbreRelatorioGerencial(3);
    driver.LinhaRelatorioGerencial(std::string(48, 'r') + "fim", 0);
    driver.FechaRelatorio();
    driver.FechaRelatorio();  // nothing open: nothing sent
    driver.LeituraX();
    driver.LeituraMemoriaFiscal(1, 5, true);
    driver.LeituraMemoriaFiscal(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5), false);
    driver.MudaHorarioVerao(true);  // already on
    driver.MudaHorarioVerao(false);
    Termina();
}

TEST_F(ICashOperacoes, NonFiscalCashAndTables) {
    roteiro.Ativacao();
    roteiro.Ok("30", '6');
    roteiro.Ok("2C" + Largura("FULANO", 30) + std::string(79, ' ') + "12.345.678/0001-90" + std::string(14, ' '), '6');
    // Here the value comes before the index and has 12 digits; in the payment, command 32, the
    // index comes first and the value has 13.
    roteiro.Ok("31" "000000001000" "01", '7');
    roteiro.Ok("37" "4" "0000" "000000000100", '8');
    roteiro.Ok("32" "01" "0000000001100", '9');
    roteiro.Ok("18", '0');
    // State 7 means a non-fiscal receipt is open and calls for 38; in state 0 the cancellation
    // goes out as 39.
    roteiro.Ok("10", '7').Ok("38", '0');
    roteiro.Ok("10", '0').Ok("39", '0');
    // Registers 45 to 64 hold the twenty non-fiscal receipts, 33 characters each: 13 digits of
    // total, a blank, a 4-digit counter and a 15-column name. Register 45 is position 01, and a
    // blank register is a free position.
    auto cnf = [&] {
        roteiro.Registro(45, "0000000012345 0003SANGRIA        ");
        roteiro.Registro(46, "0000000000000 0001FUNDO DE CAIXA ");
        for (int i = 47; i <= 64; ++i) roteiro.Registro(i, std::string(33, ' '));
    };
    // Registers 65 to 74 hold the ten payment forms, 31 characters each: 14 digits of total, a
    // blank, a 15-column name and a digit that is 1 where a linked voucher is allowed. Register 67
    // is position 03, even with 66 blank.
    auto formas = [&](bool comCartao) {
        roteiro.Registro(65, "00000000010000 DINHEIRO       0");
        roteiro.Registro(66, std::string(31, ' '));
        roteiro.Registro(67, "00000000000550 CHEQUE         1");
        roteiro.Registro(68, comCartao ? "00000000000000 CARTAO         1" : std::string(31, ' '));
        for (int i = 69; i <= 74; ++i) roteiro.Registro(i, std::string(31, ' '));
    };
    cnf();
    formas(false);
    roteiro.Ok("41" "01" "01" "0000000001000");
    // The names are matched without regard to case or outer blanks: cheque finds position 03. The
    // call's suprimento is not in the table and ends at 02, the position of FUNDO DE CAIXA.
    roteiro.Ok("41" "02" "03" "0000000002000" + Bloco({"troco"}));
    formas(false);
    // The table is read before and after this command. The highest position taken is 03, so CARTAO
    // gets 04 although 02 is free.
    roteiro.Ok("0A" "04" + Largura("CARTAO", 15) + "1");
    formas(true);
    cnf();
    roteiro.Ok("09" "03" "2" + Largura("VALE", 15));
    // Registers 19 to 35 are the rates. The percentage may have a point or a comma, and T18.00
    // still comes out as T18,00%. The F entry is not counted among the rates, which leaves two.
    roteiro.Registro(19, "T18.00 0000000001234");
    roteiro.Registro(20, "S05,00 0000000000500");
    roteiro.Registro(21, "F      0000000000000");
    for (int i = 22; i <= 35; ++i) roteiro.Registro(i, std::string(20, ' '));
    roteiro.Registro(90, " maria ");
    // Register 90 is read at each call. Operator names are compared without case and outer blanks,
    // so 70 goes out only for JOSE, in 10 columns.
    roteiro.Registro(90, "MARIA").Ok("70" + Largura("JOSE", 10));
    Ativa();
    driver.Consumidor().AtribuiConsumidor("111.111.111-11", "FULANO", "");
    driver.AbreNaoFiscal("12.345.678/0001-90", "outro", "outro");  // the document only
    driver.RegistraItemNaoFiscal("01", 10, "obs");
    driver.SubtotalizaNaoFiscal(0, "");
    driver.SubtotalizaNaoFiscal(1, "");
    driver.EfetuaPagamentoNaoFiscal("01", 11, "", false);
    driver.FechaNaoFiscal("", 0);
    driver.CancelaNaoFiscal();
    driver.CancelaNaoFiscal();
    driver.Sangria(10, "", "sangria", "DINHEIRO", 0);
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.Sangria(10, "", "RETIRADA", "DINHEIRO", 0); }),
              "Não existe nenhum Comprovante Não Fiscal cadastrado como: \"RETIRADA\"");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.Sangria(10, "", "SANGRIA", "PIX", 0); }),
              "Não existe nenhuma Forma de Pagamento cadastrada como: \"PIX\"");
    driver.Suprimento(20, "troco", " suprimento ", "cheque", 0);
    ASSERT_EQ(driver.FormasPagamento().Count(), 2);  // a blank form leaves a gap
    EXPECT_EQ(driver.FormasPagamento()[1].Indice, "03");
    EXPECT_TRUE(driver.FormasPagamento()[1].PermiteVinculado);
    EXPECT_DOUBLE_EQ(driver.FormasPagamento()[1].Total, 5.50);
    EXPECT_EQ(driver.ComprovantesNaoFiscais()[0].Contador, 3);
    EXPECT_DOUBLE_EQ(driver.ComprovantesNaoFiscais()[0].Total, 123.45);
    std::string cartao = "CARTAO";
    driver.ProgramaFormaPagamento(cartao, true, "");  // after the highest position, never on one in use
    EXPECT_EQ(driver.FormasPagamento().Count(), 3);
    std::string vale = "VALE";
    driver.ProgramaComprovanteNaoFiscal(vale, "", "");
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver.ProgramaAliquota(18, 'T', ""); }),
              "ECF ICash só permite programação de Aliquotas em Estado de Intervenção técnica.");
    struct Caso {
        std::string entrada, saida;
        bool registro;
    };
    for (const Caso& c : {Caso{"F", "F1     ", false}, Caso{"I1", "I1     ", false}, Caso{"T1", "T18,00%", true},
                          Caso{"TT01", "T18,00%", true}, Caso{"S2", "S05,00%", true}}) {
        std::string a = c.entrada;
        EXPECT_EQ(driver.AchaICMSAliquota(a) != nullptr, c.registro) << c.entrada;
        EXPECT_EQ(a, c.saida) << c.entrada;
    }
    ASSERT_EQ(driver.Aliquotas().Count(), 2);
    EXPECT_DOUBLE_EQ(driver.Aliquotas()[0].Total, 12.34);
    driver.IdentificaOperador("Maria");  // the printer holds her already
    driver.IdentificaOperador("JOSE");
    Termina();
}

TEST_F(ICashOperacoes, RegistersAndCaches) {
    roteiro.Ativacao();
    roteiro.Registro(0, "    ").Registro(0, "0007");
    // One reply holds two numbers of six digits: the day's first coupon, 000100, then the current
    // one, 000142. It is read once for each question, as neither number is kept.
    roteiro.Registro(2, "000100000142").Registro(2, "000100000142");
    roteiro.Registro(9, "000000000001234567").Registro(12, "00000000000150");
    // The tax substitution total is the sum of two registers: 1.00 from 36 and 2.50 from 37 make
    // 3.50.
    roteiro.Registro(36, "0000000000000000100").Registro(37, "0000000000000000250");
    roteiro.Registro(81, "05032024134507").Registro(83, "04032024");
    roteiro.Registro(82, "101").Registro(82, "101").Registro(82, "101");
    // The reply to 2E is a row of 14-digit amounts in cents. The first is the subtotal, 10.00, and
    // the third is what has been paid, 7.00.
    roteiro.Dados("2E", "00000000001000" + std::string(14, '0') + "00000000000700");
    roteiro.Dados("2E", "00000000001000" + std::string(14, '0') + "00000000000700");
    roteiro.Registro(86, "0001").Registro(85, "0002").Registro(91, "IC0000123").Registro(94, "12345678000190");
    // Both replies are cut short. Four characters leave nothing at columns 7 to 12 for the coupon
    // number, and one amount leaves no third field for the total paid.
    roteiro.Registro(2, "0001").Dados("2E", "00000000001000");
    Ativa();
    EXPECT_EQ(driver.NumCRO(), "    ");  // blank: asked again
    EXPECT_EQ(driver.NumCRO(), "0007");
    EXPECT_EQ(driver.NumCRO(), "0007");  // cached
    EXPECT_EQ(driver.NumCupom(), "000142");
    EXPECT_EQ(driver.NumCOOInicial(), "000100");
    EXPECT_DOUBLE_EQ(driver.GrandeTotal(), 12345.67);
    EXPECT_DOUBLE_EQ(driver.TotalDescontos(), 1.50);
    EXPECT_DOUBLE_EQ(driver.TotalSubstituicaoTributaria(), 3.50);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", driver.DataHora()), "05/03/2024 13:45:07");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", driver.DataMovimento()), "04/03/2024");
    EXPECT_TRUE(driver.GavetaAberta());
    EXPECT_TRUE(driver.PoucoPapel());
    EXPECT_TRUE(driver.HorarioVerao());
    EXPECT_DOUBLE_EQ(driver.Subtotal(), 10);
    EXPECT_DOUBLE_EQ(driver.TotalPago(), 7);
    // The script has no entry for this question: the driver answers it without asking the printer.
    EXPECT_TRUE(driver.Arredonda());
    EXPECT_EQ(driver.NumECF(), "0001");
    EXPECT_EQ(driver.NumECF(), "0001");
    EXPECT_EQ(driver.NumLoja(), "0002");
    EXPECT_EQ(driver.NumSerie(), "IC0000123");
    EXPECT_EQ(driver.CNPJ(), "12345678000190");
    EXPECT_EQ(driver.NumCupom(), "");  // a field past the reply's end reads as empty
    EXPECT_DOUBLE_EQ(driver.TotalPago(), 0);
    Termina();
}

}  // namespace
}  // namespace vantre
