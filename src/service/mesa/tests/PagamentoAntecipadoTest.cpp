// Advance payments of a table or tab on the real database: what one payment and one reversal
// write, each refusal leaving every table as it was, and several workstations at once (each on its
// own connection, released together): two payments that together pass what the sale owes, two
// reversals of one payment.

#include <gtest/gtest.h>

#include "MesaTeste.h"
#include "service/mesa/uControleMesaPagamentoAntecipadoDados.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uMovimentos.h"

namespace vantre::test {
namespace {

// Calls the functions that record and reverse an advance payment directly, without a screen. A
// payment is a row in venda_pag_antecipado tied by id_caixaitem to its movement in caixaitem, and
// most tests check that the two are written together or not at all. A refusal comes back as 0 or
// false with its message in the dialogs, and Estado, taken before and after, must then be equal.
// The last tests let several workers run the same function at once through Barreira and count what
// remains.
class PagamentoAntecipadoDados : public MesaTeste {
protected:
    // Table 5 with 100.00 of lines.
    int Mesa5() { return Conta("M", 5, 8, {{kXBurguer, 4, 20.00}, {kRefri, 3, 6.00}, {kSuco, 2, 1.00}}); }
    // Builds a payment by user 1. The movement's note is put together as the screen does it, with
    // no blank before the typed note.
    static PagamentoAntecipado Pagamento(int venda, int forma, double valor, const std::string& obs = "") {
        PagamentoAntecipado p;
        p.id_venda = venda;
        p.id_formapgto = forma;
        p.valor = valor;
        p.observacao = obs;
        p.observacao_caixa = "Pagamento antecipado MESA 5" + obs;
        p.id_usuario = 1;
        return p;
    }
    // Every row an advance payment writes or changes, as text.
    std::string Estado() {
        // Both lists have a fixed order so that two snapshots can be compared as text, and concat
        // turns the null of an empty table into nothing.
        return Texto("select concat((select string_agg(concat_ws(':', id_venda, id_formapgto, valor, id_caixa,"
                     " id_caixaitem, id_situacao, id_usuario, observacao), ';' order by id_venda_pag_antecipado)"
                     " from venda_pag_antecipado), ' / ', (select string_agg(concat_ws(':', item, tipo_movimento,"
                     " valor, id_formapgto, id_venda, antecipado, classificacao, observacao), ';' order by item)"
                     " from caixaitem))");
    }
};

TEST_F(PagamentoAntecipadoDados, APaymentWritesItsMovementAndItsRowLinkedToIt) {
    const int v = Mesa5();
    // Another movement of the shift written after ours must not be taken for it.
    const int id = GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kDinheiro, 30.00, "JOAO"));
    ASSERT_GT(id, 0);
    // Takes item 2 of the shift, so the second payment's movement is item 3. A link worked out by
    // counting payments would give 2.
    InsereItemCaixa(1, kDinheiro, "E", 5.00, "suprimento", 0, 0, 0, false, "S", 0, 0, 0);
    const int id2 = GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kCartaoPos, 70.00));
    ASSERT_GT(id2, 0);
    const std::string sv = std::to_string(v);
    EXPECT_EQ(Texto("select string_agg(concat_ws(':', id_venda, id_formapgto, valor, id_caixa, id_caixaitem, id_situacao,"
                    " id_usuario, observacao), ';' order by id_venda_pag_antecipado) from venda_pag_antecipado"),
              sv + ":1:30.00:1:1:4:1:JOAO;" + sv + ":3:70.00:1:3:4:1:");
    EXPECT_EQ(Texto("select string_agg(concat_ws(':', item, tipo_movimento, valor, id_formapgto, coalesce(id_venda, 0),"
                    " antecipado, classificacao, observacao), ';' order by item) from caixaitem"),
              "1:E:30.00:1:" + sv + ":t:V:Pagamento antecipado MESA 5JOAO;2:E:5.00:1:0:f:S:suprimento;3:E:70.00:3:" + sv +
                  ":t:V:Pagamento antecipado MESA 5");
    // The time is the clock's, so it is enough that the row has one.
    EXPECT_EQ(Inteiro("select count(*) from venda_pag_antecipado where data_hora is not null and"
                      " id_venda_pag_antecipado = " + std::to_string(id)),
              1);
    // Paid in full: not one cent more.
    EXPECT_DOUBLE_EQ(ValorAbertoAntecipado(conexao, 1, v), 0.0);
}

TEST_F(PagamentoAntecipadoDados, RefusedPaymentsWriteNothing) {
    const int v = Mesa5();
    // Leaves 60.00 open, so that 60.01 is one cent too much and 60.00, at the end, is just right.
    ASSERT_GT(GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kDinheiro, 40.00)), 0);
    const int fechada = Conta("M", 6, 1, {{kRefri, 1, 6.00}});
    // A sale that owes 6.00 and is open, so that 1.00 can be refused for the shift or the running
    // closing and not for its amount.
    const int outro = Conta("M", 7, 8, {{kRefri, 1, 6.00}});
    struct Caso {
        const char* nome;
        int venda;
        double valor;
        int caixa;
        bool encerrando;  // another workstation's closing holds the sale
        std::string mensagem;
    };
    // Each case breaks one rule and leaves the others met, so its message points to one check.
    // Shift 9 is one that cannot take a payment, while shift 1 is open.
    const std::vector<Caso> casos = {
        {"zero", v, 0.00, 1, false, kMsgValorInvalido},
        {"negative", v, -5.00, 1, false, kMsgValorInvalido},
        {"one cent above what is owed", v, 60.01, 1, false, kMsgValorSuperiorVenda},
        {"shift closed", outro, 1.00, 9, false, kMsgCaixaFechado},
        {"sale closed", fechada, 1.00, 1, false, kMsgVendaJaEncerrada},
        {"closing running", outro, 1.00, 1, true, kMsgVendaEmEncerramento},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string antes = Estado();
        TConexao outra;
        ConectaTeste(outra);
        // The lock belongs to a second connection, as another workstation's would, and is taken
        // just in the closing case. Declared after its connection, it is destroyed before it, and
        // both are gone before the next round.
        TBloqueioVenda bloqueio(outra, 1, c.venda);
        if (c.encerrando) { ASSERT_TRUE(bloqueio.Bloqueia(0)); }
        dialogs.Clear();
        EXPECT_EQ(GravaPagamentoAntecipado(conexao, 1, c.caixa, Pagamento(c.venda, kDinheiro, c.valor)), 0);
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // The full text is compared and not just the number of rows, so a changed value or status
        // would show too.
        EXPECT_EQ(Estado(), antes);
    }
    // What is owed exactly is taken.
    EXPECT_GT(GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kDinheiro, 60.00)), 0);
}

TEST_F(PagamentoAntecipadoDados, AReversalTakesOnlyAPaymentInForceOnce) {
    const int v = Mesa5();
    const int id = GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kPix, 25.50, "PEDRO"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(EstornaPagamentoAntecipado(conexao, 1, 1, id, 2, "MESA 5"));
    // The payment's row is kept: its status becomes 2, its user the one who reversed it, and its
    // link still names the original movement, item 1.
    EXPECT_EQ(Texto("select concat_ws(':', id_situacao, id_usuario, id_caixaitem) from venda_pag_antecipado"), "2:2:1");
    // Item 2 is the counter-movement, with the same amount and form as the payment.
    EXPECT_EQ(Texto("select concat_ws(':', tipo_movimento, valor, id_formapgto, id_venda, antecipado, classificacao,"
                    " observacao) from caixaitem where item = 2"),
              "S:25.50:5:" + std::to_string(v) + ":t:E:Estorno do pagamento antecipado MESA 5 PEDRO");
    // A reversed payment no longer counts, so the whole 100.00 is open again.
    EXPECT_DOUBLE_EQ(ValorAbertoAntecipado(conexao, 1, v), 100.0);

    // Reversed already, a card payment through the integration, a closing running: nothing written.
    const int tef = GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kCartaoTef, 10.00));
    // This payment could be reversed by itself, so in the closing case the lock is what stops it.
    const int dinheiro = GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kDinheiro, 10.00));
    struct Caso {
        const char* nome;
        int pagamento;
        bool encerrando;
        std::string mensagem;
    };
    for (const Caso& c : std::vector<Caso>{{"reversed already", id, false, kMsgPagamentoJaEstornado},
                                            {"card integration", tef, false, kMsgPagamentoVinculadoTef},
                                            {"closing running", dinheiro, true, kMsgVendaEmEncerramento}}) {
        SCOPED_TRACE(c.nome);
        const std::string antes = Estado();
        TConexao outra;
        ConectaTeste(outra);
        // The lock is on the sale and not on the payment: a closing that runs must find its
        // advance payments unchanged.
        TBloqueioVenda bloqueio(outra, 1, v);
        if (c.encerrando) { ASSERT_TRUE(bloqueio.Bloqueia(0)); }
        dialogs.Clear();
        EXPECT_FALSE(EstornaPagamentoAntecipado(conexao, 1, 1, c.pagamento, 2, "MESA 5"));
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(Estado(), antes);
    }
}

TEST_F(PagamentoAntecipadoDados, TwoWorkstationsPayingMoreThanOwedTogetherOneIsRefused) {
    const int v = Mesa5();
    // How the two workers interleave varies, so the race is run three times, each from empty
    // tables.
    for (int rodada = 0; rodada < 3; ++rodada) {
        Sql("delete from venda_pag_antecipado; delete from caixaitem");
        const auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [v](int e) {
            // 60.00 + 50.00 = 110.00 passes the 100.00 owed although either amount fits alone. If
            // both read the open amount before either wrote, both would go in.
            return std::to_string(GravaPagamentoAntecipado(ConexaoPadrao(), 1, 1,
                                                           Pagamento(v, kDinheiro, e == 0 ? 60.00 : 50.00)) > 0);
        });
        // Either may win, so the successes are counted and no particular worker is expected.
        EXPECT_EQ(std::count(saidas.begin(), saidas.end(), "1"), 1) << saidas[0] << " " << saidas[1];
        EXPECT_EQ(Inteiro("select count(*) from venda_pag_antecipado"), 1);
        EXPECT_EQ(Inteiro("select count(*) from caixaitem"), 1);
        // The remaining movement must be the winner's own, which the equal amounts show: 60.00 and
        // 50.00 cannot be mistaken for each other.
        EXPECT_EQ(Inteiro("select count(*) from venda_pag_antecipado p join caixaitem c on c.id_caixa = p.id_caixa"
                          " and c.item = p.id_caixaitem and c.valor = p.valor"),
                  1);
    }
    // Two that fit both go in, each linked to its own movement.
    Sql("delete from venda_pag_antecipado; delete from caixaitem");
    // 50.00 + 50.00 is exactly what is owed. Two payments at the same moment are thus no reason to
    // refuse one; the amount decides.
    const auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [v](int) {
        return std::to_string(GravaPagamentoAntecipado(ConexaoPadrao(), 1, 1, Pagamento(v, kDinheiro, 50.00)) > 0);
    });
    EXPECT_EQ(std::count(saidas.begin(), saidas.end(), "1"), 2);
    // Counting distinct links shows that the two payments did not end up sharing one movement.
    EXPECT_EQ(Inteiro("select count(distinct id_caixaitem) from venda_pag_antecipado p join caixaitem c on"
                      " c.id_caixa = p.id_caixa and c.item = p.id_caixaitem"),
              2);
}

TEST_F(PagamentoAntecipadoDados, TwoWorkstationsReversingOnePaymentWriteOneMovement) {
    const int v = Mesa5();
    const int id = GravaPagamentoAntecipado(conexao, 1, 1, Pagamento(v, kDinheiro, 30.00));
    ASSERT_GT(id, 0);
    // Three workers compete here, as users 2, 3 and 2. A loser adds its message after "0|", so
    // that the reason can be checked and not just the failure.
    const auto saidas = Barreira::Executa(conexao, pasta.Path(), 3, [this, id](int e) {
        const bool ok = EstornaPagamentoAntecipado(ConexaoPadrao(), 1, 1, id, 2 + e % 2, "MESA 5");
        return std::string(ok ? "1" : "0|") + (ok ? "" : dialogs.LastMessage());
    });
    EXPECT_EQ(std::count(saidas.begin(), saidas.end(), "1"), 1);
    // The losers must find the payment already reversed; any other message would mean they failed
    // for a different reason.
    for (const std::string& s : saidas)
        if (s != "1") { EXPECT_EQ(s, std::string("0|") + kMsgPagamentoJaEstornado); }
    // A second movement of type S would pay the 30.00 back twice.
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where tipo_movimento = 'S'"), 1);
    EXPECT_EQ(Inteiro("select id_situacao from venda_pag_antecipado"), 2);
}

}  // namespace
}  // namespace vantre::test
