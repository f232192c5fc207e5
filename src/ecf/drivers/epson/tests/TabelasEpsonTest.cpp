// The Epson tables and counters over a pseudo-terminal: cached replies, amounts in cents, the
// payment-form scan and programming, the rate texts, reports, and the data of the last Z.
#include "EpsonPty.h"
#include "ecf/DAZaECFDadosRZ.h"

namespace vantre {
namespace {

using test::Campos;

// AtivaSemIniciar() comes first in each test because the exchanges of the activation open the
// script. The roteiro lines then stand in the order the driver is expected to send its commands,
// and Inicia() is called once they are queued and before driver.Ativar().
class EpsonTabelas : public test::EpsonPty {};

TEST_F(EpsonTabelas, CountersComeFromOneCachedReplyUntilADocumentChangesThem) {
    AtivaSemIniciar("TM-H6000");
    Campos c907(13, "0");
    c907[0] = "000123";
    c907[1] = "0042";
    // This one reply serves both NumCupom() and NumCRZ(). The next 0907 is scripted behind the
    // sale and carries 000124, so a cache that outlived the sale would still show 000123.
    roteiro.Ok("0907", "0000", {}, c907);
    Campos c906(21, "0");
    c906[2] = "2750";
    roteiro.Ok("0906", "0000", {}, c906);
    // VendeItem() gets quantity 1 and price 1, which travel without a decimal point: 1000 with
    // three decimals and 100 with two.
    roteiro.Ok("0A02", "0000", {"1", "x", "1000", "un", "100", "T01"}, {"1"});
    c907[0] = "000124";
    roteiro.Ok("0907", "0000", {}, c907);
    Inicia();
    driver.Ativar();
    EXPECT_EQ(driver.NumCupom(), "000123");
    EXPECT_EQ(driver.NumCRZ(), "0042");
    EXPECT_DOUBLE_EQ(driver.TotalCancelamentos(), 27.50);
    EXPECT_DOUBLE_EQ(driver.TotalDescontos(), 0);
    driver.VendeItem("1", "x", "T01", 1, 1, 0, "un", "$", "A", -1);
    EXPECT_EQ(driver.NumCupom(), "000124");
}

TEST_F(EpsonTabelas, PaymentFormsScanSkipsEmptyIndexesAndProgrammingFindsAFreeOne) {
    AtivaSemIniciar();
    // The announced 3 counts forms, not indexes. The scan passes over the errors at 3 and 4 and
    // ends at index 5, where the third form turns up.
    roteiro.Ok("0901", "0000", {}, {"3"});
    roteiro.Ok("050D", "0000", {"1"}, {"Dinheiro", "N"});
    roteiro.Ok("050D", "0000", {"2"}, {"Cheque", "S"});
    roteiro.Erro("050D", "0000", {"3"}, "090C");
    roteiro.Erro("050D", "0000", {"4"}, "090C");
    roteiro.Ok("050D", "0000", {"5"}, {"Cartao", "S"});
    // The requested index 25 lies beyond the 20 that exist, so the first free one, 3, is used. The
    // description is cut to 15 characters, and the permission for a linked voucher selects the
    // extension: 0001 for true, 0000 for false.
    roteiro.Ok("050C", "0001", {"3", "Vale refeicao 1"});
    // Index 3 was taken by the previous programming, so a request for "0" now lands on 4. The free
    // index 7 asked for next is used as it is.
    roteiro.Ok("050C", "0000", {"4", "Pix"});
    roteiro.Ok("050C", "0000", {"7", "Outro"});
    // A printer answering 090C past its last form: the scan stops at index 20.
    roteiro.Ok("0901", "0000", {}, {"9"});
    for (int i = 1; i <= 20; ++i) roteiro.Erro("050D", "0000", {std::to_string(i)}, "090C");
    Inicia();
    driver.Ativar();
    driver.CarregaFormasPagamento();
    auto& f = driver.FormasPagamento();
    ASSERT_EQ(f.Count(), 3);
    EXPECT_EQ(f[2].Indice, "5");
    EXPECT_TRUE(f[1].PermiteVinculado);
    std::string d = "Vale refeicao 123";
    driver.ProgramaFormaPagamento(d, true, "25");
    d = "Pix";
    driver.ProgramaFormaPagamento(d, false, "0");
    d = "Outro";
    driver.ProgramaFormaPagamento(d, false, "7");
    EXPECT_EQ(f.Count(), 6);
    EXPECT_EQ(f[3].Descricao, "Vale refeicao 1");
    driver.CarregaFormasPagamento();
    EXPECT_EQ(driver.FormasPagamento().Count(), 0);
}

TEST_F(EpsonTabelas, NoFreePaymentFormIsRefusedBeforeSending) {
    AtivaSemIniciar();
    // A count of 0 means that no 050D query is scripted. The twenty entries are then put straight
    // into the driver's list, which is where the search for a free index looks.
    roteiro.Ok("0901", "0000", {}, {"0"});
    Inicia();
    driver.Ativar();
    driver.CarregaFormasPagamento();
    auto& f = driver.FormasPagamento();
    for (int i = 1; i <= 20; ++i) {
        auto& n = f.New();
        n.Indice = std::to_string(i);
    }
    std::string d = "Nova";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ProgramaFormaPagamento(d, false, ""); }),
              "Não há espaço para programar novas Formas de Pagamento");
}

TEST_F(EpsonTabelas, RateTextsAndTheirTable) {
    AtivaSemIniciar();
    // The fields come in groups of three: code, rate in hundredths of a percent, and total in
    // cents. T01 thus has rate 18 and total 100.00.
    roteiro.Ok("0542", "0000", {}, {"T01", "1800", "10000", "S02", "500", "250", "T03"});
    // The lower-case 's' passed below selects the service extension 0001, and 12 percent is sent
    // as 1200. The table is read again afterwards, and the single group in that reply is why the
    // count falls to 1.
    roteiro.Ok("0540", "0001", {"1200"});
    roteiro.Ok("0542", "0000", {}, {"T01", "1800", "10000"});
    Inicia();
    driver.Ativar();
    driver.CarregaAliquotas();
    ASSERT_EQ(driver.Aliquotas().Count(), 2);  // the incomplete third group is left out
    EXPECT_EQ(driver.Aliquotas()[1].Tipo(), 'S');
    EXPECT_DOUBLE_EQ(driver.Aliquotas()[0].Total, 100);
    struct Caso {
        std::string texto, depois;
        bool achou;
    } casos[] = {{"T01", "T01", true}, {"S02", "S02", true}, {"F", "F", false}, {"SF", "FS", false},
                 {"FS1", "FS", false}, {"I", "I", false}};
    for (auto c : casos) {
        // The lookup rewrites its argument even when it finds nothing: "SF" comes back as "FS"
        // with a null result. Each case therefore works on a copy, leaving c.texto intact for the
        // failure message.
        std::string t = c.texto;
        EXPECT_EQ(driver.AchaICMSAliquota(t) != nullptr, c.achou) << c.texto;
        EXPECT_EQ(t, c.depois) << c.texto;
    }
    driver.ProgramaAliquota(12, 's', "");
    EXPECT_EQ(driver.Aliquotas().Count(), 1);
}

TEST_F(EpsonTabelas, ReportsAndVouchers) {
    AtivaSemIniciar();
    roteiro.Ok("0901", "0002", {}, {"1"});
    roteiro.Ok("0902", "0002", {"1"}, {"CONFERENCIA    ", "3"});
    roteiro.Ok("0901", "0002", {}, {"1"});
    roteiro.Ok("0902", "0002", {"1"}, {"CONFERENCIA", "3"});
    roteiro.Ok("0570", "0000", {"MESAS DO SALAO "});
    // No 0902 query with extension 0002 is scripted after this count, so a text that is not a
    // number has to be taken as no reports.
    roteiro.Ok("0901", "0002", {}, {"x"});
    for (int i = 1; i <= 20; ++i)
        roteiro.Ok("0902", "0001", {std::to_string(i)},
                   i == 2 ? Campos{"FUNDO DE TROCO", "1500", "4"} : Campos{"x"});
    Inicia();
    driver.Ativar();
    // The padding on both sides and the difference in case must not hide the duplicate. The error
    // quotes the trimmed text in the caller's own case.
    std::string d = "  conferencia  ";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.ProgramaRelatorioGerencial(d, ""); }),
              "Relatório Gerencial (conferencia) já existe.");
    // Trimming comes before the cut to 15 characters, which is why the result ends in a blank.
    // Cutting first would leave "MESAS DO SALAO" without it.
    d = " MESAS DO SALAO NOVO";
    driver.ProgramaRelatorioGerencial(d, "");
    EXPECT_EQ(d, "MESAS DO SALAO ");
    driver.CarregaComprovantesNaoFiscais();
    // None of the scripted descriptions contains this word, yet the lookup must arrive at FUNDO DE
    // TROCO, index 2. Its neighbours have a single field and must not stop the load.
    auto* cnf = driver.AchaCNFDescricao(" suprimento ", true, true);
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->Indice, "2");
    EXPECT_DOUBLE_EQ(cnf->Total, 15);
    EXPECT_EQ(cnf->Contador, 4);
}

TEST_F(EpsonTabelas, LastZDataAndItsBusinessDay) {
    // Both rows expect 9 March as the business day: one Z was issued at 02:00 on the 10th, after
    // midnight, and the other at 23:50 on the 9th itself.
    struct Caso {
        const char* movimento;  // ddmmyyyy hhnnss
        const char* emissao;
        TDateTime esperado;
    } casos[] = {
        {"10032024 090000", "10032024 020000", EncodeDateTime(2024, 3, 9, 0, 0, 0)},
        {"10032024 090000", "09032024 235000", EncodeDateTime(2024, 3, 9, 0, 0, 0)},
    };
    AtivaSemIniciar();
    for (const auto& c : casos) {
        const std::string mov = c.movimento, emi = c.emissao;
        roteiro.Ok("0502", "0000", {}, {"10032024", "100000"});
        roteiro.Serie();
        roteiro.Serie();
        // The 0507 and 0542 replies are scripted for the first round only, so what they deliver
        // has to survive LimpaCache(true). Comparing addresses works because c is a reference into
        // casos.
        if (&c == &casos[0])
            roteiro.Ok("0507", "0000", {}, {"LOJA", "", "", "", "", "12", "34", "", "001", "L01", "", "OP"});
        if (&c == &casos[0]) roteiro.Ok("0542", "0000", {}, {"T01", "1800", "0", "S01", "500", "0"});
        roteiro.Ok("080A", "0000", {}, {mov.substr(0, 8), mov.substr(9), "0", "0", "000100", "", "", "999"});
        roteiro.Ok("0810", "0000", {}, {"0"});
        Campos c907(13, "0");
        c907[1] = "0042";
        roteiro.Ok("0907", "0000", {}, c907);
        Campos z(29, "0");
        z[0] = "42";
        z[1] = "150";
        z[3] = "12345";
        z[22] = emi.substr(0, 8);
        z[23] = emi.substr(9);
        z[24] = "999900";
        // Rates and amounts alternate from field 25 on. The pair 1800 and 10000 matches T01 and
        // gives it 100.00, while the 700 in field 27 matches no rate, so the list must stay at two
        // entries.
        z[25] = "1800";
        z[26] = "10000";
        z[27] = "700";  // a rate the table lacks
        z[28] = "500";
        roteiro.Ok("090D", "0000", {"0042"}, z);
        Campos s(27, "0");
        s[25] = "500";
        s[26] = "2000";
        roteiro.Ok("090D", "0001", {"0042"}, s);
    }
    Inicia();
    driver.Ativar();
    for (const auto& c : casos) {
        // Without this the second round could answer from values kept by the first, and its own
        // scripted replies would stay unread.
        driver.LimpaCache(true);
        const std::string texto = driver.DadosUltimaReducaoZ();
        const TDAZaECFDadosRZ& z = driver.DadosReducaoZClass();
        EXPECT_EQ(DateOf(z.DataDoMovimento()), c.esperado) << c.emissao;
        EXPECT_EQ(z.CRZ, 42);
        EXPECT_DOUBLE_EQ(z.ValorVendaBruta, 123.45);
        EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 9999);
        ASSERT_EQ(z.TodasAliquotas.Count(), 2);
        EXPECT_DOUBLE_EQ(z.ICMS[0].Total, 100);
        EXPECT_DOUBLE_EQ(z.ISSQN[0].Total, 20);
        EXPECT_FALSE(texto.empty());
    }
}

}  // namespace
}  // namespace vantre
