// The Epson documents over a pseudo-terminal: items and their fields, the subtotal and its
// state, the footer, the consumer at the closing, cancellations with linked vouchers, reports,
// the whole non-fiscal voucher, the Z reduction and its recoveries, the operator and the PAF.
#include "EpsonPty.h"
#include "support/ecf/TempoECFManual.h"

namespace vantre {
namespace {

using std::string_literals::operator""s;
using test::Campos;

// Each test first queues the command frames it expects and their replies, then starts the peer and
// calls the driver. The script stamps consecutive sequence bytes while it is being written, so its
// steps must stand in the exact order in which the driver will send. An extra, lost or reordered
// command therefore no longer matches. What the tests read back is mostly the scripted reply under
// the driver's field names, and the fixture's destructor checks that the peer got to its end.
class EpsonDocumentos : public test::EpsonPty {};

TEST_F(EpsonDocumentos, ItemsOnAnFBIIIAndOnAnotherEpson) {
    AtivaSemIniciar("TM-T81FBIII");
    // The code loses its punctuation (AB-45.67/X becomes AB4567X), the unit its blanks, and the
    // numbers their decimal point: 1.5 with three decimals is 1500, 2.99 with two is 299.
    roteiro.Ok("0A12", "0000", {"AB4567X", "Arroz", "1500", "kg", "299", "T01", "3", "2", "N", "N"}, {"1"});
    Inicia();
    driver.Ativar();
    driver.VendeItem("AB-45.67/X", "Arroz", "T01", 1.5, 2.99, 0, " kg ", "$", "D", -1);
    EXPECT_EQ(driver.RespostasComando().Valor("NumUltItem"), "1");
    EXPECT_TRUE(peer.Finish(3000)) << peer.Failure();
}

TEST_F(EpsonDocumentos, ItemsOnAnEpsonWithoutFBIIIAndTheirDiscount) {
    // Only the submodel in the activation's serial reply differs from the previous test; it moves
    // the item from 0A12 to 0A02, which lacks the four trailing fields.
    AtivaSemIniciar("TM-H6000");
    roteiro.Ok("0A02", "0000", {"AB4567X", "Arroz", "1500", "kg", "299", "T01"}, {"1"});
    // The discount is a command of its own after the item: 10 percent travels as 1000 under
    // extension 0005. The 449 is a canned reply, not a computed total.
    roteiro.Ok("0A04", "0005", {"1000"}, {"449"});
    Inicia();
    driver.Ativar();
    driver.VendeItem("AB-45.67/X", "Arroz", "T01", 1.5, 2.99, 10, "kg", "%", "D", -1);
    EXPECT_EQ(driver.RespostasComando().Valor("SubTotal"), "449");
}

TEST_F(EpsonDocumentos, SubtotalPaymentsAndTheFooter) {
    AtivaSemIniciar();
    std::vector<std::string> f(11, "0");
    f[10] = "1";  // the printer still says "selling"
    // These two replies serve Estado(), not the subtotal. By themselves they say "selling", so
    // estPagamento has to come from the driver remembering its own subtotal.
    roteiro.Ok("0810", "0000", {}, {"0"}, "0000", 0xC001);
    roteiro.Ok("0A0A", "0000", {}, f, "0000", 0xC001);
    // An adjustment of -1.5 is sent unsigned as 150, with extension 0006 for an amount where a
    // percentage used 0005.
    roteiro.Ok("0A04", "0006", {"150"}, {"350"});
    roteiro.Ok("0A05", "0000", {"1", "500", "obs", ""}, {"500", "150"});
    std::string obs;
    Campos linhas;
    for (int i = 1; i <= 10; ++i) {
        obs += "linha " + std::to_string(i) + "\n";
        if (i <= 8) linhas.push_back("linha " + std::to_string(i));
    }
    roteiro.Ok("0A22", "0000", linhas);
    roteiro.Ok("0A06", "0001", {}, {"12", "500", "150"});
    // No 0A22 stands before this second closing, so a footer of blanks that was sent anyway would
    // break the script.
    roteiro.Ok("0A06", "0001", {}, {"13", "0", "0"});
    Inicia();
    driver.Ativar();
    driver.SubtotalizaCupom(0, "");  // nothing sent
    EXPECT_EQ(driver.Estado(), estPagamento);
    driver.SubtotalizaCupom(-1.5, "");
    driver.EfetuaPagamento("1", 5, "obs", false, 0);
    EXPECT_EQ(driver.RespostasComando().Valor("TotalTroco"), "150");
    driver.FechaCupom(obs, 0);
    EXPECT_EQ(driver.RespostasComando().Valor("NumCCF"), "12");
    driver.FechaCupom("   ", 0);  // no footer block
}

// The consumer's block at the closing is the printer's to refuse: the coupon closes without it,
// and only an accepted block counts as sent (the next closing sends it again).
TEST_F(EpsonDocumentos, AConsumerRefusedAtTheClosingIsLeftOutOfTheClosing) {
    AtivaSemIniciar();
    // The refusal must not escape from FechaCupom, and the block is not tried again in the same
    // closing: the next frame expected is 0A06.
    roteiro.Erro("0A20", "0002", {"12345678909", "Fulano", "", ""}, "0A29");
    roteiro.Ok("0A06", "0001", {}, {"1", "0", "0"});
    roteiro.Ok("0A20", "0002", {"12345678909", "Fulano", "", ""});
    roteiro.Ok("0A06", "0001", {}, {"2", "0", "0"});
    Inicia();
    driver.Ativar();
    driver.Consumidor().AtribuiConsumidor("12345678909", "Fulano", "");
    driver.FechaCupom("", 0);
    EXPECT_EQ(driver.RespostasComando().Valor("NumCCF"), "1");
    EXPECT_FALSE(driver.Consumidor().Enviado());
    driver.FechaCupom("", 0);
    EXPECT_EQ(driver.RespostasComando().Valor("NumCCF"), "2");
    EXPECT_TRUE(driver.Consumidor().Enviado());
}

TEST_F(EpsonDocumentos, CancellingWithALinkedVoucherReversesItFirst) {
    AtivaSemIniciar();
    // Return code 0A15 asks for the linked voucher to be cancelled first. The driver looks up the
    // last document, reverses voucher 120, closes the reversal, and then repeats the same 0A18.
    roteiro.Erro("0A18", "0008", {"1"}, "0A15");
    roteiro.Ok("0908", "0000", {}, {"27"});
    Campos c907(13, "0");
    c907[0] = "120";
    // The last field is the number just below the vouchers: with 120 and 119 there is one to
    // reverse, 120 itself.
    c907[12] = "119";
    roteiro.Ok("0907", "0000", {}, c907);
    roteiro.Ok("0E30", "0001", {"", "", "", "120"});
    roteiro.Ok("0810", "0000", {}, {"0"}, "0000", 0xC002);
    roteiro.Ok("0E06", "0001", {});
    roteiro.Ok("0A18", "0008", {"1"}, {"0", "1000"});
    Inicia();
    driver.Ativar();
    driver.CancelaCupom(0);
    EXPECT_EQ(driver.RespostasComando().Valor("ValorCancelado"), "1000");
}

TEST_F(EpsonDocumentos, LinkedVouchersAreReversedOneOrAll) {
    AtivaSemIniciar();
    Campos c907(13, "0");
    // The blanks around both numbers check that they are trimmed before being used as numbers.
    c907[0] = " 120";
    c907[12] = "117 ";
    // One reversal takes three exchanges: 0E30 with the voucher's number, a state query, and the
    // 0E06 that closes the document.
    auto estorno = [&](const char* coo) {
        roteiro.Ok("0E30", "0001", {"", "", "", coo});
        roteiro.Ok("0810", "0000", {}, {"0"}, "0000", 0xC002);
        roteiro.Ok("0E06", "0001", {});
    };
    roteiro.Ok("0908", "0000", {}, {"27"});
    roteiro.Ok("0907", "0000", {}, c907);
    estorno("120");
    // The second call asks for type and counters again. The canned counters have not moved, so it
    // starts at 120 once more and goes down to 118, stopping above 117.
    roteiro.Ok("0908", "0000", {}, {"27"});
    roteiro.Ok("0907", "0000", {}, c907);
    estorno("120");
    estorno("119");
    estorno("118");
    roteiro.Ok("0908", "0000", {}, {"1"});
    Inicia();
    driver.Ativar();
    EXPECT_EQ(driver.EstornaCCD(false), 1);
    EXPECT_EQ(driver.EstornaCCD(true), 3);
    EXPECT_EQ(driver.EstornaCCD(true), 0);  // the last document is no linked voucher
}

TEST_F(EpsonDocumentos, ReportsLinesAndTheirLimit) {
    AtivaSemIniciar();
    roteiro.Ok("0E01", "0004", {"1"});
    // Indexes 0 and 1 both go out as report 1.
    roteiro.Ok("0E01", "0004", {"1"});
    roteiro.Ok("0E02", "0000", {"um"});
    // Here 0E01 is a return code, not the opening command above. After this refusal the script
    // expects a state query and the closing 0E06, and "tres" appears in no step.
    roteiro.Erro("0E02", "0000", {"dois"}, "0E01");
    roteiro.Ok("0810", "0000", {}, {"0"}, "0000", 0xC002);
    roteiro.Ok("0E06", "0001", {});
    roteiro.Ok("0901", "0000", {}, {"1"});
    roteiro.Ok("050D", "0000", {"1"}, {"Dinheiro", "N"});
    Inicia();
    driver.Ativar();
    driver.AbreRelatorioGerencial(0);
    driver.AbreRelatorioGerencial(1);
    EXPECT_NE(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.LinhaRelatorioGerencial("um\ndois\ntres", 0); })
                  .find("Erro: 0E01 - Número de linhas em documento excedido."),
              std::string::npos);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.AbreCupomVinculado("", "9", "", 10); }),
              "Forma de Pagamento: 9 não foi cadastrada.")
        << "the forms are loaded first";
}

TEST_F(EpsonDocumentos, AWholeNonFiscalVoucherRetriesItsClosingWithoutTheMessage) {
    AtivaSemIniciar();
    roteiro.Ok("0E01", "0000", {""});
    roteiro.Ok("0E15", "0000", {"01", "1000"});
    roteiro.Ok("0E1A", "0000", {"1", "1000", "", ""});
    // The one-line message is padded with empty fields to the block's eight.
    roteiro.Ok("0A22", "0000", {"promo", "", "", "", "", "", "", ""});
    // The refused closing is repeated without a new 0A22. The owner's call list shows the same
    // thing: FechaNaoFiscal(promo), then FechaNaoFiscal().
    roteiro.Erro("0E06", "0001", {}, "0A27");
    roteiro.Ok("0E06", "0001", {});
    Inicia();
    driver.Ativar();
    driver.NaoFiscalCompleto("01", 10, "1", "promo", 0);
    EXPECT_EQ(dono.Chamadas, (std::vector<std::string>{"AbreNaoFiscal", "RegistraItemNaoFiscal(01, 10)",
                                                        "SubtotalizaNaoFiscal", "EfetuaPagamentoNaoFiscal(1, 10)",
                                                        "FechaNaoFiscal(promo)", "FechaNaoFiscal()"}));
}

TEST_F(EpsonDocumentos, ZReductionKeepsNearThePrintersClockAndRecoversOnce) {
    AtivaSemIniciar();
    // The printer says 10:00:00 and the caller asks for 11:00:00, so the time sent is held to five
    // minutes ahead, 10:05:00. When that is refused too, the retry leaves date and time empty.
    roteiro.Ok("0502", "0000", {}, {"01032024", "100000"});
    roteiro.Erro("0801", "0001", {"01032024", "100500"}, "0503");
    roteiro.Ok("0801", "0000", {"", ""});
    // A printer that keeps refusing: one recovery, then the refusal.
    roteiro.Erro("0801", "0000", {"", ""}, "0107");
    roteiro.Erro("0801", "0000", {"", ""}, "0107");
    Inicia();
    driver.Ativar();
    driver.ReducaoZ(EncodeDateTime(2024, 3, 1, 11, 0, 0));
    // A zero date skips the clock query and goes straight to the empty form, so the recovery
    // repeats an identical command. The second refusal reaches the caller.
    EXPECT_NE(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.ReducaoZ(TDateTime()); }).find("Erro: 0107"),
              std::string::npos);
}

TEST_F(EpsonDocumentos, OperatorAndProgramIdentification) {
    AtivaSemIniciar();
    // " maria " and "Maria " count as the same operator once blanks and case are ignored, so no
    // 0550 follows. "MARIA" against "Joao" does need one.
    roteiro.Ok("0551", "0000", {}, {" maria "});
    roteiro.Ok("0551", "0000", {}, {"MARIA"});
    roteiro.Ok("0550", "0001", {"Joao"});
    Campos c907(13, "7");
    // After the change of operator the driver queries 0907, and an accepted answer ends its wait.
    roteiro.Ok("0907", "0000", {}, c907);
    Inicia();
    driver.Ativar();
    driver.IdentificaOperador("Maria ");
    driver.IdentificaOperador("Joao");
    driver.IdentificaPAF("Vantre 1.0", std::string(50, 'a'));
    const std::string paf = driver.PAF();
    EXPECT_EQ(paf.size(), 85u);
    // Both parts are fitted to 42 characters, the second argument first: 50 letters are cut to 42,
    // and the 10 of "Vantre 1.0" get 32 blanks. With the bar that makes 85.
    EXPECT_EQ(paf, std::string(42, 'a') + "|" + "Vantre 1.0" + std::string(32, ' '));
}

TEST_F(EpsonDocumentos, TheWaitForANewOperatorEndsSilentlyAtItsDeadline) {
    test::TempoECFManual tempo;  // moves only with the wait's pauses of 100 ms
    AtivaSemIniciar();
    roteiro.Ok("0551", "0000", {}, {"MARIA"});
    roteiro.Ok("0550", "0001", {"Joao"});
    // These refusals keep the wait going; neither they nor the expired limit may reach the caller
    // as an exception.
    for (int i = 0; i < 5; ++i) roteiro.Erro("0907", "0000", {}, "0101");
    Inicia();
    driver.Ativar();
    driver.SetLimiteEsperaMs(300);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.IdentificaOperador("Joao"); }), "sem erro");
    // The limit is 300 ms, so the bound leaves room for two more pauses of 100 ms.
    EXPECT_LE(tempo.Dormido(), 500);
}

}  // namespace
}  // namespace vantre
