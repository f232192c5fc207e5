// The card transactions' rows: the recovery's decision on a manager's leftover, read from the row
// that matches it, and the row changes the closing and the management screen make.

#include <gtest/gtest.h>

#include "BancoTeste.h"
#include "shell/venda/PagamentoCartao.h"
#include "shell/venda/TransacoesTef.h"

namespace vantre::test {
namespace {

// Linha writes a row and Id builds the identity that should find it. Both fix manager kind 3 and
// network "REDE", so a change to one must be made in the other or the lookups stop matching.
class TransacoesTefTest : public BancoTeste {
protected:
    // Starts from an empty table, since lookups by NSU could otherwise hit rows of an earlier
    // test.
    void SetUp() override {
        BancoTeste::SetUp();
        Sql("delete from venda_transacao_tef");
    }
    // One row of workstation "CAIXA1", manager kind 3, network "REDE".
    int Linha(const std::string& nsu, char situacao, bool cnf, double valor = 25.5, const std::string& estacao = "CAIXA1",
              const std::string& finalizacao = "F1") {
        int id = 0;
        // Inserting with "returning" hands back the generated id in the same statement. The values
        // are listed in the order in which their names appear in the SQL.
        BuscaValorInteiro(id,
                          "insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, situacao, "
                          "cnf_enviado, estacao, tipo_gp, rede, nsu, finalizacao, documento) values (1, 7, 1, 3, :valor, "
                          ":sit, :cnf, :estacao, 3, 'REDE', :nsu, :fin, '7') returning id_transacao",
                          {valor, std::string(1, situacao), cnf, estacao, nsu, finalizacao}, "", false);
        return id;
    }
    static IdentidadeTef Id(const std::string& nsu, const std::string& estacao = "CAIXA1",
                            const std::string& finalizacao = "F1") {
        IdentidadeTef i;
        i.estacao = estacao;
        i.tipo_gp = 3;
        i.rede = "REDE";
        i.nsu = nsu;
        i.finalizacao = finalizacao;
        return i;
    }
    std::string Situacao(int id) { return Texto("select situacao from venda_transacao_tef where id_transacao=" + std::to_string(id)); }
};

TEST_F(TransacoesTefTest, ALeftoverChargeIsConfirmedOnlyWhenAClosingHoldsItConfirmed) {
    // A charge may be confirmed if its row is "A" with the confirmation sent, or "C". An "A"
    // without it, a "U", a "D" or no row at all leads to an undo.
    struct Caso {
        const char* nome;
        char situacao;  // 0: no row
        bool cnf;
        bool confirma;
    } casos[] = {
        {"no row: a late approval nobody recorded", 0, false, false},
        {"approved, confirmation not yet sent", 'A', false, false},
        {"approved and confirmed", 'A', true, true},
        {"kept by the closing", 'C', true, true},
        {"undo asked", 'U', true, false},
        {"undone", 'D', true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share NSU 100, so the previous row must go, above all for the case that
        // expects none.
        Sql("delete from venda_transacao_tef");
        if (c.situacao) Linha("100", c.situacao, c.cnf);
        // The manager's own choice is passed as the opposite of the expected answer, so merely
        // echoing it would fail each case.
        EXPECT_EQ(ResolvePendenteTef(Id("100"), PendenteTef::Venda, !c.confirma), c.confirma);
    }
    // A cancellation asked for stands; anything else keeps the manager's choice.
    EXPECT_TRUE(ResolvePendenteTef(Id("100"), PendenteTef::Cancelamento, false));
    // The last row left by the loop is "D", yet it plays no part here: the answer equals the
    // choice passed in.
    EXPECT_FALSE(ResolvePendenteTef(Id("100"), PendenteTef::Outra, false));
    EXPECT_TRUE(ResolvePendenteTef(Id("100"), PendenteTef::Outra, true));
}

TEST_F(TransacoesTefTest, TheRowOfALeftoverIsThisWorkstationsManagersOwn) {
    Linha("200", 'C', true, 25.5, "CAIXA2");        // the same NSU at another workstation's manager
    // The row in state "C" would confirm the charge, but it belongs to CAIXA2, so for CAIXA1 there
    // is no row and the answer is an undo.
    EXPECT_FALSE(ResolvePendenteTef(Id("200"), PendenteTef::Venda, true));
    const int id = Linha("200", 'C', true);
    // Two rows now carry NSU 200, and the workstation picks the right one.
    EXPECT_EQ(LocalizaTransacaoTef(Id("200"))->id_transacao, id);
    // The finalisation must match when one is given, and is not compared when it is empty.
    EXPECT_FALSE(LocalizaTransacaoTef(Id("200", "CAIXA1", "OUTRA")));  // another finalisation
    EXPECT_TRUE(LocalizaTransacaoTef(Id("200", "CAIXA1", "")));        // the manager gave none
    IdentidadeTef outra_rede = Id("200");
    outra_rede.rede = "OUTRA";
    // The same NSU under another network is a different transaction.
    EXPECT_FALSE(LocalizaTransacaoTef(outra_rede));
    EXPECT_FALSE(LocalizaTransacaoTef(Id("")));
}

TEST_F(TransacoesTefTest, WhatTheManagerSettledMovesTheRow) {
    // Starting states differ because the outcome depends on them: "A" is a charge in progress and
    // "U" one whose undo was asked for.
    const int a = Linha("300", 'A', false), u = Linha("301", 'U', true), u2 = Linha("302", 'U', true),
              c = Linha("303", 'C', true);
    RegistraPendenteTef(Id("300"), PendenteTef::Venda, false);         // a charge undone
    RegistraPendenteTef(Id("301"), PendenteTef::Cancelamento, true);   // a cancellation confirmed
    RegistraPendenteTef(Id("302"), PendenteTef::Cancelamento, false);  // a cancellation undone: the charge stands
    RegistraPendenteTef(Id("303"), PendenteTef::Venda, true);          // a charge confirmed: nothing changes
    // An identity without a row must pass quietly and not throw.
    RegistraPendenteTef(Id("999"), PendenteTef::Venda, false);         // no row: nothing
    // An undone charge and a confirmed cancellation both end as "D", while an undone cancellation
    // goes from "U" back to "A".
    EXPECT_EQ(Situacao(a), "D");
    EXPECT_EQ(Situacao(u), "D");
    EXPECT_EQ(Situacao(u2), "A");
    EXPECT_EQ(Situacao(c), "C");
}

TEST_F(TransacoesTefTest, RowChangesTakeOnlyTheStatesTheyAreAskedFrom) {
    const int id = Linha("400", 'A', false);
    // The second argument lists the states the row may be in. It is in "A", so a change allowed
    // only from "U" is refused, reported as false, and the next call from "A" still works.
    EXPECT_FALSE(MudaSituacaoTef(id, "U", 'D'));
    EXPECT_TRUE(MudaSituacaoTef(id, "A", 'U'));
    EXPECT_EQ(Situacao(id), "U");
    // An empty list sets no condition, so the row moves from "U" to "A".
    EXPECT_TRUE(MudaSituacaoTef(id, "", 'A'));
    // The row was inserted with the flag false, so the true read below comes from this call.
    MarcaCnfEnviadoTef(id);
    const auto l = TransacaoTef(id);
    // Checked before the dereferences that follow, which need a row.
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->cnf_enviado);
    EXPECT_EQ(l->identidade.nsu, "400");
    EXPECT_EQ(l->identidade.documento, "7");
    EXPECT_FALSE(TransacaoTef(id + 1000));
    // The database refuses a situation of no meaning.
    EXPECT_ANY_THROW(Sql("update venda_transacao_tef set situacao='X'"));
}

TEST_F(TransacoesTefTest, ACancellationByNsuAndAmountUndoesItsRows) {
    // Rows a and b share NSU 500 and differ only in the amount, which has to decide between them.
    const int a = Linha("500", 'C', true, 25.5), b = Linha("500", 'C', true, 30), u = Linha("501", 'U', true, 10),
              d = Linha("502", 'A', true, 10);
    // The result is the number of rows undone: 25.5 hits a and leaves b, with 30, in "C".
    EXPECT_EQ(DesfazPorNsuTef(1, "500", 25.5), 1);
    // 10.001 still matches the stored 10, so amounts are compared with a tolerance. A row in "U"
    // can be undone too.
    EXPECT_EQ(DesfazPorNsuTef(1, "501", 10.001, "REDE"), 1);
    // A network, when given, must match as well; the calls without one match on company, NSU and
    // amount.
    EXPECT_EQ(DesfazPorNsuTef(1, "502", 10, "OUTRA"), 0);
    EXPECT_EQ(DesfazPorNsuTef(2, "502", 10), 0);  // another company
    EXPECT_EQ(DesfazPorNsuTef(1, "", 10), 0);
    EXPECT_EQ(Situacao(a), "D");
    EXPECT_EQ(Situacao(b), "C");
    EXPECT_EQ(Situacao(u), "D");
    EXPECT_EQ(Situacao(d), "A");
    // Asks for the rows of sale 7 in state "A" or "U". By now a and u are "D" and b is "C", so d
    // alone is left.
    const auto linhas = TransacoesTefVenda(1, 7, "AU");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].id_transacao, d);
    EXPECT_EQ(DescricaoTransacaoTef(linhas[0]), "R$ 10,00 (NSU 502, Rede REDE)");
}

TEST(CodigoPagamentoCartaoTest, EachCardFormKindAsksTheManagerForItsOwnPayment) {
    const struct {
        int sfi_codigo;
        const char* codigo;
        // Codes 11 and 12 share "05", while 10 and 1 end at "04" like 4 itself. The operation is
        // derived from that code and not from sfi_codigo: "03" gives 10, and "04" and "05" give
        // 20.
        int operacao;
    } casos[] = {{3, "03", 10}, {4, "04", 20}, {11, "05", 20}, {12, "05", 20}, {10, "04", 20}, {1, "04", 20}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sfi_codigo);
        EXPECT_EQ(CodigoPagamentoCartao(c.sfi_codigo), c.codigo);
        // Chains the two functions as a payment would, so a code that the second one does not know
        // would show here.
        EXPECT_EQ(OperacaoPagamentoCartao(CodigoPagamentoCartao(c.sfi_codigo)), c.operacao);
    }
}

}  // namespace
}  // namespace vantre::test
