// The ESC/ECF driver's tables over a scripted pseudo-terminal: descriptions folded as the printer
// keeps them, the look-ups by description, the report and voucher tables, the non-taxed sums and
// the programming commands with the position they pick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscECFTeste.h"
#include "ecf/DAZaECFErros.h"

namespace vantre::test {
namespace {

using std::string;

// A driver of an unknown brand, activated once Inicia() runs.
struct EscECFTabelasTeste : EscECFRoteiro {
    // Scripts the activation first, so that its exchange comes ahead of whatever the test queues
    // before Inicia().
    EscECFTabelasTeste() { Ativacao(EscRegistro15("OUTRA")); }
    void Inicia() {
        peer.Start();
        driver.Ativar();
    }
    // Scripts one register read and returns the derived type, so that Comando can follow in the
    // same chain.
    EscECFTabelasTeste& Le(const string& reg, const string& dados) {
        Registro(reg, dados);
        return *this;
    }
    // A command frame with its parameters, acknowledged and answered with an empty last block.
    EscECFTabelasTeste& Comando(int cmd, const std::vector<string>& params) {
        peer.Respond(CodecEscECF::Quadro(seq, cmd, 0, params), kEscACK);
        peer.Respond(EscEnq(0), CodecEscECF::Bloco(seq, cmd, 0, 0, EscRet(1), ""));
        // The sequence is one byte, so 255 is followed by 0. It must advance once per exchange, or
        // the next scripted frame would not match the one the driver sends.
        seq = (seq + 1) & 0xFF;
        return *this;
    }
};

// The cut counts characters after folding, not bytes: "AÇÃO É ÔNIBUS ÜÑ" has 16, so the final N is
// lost. The 1252 literal is split after \xE9 because the "d" of "dito" would otherwise be read as
// a hex digit of the escape.
TEST(EscECFTabelas, DescriptionsFoldedToFifteenCharacters) {
    const std::pair<string, string> casos[] = {
        {"Cartão Crédito", "Cartao Credito"},
        {"AÇÃO É ÔNIBUS ÜÑ", "ACAO E ONIBUS U"},
        {"Dinheiro em espécie", "Dinheiro em esp"},
        {"Vale", "Vale"},
        {"", ""},
        {"Cart\xE3o Cr\xE9" "dito \xC0 vista", "Cartao Credito "},  // already in the printer's code page (1252)
    };
    // Folding needs no printer: the peer is not started and the driver is not activated.
    EscECFRoteiro r;
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(r.driver.NormalizaDescricao(texto), esperado) << texto;
}

// Each register is scripted once, in the order the look-ups need it, so a second look-up in the
// same table must be served from the list already loaded.
TEST(EscECFTabelas, LookUpsByDescriptionCompareTheFoldedText) {
    EscECFTabelasTeste r;
    r.Registro("14", "01|Dinheiro|0|02|Cartao Credito|1|")
        .Registro("13", "01|Relatorio Geral|02|Conferencia|")
        .Registro("12", "01|Sangria|02|Suprimento|");
    r.Inicia();
    // The text folds to "Cartao Credito " with a trailing space and must still find the
    // 14-character entry.
    TDAZaECFFormaPagamento* f = r.driver.AchaFPGDescricao("Cartão Crédito Visa", false, true, false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Indice, "02");
    EXPECT_EQ(r.driver.AchaFPGDescricao("Cartão", true, true, false), nullptr);  // exact: the whole text
    // Cut to 15 characters, this is exactly "Relatorio Geral", so it matches even with case kept.
    TDAZaECFRelatorioGerencial* g = r.driver.AchaRGDescricao("Relatório Geral de Vendas", false, false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Indice, "01");
    TDAZaECFComprovanteNaoFiscal* c = r.driver.AchaCNFDescricao("SUPRIMENTO", true, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Indice, "02");
    EXPECT_EQ(r.driver.AchaCNFDescricao("SUPRIMENTO", true, false), nullptr);  // case kept
    EXPECT_TRUE(r.Conclui());
}

TEST(EscECFTabelas, ReportsAndVouchersWithTheirCountersAndTotals) {
    EscECFTabelasTeste r;
    // LerTotais* load their table when absent: "13" then "2", "12" then "3".
    r.Registro("13", "01|Relatorio Geral|02|Conferencia|03|")  // the last pair is not whole
        .Registro("2", "01|0007|03|0001|")
        .Registro("12", "01|Sangria|02|Suprimento|")
        .Registro("3", "01|0004|000000012345|09|1|100|02|3|x|");
    r.Inicia();
    r.driver.LerTotaisRelatoriosGerenciais();
    auto& rg = r.driver.RelatoriosGerenciais();
    ASSERT_EQ(rg.Count(), 2);
    EXPECT_EQ(rg[0].Descricao, "Relatorio Geral");
    EXPECT_EQ(rg[0].Contador, 7);
    // Report 02 is missing from the counters' reply and stays at 0; the 03 that is there has no
    // report to go to.
    EXPECT_EQ(rg[1].Contador, 0);
    r.driver.LerTotaisComprovanteNaoFiscal();
    auto& cnf = r.driver.ComprovantesNaoFiscais();
    ASSERT_EQ(cnf.Count(), 2);
    EXPECT_EQ(cnf[0].Contador, 4);
    // 000000012345 cents is 123.45.
    EXPECT_DOUBLE_EQ(cnf[0].Total, 123.45);
    EXPECT_EQ(cnf[1].Contador, 3);
    // The total "x" is no number and counts as 0, while the counter beside it is kept.
    EXPECT_DOUBLE_EQ(cnf[1].Total, 0);
    EXPECT_TRUE(r.Conclui());
}

// Each of the four sums asks for register 6 once more, so the script holds four replies, used in
// the order of the calls below.
TEST(EscECFTabelas, NonTaxedSumsReadTheTotalizersAgain) {
    EscECFTabelasTeste r;
    r.Registro("6|0", "F1|1000|F2|500|N1|200|FS1|300|")
        .Registro("6|0", "F1|1000|F2|500|N1|200|FS1|300|")
        .Registro("6|0", "F1|1000|F2|500|N1|200|FS1|300|")
        .Registro("6|0", "F1|1000|I1|0|");
    r.Inicia();
    EXPECT_DOUBLE_EQ(r.driver.TotalSubstituicaoTributaria(), 15.00);  // F1 + F2, not FS1
    EXPECT_DOUBLE_EQ(r.driver.TotalSubstituicaoTributariaISSQN(), 3.00);
    EXPECT_DOUBLE_EQ(r.driver.TotalNaoTributado(), 2.00);
    // Answered by the fourth reply, which holds just F1 and I1, so the sum is 0.
    EXPECT_DOUBLE_EQ(r.driver.TotalNaoTributadoISSQN(), 0);
    EXPECT_TRUE(r.Conclui());
}

// Without a position the driver takes the last index plus one; a given position is sent as it is.
// After each command the table is read again, so the replies must follow the order of the calls.
TEST(EscECFTabelas, ProgrammingSendsThePositionAndReloads) {
    EscECFTabelasTeste r;
    r.Le("5", "01|T|1800|0|02|T|0700|0|")
        .Comando(81, {"3", "T", "0750"})
        .Le("5", "01|T|1800|0|02|T|0700|0|03|T|0750|0|")
        .Comando(81, {"9", "S", "0500"})
        .Le("5", "01|T|1800|0|")
        .Le("14", "01|Dinheiro|0|02|Cheque|0|")
        .Comando(84, {"3", "Cartao de Credi", "1"})
        .Le("14", "01|Dinheiro|0|02|Cheque|0|03|Cartao de Credi|1|")
        .Le("13", "")
        .Comando(86, {"1", "Relatorio de Ve"})
        .Le("13", "01|Relatorio de Ve|")
        .Le("12", "01|Sangria|X|Outro|")
        .Comando(85, {"3", "Retirada", "S"})
        .Le("12", "01|Sangria|X|Outro|03|Retirada|")
        .Comando(85, {"5", "Troco", "E"})
        .Le("12", "");
    r.Inicia();
    // The type is sent in upper case and the rate in hundredths: 7.5 becomes "0750". The last
    // index is 02, so the position is 3.
    r.driver.ProgramaAliquota(7.5, 't', "");
    EXPECT_EQ(r.driver.Aliquotas().Count(), 3);
    r.driver.ProgramaAliquota(5, 'S', "9");
    string descricao = "Cartão de Crédito Parcelado";
    r.driver.ProgramaFormaPagamento(descricao, true, "");
    EXPECT_EQ(descricao, "Cartao de Credi");
    EXPECT_EQ(r.driver.FormasPagamento().Count(), 3);
    descricao = "Relatório de Vendas";
    // Register 13 came back empty, so the first position is 1.
    r.driver.ProgramaRelatorioGerencial(descricao, "");
    descricao = "Retirada";
    r.driver.ProgramaComprovanteNaoFiscal(descricao, "-", "");  // last index "X" is no number: count + 1
    descricao = "Troco";
    // The sign becomes a letter on the wire: "+" is sent as "E", and "-" above as "S".
    r.driver.ProgramaComprovanteNaoFiscal(descricao, "+", "5");
    EXPECT_TRUE(r.Conclui());

    // A position that is no number is refused before anything is sent.
    descricao = "Vale";
    // Called after Conclui(), when the script has no exchange left for it.
    EXPECT_THROW(r.driver.ProgramaRelatorioGerencial(descricao, "A1"), EDAZaECFCMDInvalido);
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

// The register holds day, month, year and time as 14 digits, then an optional V in either case for
// summer time. An impossible date such as 32/13 gives 0 and no exception.
TEST(EscECFRegistros, ClockAndSummerTimeFromRegister9) {
    const struct {
        string Dados;
        TDateTime Esperado;
        bool Verao;
    } casos[] = {
        {"17122026203015V", EncodeDateTime(2026, 12, 17, 20, 30, 15), true},
        {"17122026203015v", EncodeDateTime(2026, 12, 17, 20, 30, 15), true},
        {"01022026000000", EncodeDateTime(2026, 2, 1, 0, 0, 0), false},
        {"32132026250000", TDateTime(), false},  // no valid date: 0
        {"", TDateTime(), false},
    };
    for (const auto& c : casos) {
        EscECFTabelasTeste r;
        // Scripted twice because DataHora and HorarioVerao each read the register for themselves.
        r.Le("9", c.Dados + "|").Le("9", c.Dados + "|");
        r.Inicia();
        EXPECT_EQ(r.driver.DataHora(), c.Esperado) << c.Dados;
        EXPECT_EQ(r.driver.HorarioVerao(), c.Verao) << c.Dados;
        EXPECT_TRUE(r.Conclui()) << c.Dados;
    }
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST(EscECFTabelas, ARefusedTableStaysUnloadedAndIsReadAgain) {
    EscECFTabelasTeste r;
    r.peer.Respond(CodecEscECF::Quadro(r.seq, 26, 0, {"13", "0"}), kEscACK);
    // The 2, where Comando sends 0, makes this block a refusal, which the driver raises as
    // EDAZaECFSemResposta.
    r.peer.Respond(EscEnq(0), CodecEscECF::Bloco(r.seq, 26, 0, 2, EscRet(1), ""));
    // A refused command uses up its sequence number too.
    r.seq = (r.seq + 1) & 0xFF;
    r.Le("13", "01|Geral|");
    r.Inicia();
    EXPECT_THROW(r.driver.CarregaRelatoriosGerenciais(), EDAZaECFSemResposta);
    // The failed load must not leave an empty list marked as loaded, or this would count 0 without
    // asking the printer again.
    ASSERT_EQ(r.driver.RelatoriosGerenciais().Count(), 1);  // loaded again on first use
    EXPECT_EQ(r.driver.RelatoriosGerenciais()[0].Descricao, "Geral");
    EXPECT_TRUE(r.Conclui());
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST(EscECFTabelas, PaymentTotalsMatchTheFormsByNumber) {
    EscECFTabelasTeste r;
    // Indexes are compared as numbers: "1" finds form 01 and "010" finds form 10. The 03 has no
    // form and its 7 cents are dropped.
    r.Le("14", "01|Dinheiro|0|02|Cheque|0|10|Vale|0|").Le("7", "1|500|02|250|010|99|03|7|");
    r.Inicia();
    r.driver.LerTotaisFormaPagamento();
    auto& fp = r.driver.FormasPagamento();
    ASSERT_EQ(fp.Count(), 3);
    EXPECT_DOUBLE_EQ(fp[0].Total, 5.00);
    EXPECT_DOUBLE_EQ(fp[1].Total, 2.50);
    EXPECT_DOUBLE_EQ(fp[2].Total, 0.99);
    EXPECT_TRUE(r.Conclui());
}

}  // namespace
}  // namespace vantre::test
