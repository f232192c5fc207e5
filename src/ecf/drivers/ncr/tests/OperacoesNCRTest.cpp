// The NCR operations over the pseudo-terminal: the parameters each one sends, the fields it reads
// back, the tables, the state and the refusals made before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NCRTeste.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::CodecNCR;
using test::kACKNCR;
using test::kENQNCR;
using test::QuadroNCR;

// Each test queues its exchanges in wire order, starts the peer with Inicia and only then calls
// the driver, so the Ok lines must follow the exact order of the commands the driver will send. Ok
// draws the next sequence byte by itself, which is why Ativacao has to come first: it puts the
// counter at 4. An exchange that is missing, added or moved shifts the sequence of those after it.
class NCROperacoes : public test::NCRPty {
protected:
    // 160, then 161 and 72 for each rate, as the table loader asks.
    void Aliquotas(const std::vector<std::string>& centesimos) {
        Ok(160, {"1"}, CampoNumerico(int64_t(centesimos.size()), 2));
        for (size_t i = 0; i < centesimos.size(); ++i) {
            Ok(161, {"1", CampoNumerico(int64_t(i + 1), 2)}, centesimos[i] + "000000" "000000" "1");
            // Command 72 wants the rate without its hundredths and without leading zeros: "0500"
            // becomes 500, then 5, and is sent as "5".
            const std::string decimal = std::to_string(std::stoi(centesimos[i]) / 100);
            Ok(72, {"1", decimal}, std::string(18, '0') + "000000000000001250");
        }
    }
};

TEST_F(NCROperacoes, ItemsSendTheTruncatedTotalAndTheirTaxParameters) {
    Ativacao();
    Ok(30, {"1", "CAFE", "3", "UN", "0,333", "0,99", "3", "0,00"});  // 3 x 0.333: 0.999 truncated
    // The rates are asked for between the first and the second item: "F" needs no table, while the
    // index "2" does. Nothing is scripted for a second load, so the later calls to Aliquotas()
    // must be served from the table already in memory.
    Aliquotas({"1800", "0500"});
    Ok(30, {"2", "PAO", "1", "KG", "12,5", "12,5", "1", "5,00"});  // rate 2: the second loaded
    Ok(31, {"0", "1,25"});                                        // 10 % of 12.50
    Ok(30, {"3", "AGUA", "2", "UN", "1", "2", "2", "0,00"});       // I
    Ok(33, {"0", "1"});                                           // a surcharge of value
    Ok(30, {"4", "SERVICO", "1", "UN", "1", "1", "4", "0,00"});    // N
    Inicia();
    driver.VendeItem("1", "CAFE", "F", 3, 0.333, 0, "UN", "%", "D", -1);
    driver.VendeItem("2", "PAO", "2", 1, 12.5, 10, "KG", "%", "D", -1);
    driver.VendeItem("3", "AGUA", "I", 2, 1, 1, "UN", "$", "A", -1);
    driver.VendeItem("4", "SERVICO", "N", 1, 1, 0, "UN", "%", "D", -1);
    ASSERT_EQ(driver.Aliquotas().Count(), 2);
    EXPECT_DOUBLE_EQ(driver.Aliquotas()[1].Aliquota, 5.0);
    // The 18 digits ending in 1250 come back as 1250.0, while command 69's total ending in 12345
    // is read as 123.45.
    EXPECT_DOUBLE_EQ(driver.Aliquotas()[1].Total, 1250.0);
    Conclui();
}

TEST_F(NCROperacoes, ALongDescriptionIsCutSoTheBlockFitsItsLengthByte) {
    Ativacao();
    const std::string descricao(240, 'D');
    // The other fields take 23 bytes with their terminators: 232 are left for the description.
    const std::vector<std::string> params = {"1", descricao.substr(0, 232), "1", "UN", "2,5", "2,5", "3", "0,00"};
    // The frame is built by hand because its length byte is checked before use. Proximo has
    // already stored the number in seq_, so the reply below must use seq_ and not draw another.
    const std::string quadro = QuadroNCR(Proximo(), 30, params);
    // Byte 3 is LEN, after SOH, sequence and command. Uncut, 240 + 23 = 263 would wrap to 7 in a
    // single byte, and the printer would take the rest of the block for something else.
    ASSERT_EQ(uint8_t(quadro[3]), 255);
    peer.Respond(quadro, kACKNCR);
    peer.Respond(kENQNCR, CodecNCR::Resposta(seq_, 30, ""));
    Inicia();
    driver.VendeItem("1", descricao, "F", 1, 2.5, 0, "UN", "%", "D", -1);
    // Any other block above 255 bytes is refused before it is sent.
    const std::string erro = test::MensagemDoErro<EDAZaECFCMDInvalido>(
        [&] { driver.EfetuaPagamento("01", 10, std::string(300, 'o'), false, 0); });
    EXPECT_NE(erro.find("255"), std::string::npos) << erro;
    Conclui();
    // The error alone would not prove that nothing left the driver, so the bytes the peer got are
    // searched too.
    EXPECT_EQ(peer.Received().find(std::string(300, 'o')), std::string::npos);
}

TEST_F(NCROperacoes, SubtotalPaymentAndCloseWithTheObservationsFirstTwoLines) {
    Ativacao();
    Ok(36);                   // SubtotalizaCupom(0): 36 only
    // The sign picks the command and only the amount travels: -2 goes as 38 with "2", +2 as 40
    // with "2".
    Ok(38, {"2"});            // -2: 38, then 36
    Ok(36);
    Proximo();                // +2: 38 is written and then 40, so the sequence moves by two
    Ok(40, {"2"});
    Ok(36);
    Ok(42, {"01", "1", "10,5", "obs"});
    // The message has three lines and 233 takes two parameters, so "linha tres" is dropped without
    // an error.
    Ok(233, {"linha um", "linha dois"});
    Ok(22);
    Ok(205, {"7"});  // PulaLinhas(0): LinhasEntreCupons
    Ok(11, {"1"});
    Inicia();
    driver.SubtotalizaCupom(0, "");
    driver.SubtotalizaCupom(-2, "");
    driver.SubtotalizaCupom(2, "");
    driver.EfetuaPagamento("01", 10.5, "obs", false, 0);
    driver.FechaCupom("linha um\nlinha dois\nlinha tres", 0);
    driver.PulaLinhas(0);
    driver.MudaHorarioVerao(true);
    Conclui();
}

TEST_F(NCROperacoes, CancellingWithNothingOpenAndWithAPayment) {
    Ativacao();
    // The answer "0" ends the first CancelaCupom at once with the error, so the next 68 already
    // belongs to the second call.
    Ok(68, {}, "0");
    Ok(68, {}, "1");
    // With "1" the second call goes on to read the payments, as 224 announces two entries and 225
    // fetches them one at a time. Command 211 must go out before 22 and 37.
    Ok(224, {}, "000200000002");
    Ok(225, {"1"}, "0101101" + std::string(18, '0'));
    Ok(225, {"2"}, "0201202" + std::string(18, '0'));  // the first entry of kind "2"
    Ok(211, {"02", "1", "0"});
    Ok(22);
    Ok(37);
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.CancelaCupom(0); }),
              "Não existe documento para ser cancelado.");
    driver.CancelaCupom(0);
    Conclui();
}

TEST_F(NCROperacoes, ALinkedVoucherNeedsAPaymentOfItsForm) {
    Ativacao();
    Ok(224, {}, "000100000001");
    Ok(225, {"1"}, "0101101" + std::string(18, '0'));
    // The refused call leaves nothing cached: the second one reads 224 and 225 again before it
    // sends 210.
    Ok(224, {}, "000100000001");
    Ok(225, {"1"}, "0101101" + std::string(18, '0'));
    Ok(210, {"01", "1", "0"});
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.AbreCupomVinculado("", "02", "", 1); }),
              "Não registrado nenhum pagamento para comprovante vinculado.");
    driver.AbreCupomVinculado("", "01", "", 1);
    Conclui();
}

TEST_F(NCROperacoes, PaymentFormsAreProgrammedAtTheFirstFreePosition) {
    Ativacao();
    Ok(167, {}, "02");
    Ok(168);
    Ok(169, {}, "02");
    // The leading digit of 166's reply is the linked voucher flag ("1" for CARTAO, "0" for
    // CHEQUE), followed by a description padded to 15 characters.
    Ok(166, {"02"}, "1CARTAO         0000000000001");
    Ok(169, {}, "03");
    Ok(166, {"03"}, "0CHEQUE         0000000000001");
    // Positions 2 and 3 are taken, so 4 is used and the "25" passed in is not. The description is
    // cut to 15 characters, "TICKET REFEICAO".
    Ok(109, {"4", "1", "TICKET REFEICAO"});
    Inicia();
    ASSERT_EQ(driver.FormasPagamento().Count(), 2);
    EXPECT_TRUE(driver.FormasPagamento()[0].PermiteVinculado);
    std::string descricao = "TICKET REFEICAO LONGO";
    driver.ProgramaFormaPagamento(descricao, true, "25");
    // No further read is scripted, so the new form has to be added to the list in memory.
    ASSERT_EQ(driver.FormasPagamento().Count(), 3);
    EXPECT_EQ(driver.FormasPagamento()[2].Indice, "4");
    Conclui();
}

TEST_F(NCROperacoes, NoFreePositionIsRefusedBeforeSending) {
    Ativacao();
    Ok(167, {}, "19");
    Ok(168);
    // Positions 2 to 20 make 19 forms and leave none free. No 109 is scripted, so one sent by
    // mistake would break the exchange.
    for (int i = 2; i <= 20; ++i) {
        Ok(169, {}, CampoNumerico(i, 2));
        Ok(166, {CampoNumerico(i, 2)}, "0FORMA          0000000000001");
    }
    Inicia();
    EXPECT_EQ(driver.FormasPagamento().Count(), 19);
    std::string d = "NOVA";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ProgramaFormaPagamento(d, false, ""); }),
              "Não há espaço para programar novas Formas de Pagamento");
    Conclui();
}

TEST_F(NCROperacoes, ReadsCountersTotalsAndTheIdleCode) {
    Ativacao();
    Ok(220, {"02"}, "000042");
    Ok(69, {"10"}, "000000000000012345");
    // VendaBruta asks for 69 again and takes 71 from it: 123.45 - 23.45 = 100.00.
    Ok(69, {"10"}, "000000000000012345");
    Ok(71, {"10"}, "000000000000002345");
    const int s = Proximo();
    peer.Respond(QuadroNCR(s, 70, {"95"}), kACKNCR);
    peer.Respond(kENQNCR, CodecNCR::Recusa(12, 15));
    // One reply serves NumLoja, CNPJ and IE, cut at 3, 20 and 20 characters. The padding of the
    // last two is kept.
    Ok(3, {"0"}, "001" + std::string("12345678000199      ") + "ISENTO              " + std::string(20, ' '));
    // The digits are 161226 for the date, 090000 for the time and a last "1" that makes
    // HorarioVerao true without another command.
    Ok(12, {}, "1612260900001");
    Ok(65, {}, "0000000");
    Inicia();
    EXPECT_EQ(driver.NumCupom(), "000042");
    EXPECT_DOUBLE_EQ(driver.GrandeTotal(), 123.45);
    EXPECT_DOUBLE_EQ(driver.VendaBruta(), 100.0);
    EXPECT_DOUBLE_EQ(driver.Subtotal(), 0.0);  // 012/015: nothing open
    EXPECT_EQ(driver.NumLoja(), "001");
    EXPECT_EQ(driver.CNPJ(), "12345678000199      ");
    EXPECT_EQ(driver.IE(), "ISENTO              ");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", driver.DataHora()), "16/12/2026 09:00:00");
    EXPECT_TRUE(driver.HorarioVerao());
    EXPECT_EQ(driver.DataMovimento(), TDateTime());
    Conclui();
}

struct CasoEstado {
    std::string relogio;  // command 12's date and time
    TDAZaECFEstado estado;
};

class NCREstado : public test::NCRPty, public ::testing::WithParamInterface<CasoEstado> {};

TEST_P(NCREstado, ADayNotOpenedAsksForXOrIsBlockedAfterTwoOClock) {
    Ativacao();
    Ok(65, {}, "1000000");
    // Command 60 gives 14/12/26 as its date. With the clock at 09:00 on the 16th the state is
    // estRequerX, and at 01:00 on the 15th it is estBloqueada.
    Ok(60, {}, "0" "141226" "000000" "000000" "0" "0000" "000000" "000" + std::string(18, '0') + "000000");
    Ok(12, {}, GetParam().relogio + "0");
    Ok(64, {}, "1500000000");
    Inicia();
    EXPECT_EQ(driver.Estado(), GetParam().estado);
    Conclui();
}

INSTANTIATE_TEST_SUITE_P(Dezembro, NCREstado,
                         ::testing::Values(CasoEstado{"161226090000", estRequerX},
                                           CasoEstado{"151226010000", estBloqueada}));

TEST_F(NCROperacoes, StateFromTheDocumentAndItsPhase) {
    Ativacao();
    // The first two digits are the document and the next two its phase: 0404 and 0400 share the
    // document 04, and only the phase separates estPagamento from estVenda.
    const std::pair<std::string, TDAZaECFEstado> casos[] = {
        {"15000000", estLivre}, {"04040000", estPagamento}, {"04000000", estVenda},
        {"14000000", estRelatorio}, {"07000000", estNaoFiscal}, {"99000000", estDesconhecido}};
    for (const auto& c : casos) {
        Ok(65, {}, "1141226");
        Ok(64, {}, c.first + "00");
    }
    // A leading "9" from 65 outweighs 64, whose code 1500 gave estLivre in the first case.
    Ok(65, {}, "9141226");
    Ok(64, {}, "1500000000");
    Inicia();
    for (const auto& c : casos) EXPECT_EQ(driver.Estado(), c.second) << c.first;
    EXPECT_EQ(driver.Estado(), estRequerZ);
    Conclui();
}

TEST_F(NCROperacoes, ReportsAreWrappedAtTheColumnsOneLinePerCommand) {
    Ativacao();
    Ok(28, {"1"});
    // The 40 comes from the columns in Ativacao's 187 reply: 42 characters before the line break
    // make one full line and "bb", and the text after the break starts a new command.
    Ok(204, {std::string(40, 'a')});
    Ok(204, {"bb"});
    Ok(204, {"c"});
    const int s = Proximo();
    peer.Respond(QuadroNCR(s, 22), kACKNCR);
    peer.Respond(kENQNCR, CodecNCR::Recusa(12, 15));  // nothing open: ignored
    // The payee is cut from 45 to 40 characters. The bank "001" and the date are not sent.
    Ok(232, {"10,5", std::string(40, 'F'), "CIDADE", "obs"});
    Inicia();
    driver.AbreRelatorioGerencial(0);
    driver.LinhaRelatorioGerencial(std::string(40, 'a') + "bb\nc", 0);
    driver.FechaRelatorio();
    driver.ImprimeCheque("001", 10.5, std::string(45, 'F'), "CIDADE", TDateTime(), "obs");
    Conclui();
}

}  // namespace
}  // namespace vantre
