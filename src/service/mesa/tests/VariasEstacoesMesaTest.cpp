// Waiters at several workstations on one table, each on its own connection, released together at
// a barrier: one sale per table whoever opens it, every launched line counted once and numbered
// once, grown lines keep both growths, the closing's hold refuses launches and item actions at
// once, a reopen or pre-bill never revives a sale closed elsewhere, the delete of an empty sale
// never takes a line launched beside it, and two ranges never give one table number twice.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "MesaTeste.h"
#include "service/mesa/CadastroMesas.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesaItensAcoes.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"

namespace vantre::test {
namespace {

using std::chrono::steady_clock;

class VariasEstacoesMesa : public MesaTeste {
protected:
    // Runs the function once per station, passing its index, and returns one string for each in
    // station order. Stations hand their outcome back as text instead of writing to variables of
    // the test, so the counting is done here after all have finished.
    std::vector<std::string> Estacoes(int n, const std::function<std::string(int)>& estacao) {
        return Barreira::Executa(conexao, pasta.Path(), n, estacao);
    }
};

// Each station answers with the sale's number, a bar and, if refused, its message. The winner
// gives something like "12|" and the losers "0|" plus the active-sale message, so a refusal for
// any other reason fails the test.
TEST_F(VariasEstacoesMesa, EightWaitersOpeningOneTableMakeOneSale) {
    const auto saidas = Estacoes(8, [this](int) {
        const int id = AbreVendaMesa(ConexaoPadrao(), 1, "M", 103, 0);
        return std::to_string(id) + "|" + (id ? std::string() : dialogs.LastMessage());
    });
    int abertas = 0, recusas = 0;
    for (const std::string& s : saidas) {
        if (s.rfind("0|", 0) == 0) {
            EXPECT_EQ(s, std::string("0|") + kMsgVendaAtiva);
            ++recusas;
        } else {
            ++abertas;
        }
    }
    EXPECT_EQ(abertas, 1);
    EXPECT_EQ(recusas, 7);
    // The stations' answers are not enough: a second sale row could exist without anyone reporting
    // it, so the table itself is counted.
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_024 = 'M' and ven_025 = 103"), 1);
    // And so for a tab.
    const auto tabs = Estacoes(4, [](int) { return std::to_string(AbreVendaMesa(ConexaoPadrao(), 1, "C", 0, 9) > 0); });
    EXPECT_EQ(std::count(tabs.begin(), tabs.end(), "1"), 1);
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_024 = 'C' and ven_026 = 9"), 1);
}

// Even stations launch item 2 and odd ones item 1, with quantities cycling through 1, 2 and 3, so
// concurrent lines differ in value and a mix-up would change the total.
TEST_F(VariasEstacoesMesa, EightWaitersLaunchingFiftyLinesEachLoseAndDoubleNone) {
    const int v = Conta("M", 1, 8);
    const auto inicio = steady_clock::now();
    const auto saidas = Estacoes(8, [v](int e) {
        int lancadas = 0;
        for (int i = 0; i < 50; ++i)
            if (LancaItemMesa(ConexaoPadrao(), 1, v, "M", Item(e % 2 ? 1 : 2, 1 + i % 3, e % 2 ? 20.00 : 6.00), 0,
                              true) > 0)
                ++lancadas;
        return std::to_string(lancadas);
    });
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - inicio).count();
    for (const std::string& s : saidas) EXPECT_EQ(s, "50");
    EXPECT_EQ(Linhas(v), 400);
    // Eight stations of 50 lines make 400. With 400 distinct numbers and a highest of 400,
    // numbering from 1 has neither a repeat nor a gap.
    EXPECT_EQ(Inteiro("select count(distinct ite_001) from vendaitem where ven_001 = " + std::to_string(v)), 400);
    EXPECT_EQ(Inteiro("select max(ite_001) from vendaitem where ven_001 = " + std::to_string(v)), 400);
    // The total kept on the sale must equal the sum of its lines. Two stations adding to the same
    // old total would lose one of the amounts and break this.
    EXPECT_EQ(Venda(v, "ven_009"), Texto("select sum(ite_005)::text from vendaitem where ven_001 = " + std::to_string(v)));
    // All these launches pass true as their last argument, and each line must carry it as S.
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_011 <> 'S' and ven_001 = " + std::to_string(v)), 0);
    // A loose bound, about 50 ms per launch overall, meant to catch stations queuing up behind one
    // another for too long.
    EXPECT_LT(ms, 20000);
}

TEST_F(VariasEstacoesMesa, TwoWaitersGrowingOneLineBothCount) {
    const int v = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    const auto saidas = Estacoes(2, [v](int) {
        int n = 0;
        for (int i = 0; i < 25; ++i) {
            bool agrupado = false;
            if (LancaItemMesa(ConexaoPadrao(), 1, v, "M", Item(1, 1, 20.00), 1, false, &agrupado) == 1 && agrupado) ++n;
        }
        return std::to_string(n);
    });
    EXPECT_EQ(saidas, (std::vector<std::string>{"25", "25"}));
    EXPECT_EQ(Linha(v, 1, "ite_002, ite_005, quantidade_impressao"), "51.0000|1020.00|51.0000");
    EXPECT_EQ(Linhas(v), 1);
    EXPECT_EQ(Venda(v, "ven_009"), "1020.00");
}

TEST_F(VariasEstacoesMesa, WhileAClosingHoldsTheSaleLaunchesAndItemActionsAreRefusedAtOnce) {
    const int v = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    // The hold is taken on a second connection, because the refusals have to come from a session
    // other than the one that owns it.
    TConexao fechamento;
    ConectaTeste(fechamento);
    TBloqueioVenda bloqueio(fechamento, 1, v);
    ASSERT_TRUE(bloqueio.Bloqueia());
    // One clock covers all the refused calls. Staying under a second in total shows that they give
    // up immediately and do not wait for the hold to end.
    const auto inicio = steady_clock::now();
    EXPECT_EQ(LancaItemMesa(ConexaoPadrao(), 1, v, "M", Item(2, 1, 6.00), 0, false), 0);
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaEmEncerramento);
    EXPECT_EQ(LancaItemMesa(ConexaoPadrao(), 1, v, "M", Item(1, 1, 20.00), 1, false), 0);
    EXPECT_FALSE(LancaFracionadoMesa(ConexaoPadrao(), 1, v, "M", {Item(3, 0.5, 40), Item(3, 0.5, 40)}));
    EXPECT_FALSE(EnviaProducaoMesa(ConexaoPadrao(), 1, v, {}));
    EXPECT_EQ(ExcluiVendaMesaVazia(ConexaoPadrao(), 1, v), TExclusaoVendaMesa::evRecusada);
    EXPECT_FALSE(ConverteVendaMesa(ConexaoPadrao(), 1, v, "M", 5));
    TfrmControleMesaItensAcoes obs(nullptr, v, 1, TfrmControleMesaItensAcoes::mdObservacao, false, false, 0);
    obs.SelecionaLinha(0);
    obs.AlteraObservacao("SEM SAL");
    // Cleared so that the message checked below can only come from this confirmation and not from
    // an earlier refusal.
    dialogs.Clear();
    EXPECT_FALSE(obs.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaEmEncerramento);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - inicio).count(), 1000);
    EXPECT_EQ(Linhas(v), 1);
    // Nothing of the refused calls may remain: the quantity is not grown, the note is still null
    // and the line is still marked N.
    EXPECT_EQ(Linha(v, 1, "ite_002, coalesce(ite_006, '-'), ite_011"), "1.0000|-|N");
    EXPECT_EQ(Venda(v, "ven_024, sit_001, ven_009"), "M|8|20.00");
    // Once the closing ends, the same launch goes through.
    bloqueio.Libera();
    EXPECT_EQ(LancaItemMesa(ConexaoPadrao(), 1, v, "M", Item(2, 1, 6.00), 0, false), 2);
}

TEST_F(VariasEstacoesMesa, AReopenOrPreBillOfASaleClosedElsewhereChangesNothing) {
    const int v = Conta("M", 1, 21, {{kXBurguer, 1, 20.00}});
    // The map of this workstation still shows it awaiting closing; another one closed it.
    TConexao outra;
    ConectaTeste(outra);
    outra.Executa("update venda set sit_001 = 1, ven_015 = 1 where ven_001 = " + std::to_string(v));
    // The calls get only the sale's number, so they must check the status stored in the database
    // at that moment, not what the caller believes it to be.
    EXPECT_FALSE(ReabreVendaMesa(ConexaoPadrao(), 1, v));
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaJaEncerrada);
    EXPECT_FALSE(MarcaPreFechamento(v));
    EXPECT_EQ(Venda(v, "sit_001, ven_015"), "1|1");
    // Open again at 21 (another reopen won): still nothing.
    outra.Executa("update venda set sit_001 = 8 where ven_001 = " + std::to_string(v));
    // At status 8 there is nothing left to reopen. The second reopen has to report false and leave
    // the 8 in place.
    EXPECT_FALSE(ReabreVendaMesa(ConexaoPadrao(), 1, v));
    EXPECT_EQ(Venda(v, "sit_001"), "8");
}

TEST_F(VariasEstacoesMesa, TheDeleteOfAnEmptySaleRacingALaunchNeverLosesTheLine) {
    int excluidas = 0, lancadas = 0;
    // Who wins varies from round to round, so the race is repeated. Only the outcome of each round
    // is asserted; how the wins divide is merely printed at the end.
    for (int rodada = 0; rodada < 12; ++rodada) {
        const int v = Conta("M", 1, 8);
        const auto saidas = Estacoes(2, [v](int e) {
            if (e == 0) return std::string("L") + std::to_string(LancaItemMesa(ConexaoPadrao(), 1, v, "M",
                                                                                Item(1, 1, 20.00), 0, false));
            return std::string("E") + std::to_string(int(ExcluiVendaMesaVazia(ConexaoPadrao(), 1, v)));
        });
        const bool lancou = saidas[0] == "L1";
        const bool excluiu = saidas[1] == "E" + std::to_string(int(TExclusaoVendaMesa::evExcluida));
        // Exactly one side may win. Both winning would mean a line on a deleted sale, and neither
        // winning would mean two refusals with no reason.
        EXPECT_NE(lancou, excluiu) << saidas[0] << " " << saidas[1];
        // If the launch wins, one sale with one line remains; if the delete wins, no sale and no
        // line.
        EXPECT_EQ(Inteiro("select count(*) from venda where ven_001 = " + std::to_string(v)), excluiu ? 0 : 1);
        EXPECT_EQ(Linhas(v), lancou ? 1 : 0);
        excluidas += excluiu;
        lancadas += lancou;
        // Empties both tables, lines before the sales they belong to, so the next round opens its
        // account from scratch.
        Sql("delete from vendaitem; delete from venda");
    }
    std::printf("[ mesas ] exclusão contra lançamento: %d lançadas, %d excluídas\n", lancadas, excluidas);
}

TEST_F(VariasEstacoesMesa, OverlappingRangesFromTwoSessionsNeverGiveANumberTwice) {
    Sql("delete from mesa; delete from comanda");
    const auto saidas = Estacoes(2, [](int e) {
        return std::to_string(e == 0 ? GeraMesas(ConexaoPadrao(), 1, "MESA", 1, 50)
                                     : GeraMesas(ConexaoPadrao(), 1, "SALAO", 40, 90));
    });
    // The ranges share 40 to 50, and a range is created whole or not at all. Either 1 to 50 wins
    // with 50 tables or 40 to 90 wins with 51, and the loser reports 0; a partial result such as
    // 39 is wrong.
    EXPECT_TRUE((saidas == std::vector<std::string>{"50", "0"}) || (saidas == std::vector<std::string>{"0", "51"}))
        << saidas[0] << " " << saidas[1];
    EXPECT_EQ(Inteiro("select count(*) - count(distinct mes_003) from mesa"), 0);
    EXPECT_EQ(Inteiro("select count(*) - count(distinct mes_001) from mesa"), 0);
    // The three ranges are 1 to 20, 6 to 25 and 11 to 30. Each pair overlaps, so only one can be
    // created and exactly 20 tabs remain.
    const auto comandas = Estacoes(3, [](int e) { return std::to_string(GeraComandas(ConexaoPadrao(), 1, "C", 1 + e * 5, 20 + e * 5)); });
    EXPECT_EQ(std::count(comandas.begin(), comandas.end(), "20"), 1);
    EXPECT_EQ(Inteiro("select count(*) from comanda"), 20);
    EXPECT_EQ(Inteiro("select count(*) - count(distinct com_003) from comanda"), 0);
}

}  // namespace
}  // namespace vantre::test
