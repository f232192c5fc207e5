// The Yanco fiscal operations over a pseudo-terminal: the golden sale transcript, each
// operation's command, the refusals before anything is sent, registers and tables, and the
// amount paid kept in its file across a restart.
#include "YancoTeste.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::MensagemDoErro;
using test::StatusYanco;

using test::Largura;

// An item's command: code, item number and description, price, quantity, total, tax code.
std::string Item(const std::string& codigo, const std::string& numeroEDescricao, const std::string& preco9,
                 const std::string& qtd7, const std::string& total12, const std::string& aliquota) {
    // The numbers carry no decimal point and their last three digits are thousandths: a price of
    // 2.50 goes as 000002500, a quantity of 1 as 0001000 and a total of 2.50 as 000000002500. Each
    // number must arrive here already padded to 9, 7 and 12 digits; only the code and the
    // description are fitted to their widths by this function.
    return "14" + Largura(codigo, 13) + Largura(numeroEDescricao, 30) + preco9 + qtd7 + total12 + aliquota + "0";
}

// Gives the operations' tests their own suite name; the driver, the scripted peer and the
// temporary folder they use come from the base fixture.
class YancoOperacoes : public test::YancoNoPty {};

// The transcript is the protocol's, written by hand: "H" the host's bytes, "P" the printer's.
TEST_F(YancoOperacoes, TheGoldenSaleTranscriptHoldsByteForByte) {
    bool lido = false;
    // The load fills the peer's script and returns the bytes the host is expected to send, so it
    // has to come before the activation. The path starts from this source's own folder, which
    // makes the test independent of the working directory.
    const std::string esperado = test::CarregaTranscricao(peer, test::PastaDoFonte(__FILE__) + "golden/venda_yanco.hex", lido);
    ASSERT_TRUE(lido);
    Ativa();
    driver->SetOperador("CAIXA 1");
    driver->AbreCupom();
    driver->VendeItem("1", "PRODUTO", "01", 1, 2.50, 0, "UN", "%", "D", -1);
    driver->SubtotalizaCupom(0, "");
    driver->EfetuaPagamento("01", 2.50, "", false, 0);
    driver->FechaCupom("OBRIGADO", 0);
    driver->LeituraX();
    driver->ReducaoZ(TDateTime());
    Termina();
    // Both sides are turned into hex so that a difference shows as readable bytes, control
    // characters included. The comparison comes after Termina, when the whole exchange is over.
    EXPECT_EQ(test::HexDosBytes(peer.Received()), test::HexDosBytes(esperado));
    // The payment of 2.50 is no longer counted once the coupon is closed.
    EXPECT_DOUBLE_EQ(driver->TotalPago(), 0);
}

// Command 14 sends an item and an 18 right after it adjusts that item. The 18 holds a value in
// thousandths (12 digits), a percentage in hundredths (4 digits) and a kind: 0 value off, 1
// percent off, 2 value on top, 3 percent on top. Whichever of value and percentage is not used
// goes as zeros.
TEST_F(YancoOperacoes, ItemsCarryTheirNumberAndTheirDiscounts) {
    roteiro.Ativacao();
    roteiro.Ok("130");
    roteiro.Ok(Item("1", "001 PRODUTO", "000002500", "0001000", "000000002500", "01"));
    roteiro.Ok(Item("2", "002 CAFE", "000001000", "0002000", "000000002000", "02"));
    roteiro.Ok("18" + std::string(12, '0') + "1000" + "1");  // 10 % off
    // 9999 x 0.01 = 99.99, sent as 000000099990. The quantity takes all seven digits of its field,
    // 9999000.
    roteiro.Ok(Item("3", "003 PAO", "000000010", "9999000", "000000099990", "14"));
    roteiro.Ok("18" + std::string("000000001500") + "0000" + "2");  // 1.50 on top
    // 1.5 x 0.10 = 0.15: the fraction of the quantity is kept in its thousandths, 0001500, and the
    // total goes as 000000000150.
    roteiro.Ok(Item("4", "004 AGUA", "000000100", "0001500", "000000000150", "15"));
    roteiro.Ok("18" + std::string(12, '0') + "0250" + "3");  // 2.5 % on top
    roteiro.Ok(Item("5", "005 SUCO", "000000200", "0001000", "000000000200", "16"));
    roteiro.Ok("18" + std::string("000000000300") + "0000" + "0");  // 0.30 off
    roteiro.Ok("1600" + std::string(168, ' '));
    // The item number and its space take 4 of the 30 characters, so a description of 40 is cut to
    // 26.
    roteiro.Ok(Item("6", "001 " + std::string(26, 'D'), "000000100", "0001000", "000000000100", "01"));
    Ativa();
    driver->AbreCupom();
    // The counter holds the number the next item will take, which is why it is already 1 on a
    // coupon with no items.
    EXPECT_EQ(driver->NumItem(), 1);
    driver->VendeItem("1", "PRODUTO", "01", 1, 2.50, 0, "UN", "%", "D", -1);
    driver->VendeItem("2", "CAFE", "02", 2, 1.00, 10, "UN", "%", "D", -1);
    driver->VendeItem("3", "PAO", "14", 9999, 0.01, 1.50, "UN", "$", "A", -1);  // 9999 is accepted
    // The script has no command for this call and goes straight on to item 004, so the refusal
    // must come before any byte is sent and must not use up an item number. The limit is on the
    // value, not on the width: 9999.5 would still fit the field as 9999500.
    EXPECT_EQ(MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver->VendeItem("9", "X", "01", 9999.5, 1, 0, "UN", "%", "D", -1); }),
              "Quantidade deve ser inferior a 9999.");
    driver->VendeItem("4", "AGUA", "15", 1.5, 0.10, 2.5, "UN", "%", "A", -1);
    driver->VendeItem("5", "SUCO", "16", 1, 0.20, 0.30, "UN", "$", "D", -1);
    driver->FechaCupom("", 0);
    EXPECT_FALSE(driver->EmVenda());
    driver->VendeItem("6", std::string(40, 'D'), "01", 1, 0.10, 0, "UN", "%", "D", -1);  // no coupon: item 001
    Termina();
}

TEST_F(YancoOperacoes, TaxCodesAreTheirIndicesWithoutARecord) {
    struct Caso {
        std::string entrada, saida;
    };
    for (const Caso& c : {Caso{"T18", "18"}, Caso{"F", "14"}, Caso{"F1", "14"}, Caso{"I", "15"}, Caso{"N1", "16"},
                          Caso{"T1", "01"}, Caso{"T05", "05"}}) {
        // The lookup rewrites the string it is given, so it gets a copy and the case keeps its
        // input for the failure messages.
        std::string a = c.entrada;
        EXPECT_EQ(driver->AchaICMSAliquota(a), nullptr) << c.entrada;
        EXPECT_EQ(a, c.saida) << c.entrada;
    }
}

// The amount paid lives both in the driver and in its ini file, and each step checks one or both.
// The amounts go 0 at the subtotal, 50 after the first payment, 50 after the payment of zero, 85
// after the last, and back to 0 at the close.
TEST_F(YancoOperacoes, SubtotalPaymentsCloseAndCancelKeepTheAmountPaidInItsFile) {
    roteiro.Ativacao();
    roteiro.Ok("130");
    roteiro.Ok(Item("1", "001 PRODUTO", "000100000", "0001000", "000000100000", "01"));
    // A negative subtotal adjustment goes as its absolute value with kind 0, value off: -1.50
    // becomes 1500 thousandths. The value field has 13 digits here and 12 in an item's discount.
    roteiro.Ok("1B" + std::string("0000000001500") + "0000" + "0");
    roteiro.Ok("1501" + std::string("0000000050000"));
    roteiro.Ok("1501" + std::string(13, '0'));
    roteiro.Ok("1502" + std::string("0000000035000"));
    roteiro.Ok("1600" + Largura("VOLTESEMPRE", 168));  // line feeds taken out
    // These answer the cancel made after the close: the status before (in sale), the cancel
    // itself, the status after (free) and the register that Subtotal reads.
    roteiro.Ok("25", StatusYanco('2', '2')).Ok("1D").Ok("25", StatusYanco('2', '1')).Ok("34072", "00000000000000");
    Ativa();
    const std::string arquivo = pasta.File("DAZaECFYanco.ini");
    EXPECT_EQ(driver->ININame(), arquivo);
    // The file is opened afresh on each call, so the value comes from disk and not from the
    // driver's memory. The default of -1 tells a missing key from a stored 0.
    auto noArquivo = [&] { return TMemIniFile(arquivo).ReadFloat("Variaveis", "TotalPago", -1); };
    driver->AbreCupom();
    driver->VendeItem("1", "PRODUTO", "01", 1, 100, 0, "UN", "%", "D", -1);
    driver->SubtotalizaCupom(-1.50, "");
    EXPECT_TRUE(driver->EmPagamento());
    EXPECT_DOUBLE_EQ(noArquivo(), 0);
    driver->SubtotalizaCupom(-1.50, "");  // in payment: nothing sent
    driver->EfetuaPagamento("01", 50, "", false, 0);
    driver->EfetuaPagamento("01", 0, "", false, 0);  // adds nothing, keeps what was paid
    EXPECT_DOUBLE_EQ(driver->TotalPago(), 50);
    EXPECT_DOUBLE_EQ(noArquivo(), 50);
    {
        // A restart in the middle of the payments finds the amount paid.
        test::TDonoECFTeste outro;
        // This second driver is never activated and sends nothing, so its 50 can only come from
        // what the first one stored.
        EXPECT_DOUBLE_EQ(outro.Cria<TDAZaECFYanco>().TotalPago(), 50);
    }
    driver->EfetuaPagamento("02", 35, "", false, 0);
    EXPECT_DOUBLE_EQ(driver->TotalPago(), 85);
    driver->FechaCupom("VOLTE\nSEMPRE", 0);
    EXPECT_DOUBLE_EQ(noArquivo(), 0);
    EXPECT_FALSE(driver->EmPagamento());
    // A cancel outside payment puts it back to 0, even after a restart with a stale file.
    TIniFile(arquivo).WriteFloat("Variaveis", "TotalPago", 12.5);
    // The 12.5 was written to the file without the driver's knowledge. The cancel has to overwrite
    // it even though the driver itself holds no payment at this point.
    driver->CancelaCupom(0);
    EXPECT_DOUBLE_EQ(noArquivo(), 0);
    EXPECT_DOUBLE_EQ(driver->TotalPago(), 0);
    Termina();
}

// The script is in the order of the calls below it, and one call may take several commands.
// Several operations ask the status (25) first and choose their command from the answer.
TEST_F(YancoOperacoes, ReportsVouchersReadingsAndSmallCommands) {
    roteiro.Ativacao();
    // The first status says that an X reading is required, so LeituraX sends 121; the second says
    // the printer is free, and the same call sends 241 with the operator. The managerial report
    // makes the same choice between 120 and 240.
    roteiro.Ok("25", StatusYanco('3')).Ok("121");
    roteiro.Ok("25", StatusYanco('2')).Ok("241" + Largura("OPERADOR", 13));
    roteiro.Ok("221" + Largura("OPERADOR", 13));
    roteiro.Ok("25", StatusYanco('3')).Ok("120");
    roteiro.Ok("25", StatusYanco('2')).Ok("240" + std::string(13, ' '));
    // 46 + 46 + 3 characters make three lines of 46, the last one padded with spaces.
    const std::string longa = std::string(46, 'a') + std::string(46, 'b') + "fim";
    roteiro.Ok("2A0" + std::string(46, 'a')).Ok("2A0" + std::string(46, 'b')).Ok("2A0" + Largura("fim", 46));
    roteiro.Ok("2A0" + std::string(46, ' '));
    // Closing also depends on the status: here it ends the managerial report with 2C, and after
    // the voucher the status of an open sale makes it close with 1600.
    roteiro.Ok("25", StatusYanco('2', '5')).Ok("2C");
    // The names start at position 97 and take 15 characters each. A name of dashes is an unused
    // slot: it is left out of the list but still counts, so CARTAO keeps index 03. The table is
    // read once and serves both voucher attempts.
    roteiro.Ok("2E", std::string(97, '0') + Largura("DINHEIRO", 15) + Largura("---", 15) + Largura("CARTAO", 15));
    roteiro.Ok("132");
    roteiro.Ok("2B0" + Largura("via do cliente", 46)).Ok("2B0" + std::string(46, 'c')).Ok("2B0" + Largura("c", 46));
    roteiro.Ok("25", StatusYanco('2', '2')).Ok("1600" + std::string(168, ' '));
    roteiro.Ok("35002" + std::string(20, ' '));
    roteiro.Ok("26");
    roteiro.Ok("11" + Largura("MARIA DA SILVA", 13));
    // The letter after the time is the current setting. With V the call without an argument
    // switches it off with 080; with N a request for false sends no 08 command and a request for
    // true ends in 081.
    roteiro.Ok("34070", "10:30V").Ok("080");
    roteiro.Ok("34070", "10:30N");
    roteiro.Ok("34070", "10:30N").Ok("34070", "10:30N").Ok("081");
    roteiro.Ok("28" "010324" "050324" "00000000" "0");
    roteiro.Ok("28" "000000000000" "0001" "0005" "1");
    roteiro.Ok("2F", "linha 1\r\nlinha 2\r\n");
    Ativa();
    driver->SetOperador("OPERADOR");
    driver->LeituraX();
    driver->LeituraX();
    driver->ReducaoZ(TDateTime());
    driver->AbreRelatorioGerencial(1);
    driver->AbreRelatorioGerencial(1);
    driver->LinhaRelatorioGerencial(longa, 0);  // wrapped, never cut
    driver->LinhaRelatorioGerencial("", 0);
    driver->FechaRelatorio();
    EXPECT_EQ(MensagemDoErro<EDAZaECFErro>([&] { driver->AbreCupomVinculado("1", "02", "", 10); }),
              "Forma de Pagamento: 02 não foi cadastrada.");
    ASSERT_EQ(driver->FormasPagamento().Count(), 2);
    EXPECT_EQ(driver->FormasPagamento()[1].Indice, "03");
    EXPECT_EQ(driver->FormasPagamento()[1].Descricao, "CARTAO");
    driver->AbreCupomVinculado("1", "03", "", 10);
    driver->LinhaCupomVinculado("via do cliente");
    driver->LinhaCupomVinculado(std::string(47, 'c'));
    driver->FechaRelatorio();
    driver->CancelaItemVendido(2);
    driver->AbreGaveta();
    driver->IdentificaOperador("MARIA DA SILVA SANTOS");
    driver->MudaHorarioVerao();
    driver->MudaHorarioVerao(false);  // already off: nothing changes
    driver->MudaHorarioVerao(true);
    // Neither this call nor ChequePronto has a command in the script, so both must do without the
    // printer.
    driver->CancelaImpressaoCheque();
    EXPECT_FALSE(driver->ChequePronto());
    // Dates fill the first two fields and leave the reduction numbers as zeros, with a final 0; a
    // range of reductions does the reverse, with a final 1.
    driver->LeituraMemoriaFiscal(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5), false);
    driver->LeituraMemoriaFiscal(1, 5, false);
    // The old line shows that the reading replaces the list instead of adding to it. The line
    // break at the end of the reply must not produce an empty last entry.
    std::vector<std::string> linhas{"antiga"};
    driver->LeituraMemoriaFiscalSerial(1, 5, linhas, false);
    EXPECT_EQ(linhas, (std::vector<std::string>{"linha 1", "linha 2"}));
    Termina();
}

TEST_F(YancoOperacoes, RegistersTablesAndState) {
    roteiro.Ativacao();
    roteiro.Ok("34071", "S 01/03/24").Ok("34070", "9:05N");
    roteiro.Ok("34073", "  CN12.345.678/0001-90 ").Ok("34074", "IE 123.456  ");
    // A money register counts in cents and only its last 14 characters matter: the leading 123 is
    // dropped and 1234 gives 12.34. The two registers after it are added together, 1.00 + 0.50, to
    // give TotalAcrescimos.
    roteiro.Ok("34008", "12300000000001234").Ok("34004", "00000000000100").Ok("34005", "00000000000050");
    roteiro.Ok("34001", "00000001234567").Ok("34072", "abc");
    roteiro.Ok("2D0", "0000000SERIE1234507").Ok("2D0", "0000000SERIE1234507");
    // Each rate takes five characters, a flag and four digits in hundredths of a percent, so 80
    // characters hold 16 slots and 0700 is 7 %. The payment names follow from position 97, and the
    // two counters sit at 749 and 754.
    std::string tabelas = "0" + std::string("1800") + "0" + "0000" + "0" + "0700" + std::string(80 - 15, '0');
    tabelas += std::string(17, ' ') + std::string(450, ' ');
    tabelas.resize(760, ' ');
    tabelas.replace(749, 4, "0012");
    tabelas.replace(754, 4, "0034");
    // Three replies serve four reads, the two of NumCRO, that of NumCRZ and that of the rate
    // table, so one of them must be answered without a command.
    roteiro.Ok("2E", tabelas).Ok("2E", tabelas).Ok("2E", tabelas);
    roteiro.Ok("34054", "00000000001000").Ok("34055", "00000000000250");
    // Each status answers one Estado call of the loop below, in the same order.
    for (const std::string& s : {StatusYanco('2', '1'), StatusYanco('3', '1'), StatusYanco('4', '1'),
                                 StatusYanco('2', '2'), StatusYanco('2', '4')})
        roteiro.Ok("25", s);
    roteiro.Ok("25", StatusYanco('2', '1', '0', '1', "050324")).Ok("25", StatusYanco('2', '1', '0', '1'));
    roteiro.Ok("25", StatusYanco('2', '1', '0', '1', "050324"));
    Ativa();
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", driver->DataHora()), "01/03/2024 09:05");
    EXPECT_EQ(driver->CNPJ(), "12.345.678/0001-90");
    EXPECT_EQ(driver->IE(), "123.456");
    EXPECT_DOUBLE_EQ(driver->TotalCancelamentos(), 12.34);
    EXPECT_DOUBLE_EQ(driver->TotalAcrescimos(), 1.50);
    EXPECT_DOUBLE_EQ(driver->GrandeTotal(), 12345.67);
    EXPECT_DOUBLE_EQ(driver->Subtotal(), 0);  // not a number
    EXPECT_EQ(driver->NumSerie(), "SERIE12345");
    EXPECT_EQ(driver->NumVersao(), "07");  // cached from here on
    EXPECT_EQ(driver->NumVersao(), "07");
    EXPECT_EQ(driver->NumCRO(), "0012");
    EXPECT_EQ(driver->NumCRZ(), "0034");
    EXPECT_EQ(driver->NumCRO(), "0012");
    ASSERT_EQ(driver->Aliquotas().Count(), 2);  // a rate of zeros is no rate: the indices have a gap
    EXPECT_EQ(driver->Aliquotas()[0].Indice, "01");
    EXPECT_DOUBLE_EQ(driver->Aliquotas()[0].Aliquota, 18);
    EXPECT_EQ(driver->Aliquotas()[1].Indice, "03");
    EXPECT_DOUBLE_EQ(driver->Aliquotas()[1].Aliquota, 7);
    driver->LerTotaisAliquota();
    EXPECT_DOUBLE_EQ(driver->Aliquotas()[0].Total, 10);
    EXPECT_DOUBLE_EQ(driver->Aliquotas()[1].Total, 2.5);
    for (TDAZaECFEstado e : {estLivre, estRequerX, estBloqueada, estVenda, estPagamento}) EXPECT_EQ(driver->Estado(), e);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", driver->DataMovimento()), "05/03/2024");
    EXPECT_TRUE(driver->GavetaAberta());
    EXPECT_TRUE(driver->PoucoPapel());
    Termina();
    // After this the state is known without asking, as the script has already ended.
    driver->Desativar();
    EXPECT_EQ(driver->Estado(), estNaoInicializada);
}

}  // namespace
}  // namespace vantre
