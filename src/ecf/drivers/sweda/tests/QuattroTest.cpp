// The Quattro printers over a pseudo-terminal: the numbered errors, the golden sale, the lines
// around a frame, the end of paper, the state from "28" and the "56" queries, the item and
// cheque commands, the cheque layouts.
#include <fstream>

#include "SwedaSTXTeste.h"
#include "SwedaTeste.h"
#include "base/Exception.h"
#include "ecf/drivers/sweda/DAZaECFQuattro.h"

namespace vantre {
namespace {

using test::QuadroTexto;
using test::RespostaCampos;

// Feeds literal replies to the static classifier with "0042" as the last accepted sequence, so no
// port is needed. Codes without a description, such as 21, keep the printer's own text as the
// error.
TEST(QuattroRespostas, EachReplyIsClassifiedByItsCode) {
    struct Caso {
        std::string resposta, erro;
        bool verifique, fimDePapel;
    };
    const Caso casos[] = {
        {".-P002}", "Comando não foi enviado a Impressora.", true, false},
        {".-P003}", "Impressora fora de linha ou sem papel.", true, false},
        {".-P004}", "Não foi recebida a resposta da Impressora.", true, false},
        {".-P001  0000}", "Impressora fora de linha\r\n", true, false},
        {".-P005  0042}", "FIM DE PAPEL", false, true},
        {".-P005  0043}", "", false, false},
        {"", "Impressora não está respondendo.", false, false},
        {".-0001ERRO:         02}", "O parâmetro de código enviado no comando não pode ser zero.", false, false},
        {".-0001ERRO:         68}", "Impressora sem papel.", false, true},
        {".-0001ERRO:         87}",
         "Cancelamento de item em cupom com acréscimo / Apenas um acréscimo por cupom / Apenas um desconto no "
         "subtotal por cupom / Nenhum item após acréscimo ou desconto no subtotal.",
         false, false},
        {".-0001ERRO:         21}", "ERRO:         21", false, false},
        {".-0001ERRO:        099}", "ERRO:        099", false, false},
        {".+0042}", "", false, false},
    };
    for (const Caso& c : casos) {
        // The classifier may rewrite its argument, so each case works on a copy.
        std::string r = c.resposta;
        const auto a = TDAZaECFQuattro::ClassificaRespostaQuattro(r, "0042");
        EXPECT_EQ(a.Erro, c.erro) << c.resposta;
        EXPECT_EQ(a.Verifique, c.verifique) << c.resposta;
        EXPECT_EQ(a.FimDePapel, c.fimDePapel) << c.resposta;
    }
    // An empty reply is turned into one with code 98, which callers then see in place of the empty
    // text.
    std::string r;
    TDAZaECFQuattro::ClassificaRespostaQuattro(r, "");
    EXPECT_EQ(r, ".-0001ERRO:         98}");
    // A code that is not a number raises a conversion error rather than becoming an unknown code.
    r = ".-0001ERRO:         AB}";
    EXPECT_THROW(TDAZaECFQuattro::ClassificaRespostaQuattro(r, ""), EConvertError);
    for (int codigo : {2, 20, 23, 25, 49, 77, 98}) EXPECT_FALSE(TDAZaECFQuattro::DescricaoErroQuattro(codigo).empty());
    // An empty description is what makes the classifier fall back to the printer's text, as in the
    // row for code 21 above.
    for (int codigo : {0, 1, 21, 22, 24, 30, 41, 46, 47, 48, 74, 82, 99})
        EXPECT_TRUE(TDAZaECFQuattro::DescricaoErroQuattro(codigo).empty()) << codigo;
}

// The "28" status of a Quattro: flag Z at 18, the subtotal at 19..30, "!" at 40, the daylight-
// saving flag at 54, the amount to pay at 100..111, flag X at 124.
std::string Status28Quattro(char z = 'N', char x = 'S', const std::string& subtotal = "000000000000",
                            const std::string& aPagar = "000000000000") {
    // Fields are laid over a 125-character reply by 1-based position. The "!" at 40 is followed by
    // 010324 and 1030, that is 1 March 2024 at 10:30.
    return RespostaCampos(".+0000", 125, {{18, std::string(1, z)}, {19, subtotal}, {40, "!0103241030"}, {100, aPagar},
                                          {124, std::string(1, x)}});
}

class QuattroNoPty : public test::TextoNoPty<TDAZaECFQuattro> {
protected:
    // Activation sends "5604"; after the echoed 04, the reply carries the version 01.05. Tests
    // that script their own replies must queue this one first.
    void Ativacao() { roteiro.Ok("5604", ".+0401.05}"); }
};

TEST_F(QuattroNoPty, TheGoldenSaleTranscriptHoldsByteForByte) {
    // The transcript also covers the activation, so Ativacao is not called here. It returns the
    // bytes the driver is expected to send.
    const std::string esperado = test::TocaTranscricao(peer, test::PastaDoFonte(__FILE__) + "golden/venda_quattro.hex");
    Ativa();
    EXPECT_EQ(driver.NumVersao(), "01.05");
    test::VendaDeOuro(driver);
    Termina();
    // Compared as hexadecimal so that a difference in control bytes is readable in the failure
    // text.
    EXPECT_EQ(test::HexDosBytes(peer.Received()), test::HexDosBytes(esperado));
}

TEST_F(QuattroNoPty, RtsDropsAfterTheFrameWhenCtsIsOffAndDtrIsNotDropped) {
    Ativacao();
    // RTS starts raised, so finding it low at the end proves that the driver lowered it.
    linhas->SetRTS(0, true);
    linhas->SetCTS(false);
    Ativa();
    Termina();
    EXPECT_FALSE(linhas->RTS());
    // The history is searched because a DTR dropped and raised again would not show in the final
    // state.
    for (const std::string& h : linhas->Historico()) EXPECT_NE(h, "DTR-");
}

TEST_F(QuattroNoPty, Code68IsTheEndOfPaperAndAnEmptyReplyIsCode98) {
    Ativacao();
    // The same reply is queued twice: the first raises the out-of-paper error, and the second is
    // accepted once that error is set to be ignored.
    roteiro.Ok("13N", ".-0001ERRO:         68}").Ok("13N", ".-0001ERRO:         68}");
    Ativa();
    EXPECT_THROW(driver.EnviaComando("13N"), EDAZaECFSemPapel);
    driver.SetIgnorarErroSemPapel(true);
    EXPECT_NO_THROW(driver.EnviaComando("13N"));
    Termina();
}

TEST_F(QuattroNoPty, TheStateComesFromTheStatusAndTheQueries) {
    Ativacao();
    // F at position 18 requires a Z at once, with no further query. With N there, the driver asks
    // "5608", "5606" and "5605" in turn, and three negative answers mean free. In the next round
    // SS to "5606" already means a sale, so "5605" is not asked.
    roteiro.Ok("28", Status28Quattro('F'))
        .Ok("28", ".+0000}")  // no "!": the last state stays
        .Ok("28", Status28Quattro())
        .Ok("5608", ".+08NN}")
        .Ok("5606", ".+06NN}")
        .Ok("5605", ".+05N}")
        .Ok("28", Status28Quattro())
        .Ok("5608", ".+08NN}")
        .Ok("5606", ".+06SS}")
        .Ok("28", Status28Quattro());
    Ativa();
    EXPECT_EQ(driver.Estado(), estRequerZ);
    EXPECT_EQ(driver.Estado(), estRequerZ);
    EXPECT_EQ(driver.Estado(), estLivre);
    EXPECT_EQ(driver.Estado(), estVenda);
    driver.SubtotalizaCupom(0, "");  // sends nothing, but the coupon is now in its payment
    // The last "28" has no queries queued behind it: the payment state comes from what the driver
    // remembers, since the status is the same as in the sale before.
    EXPECT_EQ(driver.Estado(), estPagamento);
    Termina();
}

TEST_F(QuattroNoPty, ItemReportAndChequeCommands) {
    Ativacao();
    // With long descriptions on, the 68 characters are split: the first 23 go before the rate, and
    // these 45 go after it, padded with 35 blanks to 80.
    const std::string extra = std::string(45, 'X');
    // In the item command the code fills 13 characters, and quantity 1 and price 2.50 go in
    // thousandths, as 1000 and 2500.
    roteiro.Ok("5610", ".+10S}")
        .Ok("01" + std::string("1").append(12, ' ') + "0001000000002500" + std::string(12, ' ') + "~" +
            std::string(23, 'D') + "T01" + extra + std::string(35, ' '))
        .Ok("5605", ".+05S}")
        .Imprime("08")
        .Ok("5606", ".+06S}")
        .Imprime("12");
    // Each cheque field has its own command: the date goes as ddmmyy, and 123.45 goes in cents
    // over 12 digits.
    for (const char* c : {"5901FULANO", "5902SAO PAULO", "5903010324", "5904000000012345", "5905OBS", "5906",
                          "5907Real", "5908Reais"})
        roteiro.Ok(c);
    // Bank "1" is sent as 001, and the command ends with the layout that AchaModeloBanco gives for
    // it.
    roteiro.Imprime("5909001S08080607071005");
    Ativa();
    driver.SetDescricaoGrande(true);
    EXPECT_TRUE(driver.Arredonda());
    driver.VendeItem("1", std::string(23, 'D') + extra, "T01", 1, 2.50, 0, "", "", "", -1);
    // Each close depends on a query: S to "5605" brings "08", and S to "5606" brings "12".
    driver.FechaRelatorio();
    driver.ImprimeCheque("1", 123.45, "FULANO", "SAO PAULO", EncodeDate(2024, 3, 1), "OBS");
    Termina();
    // Runs after the script has ended, since the refusal needs no exchange with the printer.
    try {
        driver.CancelaImpressaoCheque();
        ADD_FAILURE() << "no error";
    } catch (const EDAZaECFErro& e) {
        EXPECT_EQ(e.Message(),
                  "Impressora Quattro não possui comando para cancelar a impressão de cheques. \r\n"
                  "Por favor desligue e ligue a impressora ou insira um documento.");
    }
}

// Nothing is activated: the lookups work on the built-in table of 63 layouts, and an unknown bank
// gives an empty text.
TEST_F(QuattroNoPty, TheChequeLayoutsAreLookedUpByBank) {
    EXPECT_EQ(driver.AchaModeloBanco("1"), "08080607071005");
    EXPECT_EQ(driver.AchaModeloBanco("356"), "08110506061005");  // the first of the two lines
    EXPECT_EQ(driver.AchaModeloBanco("2"), "");
    EXPECT_EQ(driver.ModelosCheque().size(), 63u);
    try {
        // A missing file raises an error even though its message says that the default values will
        // be used.
        driver.SetArqFormato_ChequeTXT("/nao/existe/Formato_cheque.txt");
        ADD_FAILURE() << "no error";
    } catch (const EDAZaECFErro& e) {
        EXPECT_EQ(e.Message(),
                  "Arquivo /nao/existe/Formato_cheque.txt não encontrado. Valores padrões serão utilizados.");
    }
}

}  // namespace
}  // namespace vantre
