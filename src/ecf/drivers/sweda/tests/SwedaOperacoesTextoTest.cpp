// The older Sweda printers' operations over a pseudo-terminal: the golden sale transcript, the
// close and surcharge forms per generation, the non-fiscal group, feed, counters, rates, the
// cancel with its recovery, and the texts raised before anything is sent.
#include <fstream>

#include "SwedaSTXTeste.h"
#include "SwedaTeste.h"
#include "base/Exception.h"
#include "ecf/drivers/sweda/DAZaECFSweda.h"

namespace vantre {
namespace {

using test::RegistroC;
using test::RegistroT;
using test::Status28;

// Checks the commands the text-protocol driver sends for sales, payments, closing, cancelling and
// non-fiscal items, and how it reads the replies. A test queues the expected commands with their
// replies, starting with the registers that set the printer's generation, then activates the
// driver, calls it and ends with Termina. Because the generation decides the form of several
// commands, the letter and firmware given to Geracao must fit the commands queued after it.
class SwedaOperacoesTexto : public test::TextoNoPty<TDAZaECFSweda> {
protected:
    void Geracao(char letra, const std::string& versao, const std::map<int, std::string>& campos271 = {}) {
        std::map<int, std::string> c = campos271;
        // Set after the copy, so the letter wins over anything the caller put at position 125.
        c[125] = std::string(1, letra);
        roteiro.Ok("271", RegistroC('1', 130, c)).Ok("27G", RegistroC('G', 40, {{28, versao}}));
    }
    // The status of a printer with no document open, queued where the driver reads the state after
    // closing or cancelling, or before opening a voucher. Generation A carries the letter at
    // position 7 instead of 10.
    static Status28 Livre(int posLetra = 10) {
        Status28 s;
        s.Letra = 'C';
        s.Operacao = "";
        s.Documento = "  ";
        s.PosLetra = posLetra;
        return s;
    }
};

TEST_F(SwedaOperacoesTexto, TheGoldenSaleTranscriptHoldsByteForByte) {
    const std::string esperado = test::TocaTranscricao(peer, test::PastaDoFonte(__FILE__) + "golden/venda_sweda.hex");
    Ativa();
    test::VendaDeOuro(driver);
    Termina();
    // Both sides are turned into hex so that a mismatch in control bytes can be read in the
    // failure text.
    EXPECT_EQ(test::HexDosBytes(peer.Received()), test::HexDosBytes(esperado));
}

// The close command by generation: letter, firmware, the text it must send.
struct CasoFecha {
    char letra;
    const char* versao;
    const char* fecha;
    const char* consulta;
};

class SwedaFechamento : public SwedaOperacoesTexto, public ::testing::WithParamInterface<CasoFecha> {};

TEST_P(SwedaFechamento, TheCloseCommandFollowsTheGeneration) {
    const CasoFecha c = GetParam();
    Geracao(c.letra, c.versao);
    // The footer is padded to 40 columns: 8 letters of OBRIGADO and 32 spaces, behind a leading 0.
    const std::string rodape = "0" + std::string("OBRIGADO").append(32, ' ');
    // Generation A learns that printing has ended from register 1, where 0043 stands at position
    // 14; the other generations get a short reply to 23.
    const std::string fimA = RegistroC('1', 20, {{14, "0043"}});
    roteiro.Imprime(c.fecha + rodape, c.consulta, ".+0000}", std::string(c.consulta) == "271" ? fimA : ".+0000}");
    roteiro.Status(Livre(c.letra == 'A' ? 7 : 10));
    Ativa();
    driver.FechaCupom("OBRIGADO", 0);
    Termina();
}

INSTANTIATE_TEST_SUITE_P(Geracoes, SwedaFechamento,
                         ::testing::Values(CasoFecha{'A', "0.9", "12", "271"}, CasoFecha{'B', "1.1", "12N", "23"},
                                           CasoFecha{'C', "1.2", "12NN", "23"}, CasoFecha{'F', "1.0", "12N", "23"}));

TEST_F(SwedaOperacoesTexto, OneLinkedVoucherAnnouncedClosesWithS) {
    Geracao('C', "1.2");
    Status28 pago;
    pago.Letra = 'P';
    pago.Subtotal = "000000000250";
    roteiro.Imprime("1001000000000250").Status(pago);
    roteiro.Imprime("12SN").Status(Livre());
    Ativa();
    // Sent as 10, the method 01 and twelve digits of cents, so 2.50 becomes 000000000250. The true
    // argument announces a linked voucher, which turns the first N of the close command 12NN into
    // S.
    driver.EfetuaPagamento("01", 2.50, "", true, 0);
    driver.FechaCupom("", 0);
    Termina();
}

TEST_F(SwedaOperacoesTexto, TheSurchargeAndDiscountFormsFollowTheGeneration) {
    Geracao('F', "1.0");
    // The sign picks the command. A surcharge of 1.00 goes in command 11 as 100 cents; a discount
    // of 1.50 goes without its minus in command 03, with an S at the end. Each is followed by a
    // 10.
    roteiro.Ok("1151000000000000100").Ok("10").Ok("030000000000000150S").Ok("10");
    Ativa();
    driver.SubtotalizaCupom(1.00, "");
    driver.SubtotalizaCupom(-1.50, "");
    Termina();
}

TEST_F(SwedaOperacoesTexto, ANonFiscalItemOpensTheVoucherOfItsGroup) {
    Geracao('C', "1.2");
    // Entries are 15 positions apart, so those at 83 and 98 are neighbours: the title &GRUPO and
    // its item +TAXA, which has index 05.
    roteiro.Ok("297", RegistroT('7', 127, {{8, "+SUPRIMENTO"}, {23, "-SANGRIA"}, {83, "&GRUPO"}, {98, "+TAXA"}}));
    // The driver goes on asking up to 29D even when a register holds no entries, so the empty ones
    // need replies too.
    for (char r : std::string("89ABC")) roteiro.Ok(std::string("29") + r, RegistroT(r, 127, {}));
    roteiro.Ok("29D", RegistroT('D', 67, {}));
    // Item 05 belongs to the title just before it, so 1904 opens the voucher of group 04 before
    // 0705 registers 10.00 as 1000 cents.
    roteiro.Status(Livre()).Imprime("1904").Ok("0705000000001000" + std::string(40, ' '));
    Ativa();
    driver.CarregaComprovantesNaoFiscais();
    ASSERT_NE(driver.AchaCNFIndice("05"), nullptr);
    EXPECT_EQ(driver.AchaCNFIndice("05")->Descricao, "+TAXA");
    EXPECT_EQ(driver.AchaCNFIndice("A ")->Descricao, "+SUPRIMENTO");
    driver.RegistraItemNaoFiscal("05", 10.00, "");
    Termina();
}

TEST_F(SwedaOperacoesTexto, FeedCountersAndRatesReadTheirFields) {
    Geracao('C', "1.2");
    roteiro.Ok("0899")
        .Ok("271", RegistroC('1', 130, {{41, "0100"}}))
        .Ok("293", RegistroT('3', 80, {{49, "T011800T020700T051200"}}))
        .Ok("294", RegistroT('4', 60, {}))
        .Ok("295", RegistroT('5', 40, {}));
    Ativa();
    driver.SetLinhasEntreCupons(12);
    driver.PulaLinhas(0);
    // The 0100 at position 41 is taken off: 3693 - 100 = 3593.
    EXPECT_EQ(driver.NumReducoesZRestantes(), "3593");
    driver.CarregaAliquotas();
    ASSERT_EQ(driver.Aliquotas().Count(), 3);
    EXPECT_DOUBLE_EQ(driver.Aliquotas()[2].Aliquota, 12.00);
    // The argument is rewritten in place to the printer's form, even when no rate is found: TT05
    // loses a T, SN becomes NS1 and T5 is padded to three characters.
    std::string a = "TT05";
    ASSERT_NE(driver.AchaICMSAliquota(a), nullptr);
    EXPECT_EQ(a, "T05");
    a = "SN";
    EXPECT_EQ(driver.AchaICMSAliquota(a), nullptr);
    EXPECT_EQ(a, "NS1");
    a = "T5";
    EXPECT_EQ(driver.AchaICMSAliquota(a), nullptr);
    EXPECT_EQ(a, "T5 ");
    Termina();
}

TEST_F(SwedaOperacoesTexto, ACancelRecoveredByPayingAndClosingReturnsNormally) {
    Geracao('C', "1.2");
    Status28 aberto;
    aberto.Subtotal = "000000000250";
    // The first cancel is refused because the receipt is in payment. The driver reads the
    // subtotal, pays it in full, closes the receipt and only then cancels again.
    roteiro.Ok("05", ".-0001CUPOM EM PAGAMENTO}")
        .Status(aberto)
        .Ok("1001000000000250")
        .Imprime("12NN")
        .Imprime("05")
        .Status(Livre());
    Ativa();
    EXPECT_NO_THROW(driver.CancelaCupom(0));
    Termina();
    EXPECT_TRUE(NoLog("CUPOM EM PAGAMENTO"));
}

TEST_F(SwedaOperacoesTexto, AFailedCancelRecoveryRaisesItsOwnError) {
    Geracao('C', "1.2");
    // The default status gives a payment of zero, which is refused too. The error that reaches the
    // caller must be this second one, not the first.
    roteiro.Ok("05", ".-0001CUPOM EM PAGAMENTO}").Status(Status28()).Ok("1001000000000000", ".-0001SEM CUPOM}");
    Ativa();
    try {
        driver.CancelaCupom(0);
        ADD_FAILURE() << "no error";
    } catch (const EDAZaECFErro& e) {
        EXPECT_NE(e.Message().find("SEM CUPOM"), std::string::npos) << e.Message();
    }
    Termina();
}

TEST_F(SwedaOperacoesTexto, AnStPrinterReversesTheLinkedVouchersBeforeCancelling) {
    Geracao('G', "1.0");
    roteiro.Ok("27H", RegistroC('H', 40, {}))
        .Ok("05", ".-0001ESTORNAR CCD}")
        .Ok("53")
        .Ok("12")
        .Ok("05", ".-0001ESTORNAR CCD}")  // one more voucher
        .Ok("53")
        .Ok("12")
        .Ok("05")
        .Status(Livre());
    Ativa();
    EXPECT_NO_THROW(driver.CancelaCupom(0));
    Termina();
}

TEST_F(SwedaOperacoesTexto, BadInputIsRefusedBeforeAnythingIsSent) {
    Geracao('C', "1.2");
    Ativa();
    auto mensagem = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        // Built as std::string because both returns of a lambda must deduce the same type; a bare
        // literal would not compile.
        return std::string("nenhum erro");
    };
    EXPECT_EQ(mensagem([&] { driver.VendeItem("1", "X", "T01", 10000, 1, 0, "", "", "", -1); }),
              "Quantidade deve ser inferior a 9999.");
    EXPECT_EQ(mensagem([&] { driver.VendeItem("1", "X", "T01", 1, 1, 0.5, "", "A", "A", -1); }),
              "ECF Sweda 7000-II / 9000-IIE (C) não permite Acréscimo por Item");
    driver.CarregaRelatoriosGerenciais();  // no journal: an empty table, nothing asked
    EXPECT_EQ(mensagem([&] { driver.AbreRelatorioGerencial(3); }), "Relatório Gerencial: 3 não foi cadastrado.");
    std::string d = "VENDAS";
    EXPECT_EQ(mensagem([&] { driver.ProgramaRelatorioGerencial(d, ""); }),
              "Impressoras sem MFD não suportam Programação de Relatórios Gerenciais");
    EXPECT_EQ(mensagem([&] { driver.ProgramaComprovanteNaoFiscal(d, "X", ""); }),
              "Os Tipos válidos para Sweda são:\r\n&  Criaçao de um novo Grupo (Titulo)\r\n+  Entrada de Recursos\r\n"
              "-  Saida de Recursos\r\n\r\nDentro de um Grupo (titulo) deve ter\r\napenas legendas de mesmo sinal");
    Termina();
    // Only the two activation frames reached the printer, so each refusal above came before its
    // command was sent.
    EXPECT_EQ(peer.Received(), test::QuadroTexto("271") + test::QuadroTexto("27G"));
}

}  // namespace
}  // namespace vantre
