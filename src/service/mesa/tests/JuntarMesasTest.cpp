// Joining open accounts of one kind into a main account: only open accounts of the kind are
// offered; every line moves with its options (cancelled lines with their status), each source's
// fraction groups become new groups, advances and their cash movements follow, the sources go;
// all of it or nothing, checked again with every sale held, also against a closing, a pre-bill, a
// launch and another join at the same moment.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <functional>

#include "MesaTeste.h"
#include "base/Exception.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesaJuntar.h"
#include "shell/db/Conexao.h"
#include "shell/forms/Telas.h"
#include "shell/venda/BloqueioVenda.h"

namespace vantre::test {
namespace {

// Runs the join in two ways and reads the rows back: through the screen, with TAcoesMesa::Junta
// opening a scripted TfrmControleMesaJuntar, and straight through JuntaVendasMesa, which returns
// true when joined and otherwise false with its reason as the last dialog. Changes and locks made
// meanwhile come from a second connection, and real races from two workers of Barreira::Executa.
// The helpers turn a sale's rows into short text, so one comparison covers line order, status and
// groups at once.
class JuntarMesas : public MesaTeste {
protected:
    // The sale's lines as "number:product:status:group" in line order.
    std::string Itens(int venda) {
        return Texto("select coalesce(string_agg(ite_001 || ':' || mat_001 || ':' || sit_001 || ':' ||"
                     " coalesce(item_fracionado::text, '-'), ' ' order by ite_001), '') from vendaitem"
                     " where emp_001 = 1 and ven_001 = " + std::to_string(venda));
    }
    // The condition goes into the SQL as it stands, so callers build it from ids turned into text
    // by S.
    int Vendas(const std::string& onde) { return Inteiro("select count(*) from venda where " + onde); }
    static std::string S(int v) { return std::to_string(v); }
};

TEST_F(JuntarMesas, TheTableActionsJoinTheTickedTablesLinesAdvancesAndAll) {
    const int principal = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}, {kPizza, 0.5, 40.00}});
    // The main sale already uses group 2, so the sources' groups must be numbered from 3 on; both
    // sources use group 1 and would otherwise fall into one.
    Sql("update vendaitem set item_fracionado = 2 where ite_001 = 2 and ven_001 = " + S(principal));
    // Table 3: a cancelled line, a pizza in two halves (group 1), a juice with an option.
    const int mesa3 = Conta("M", 3, 8, {{kRefri, 1, 6.00}, {kPizza, 0.5, 40.00}, {kPizza, 0.5, 40.00}, {kSuco, 1, 8.00}});
    Sql("update vendaitem set sit_001 = 2, id_usuario_cancelamento = 2 where ite_001 = 1 and ven_001 = " + S(mesa3) +
        "; update vendaitem set item_fracionado = 1 where ite_001 in (2, 3) and ven_001 = " + S(mesa3) +
        "; update vendaitem set ite_011 = 'S' where ite_001 = 4 and ven_001 = " + S(mesa3) +
        "; insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (" + S(mesa3) +
        ", 1, 4, 7)");
    // Table 4: a pizza half in its own group 1 and an advance paid at the cash register.
    const int mesa4 = Conta("M", 4, 8, {{kPizza, 0.5, 40.00}});
    // Of the two cash movements just the first is flagged as an advance and pointed at by the
    // advance row; the second is there to show that an ordinary movement does not move.
    Sql("update vendaitem set item_fracionado = 1 where ven_001 = " + S(mesa4) +
        "; insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda, antecipado)"
        " values (1, 1, 1, 'E', 10, " + S(mesa4) + ", true), (1, 1, 2, 'E', 5, " + S(mesa4) + ", false);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_caixa, id_caixaitem)"
        " values (" + S(mesa4) + ", 1, 1, 10, 1, 1);"
        // The card approval of that advance (slot 0) and a closing's slot of the same sale.
        "insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, situacao) values"
        " (1, " + S(mesa4) + ", 0, 2, 10, 'C'), (1, " + S(mesa4) + ", 1, 2, 10, 'A')");
    const int mesa2 = Conta("M", 2, 8);
    Conta("M", 5, 21, {{kRefri, 1, 6.00}});
    Conta("C", 6, 8, {{kRefri, 1, 6.00}});
    // The lines above were changed by plain updates, so the stored totals are computed again
    // before the join adds them up.
    Sql("select fn_calcula_total_venda(ven_001, 1) from venda");

    TAcoesMesa acoes(nullptr);
    // Filled inside the handler and compared after the join; it stays empty, and the comparison
    // fails, if the screen never opened.
    std::vector<int> oferecidas;
    // The handler plays the user while Junta waits on the modal screen, so it has to be registered
    // before that call. What it returns is the modal result: 1 when the confirmation joined, 2
    // otherwise.
    dialogs.OnModal("TfrmControleMesaJuntar", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmControleMesaJuntar>(s);
        oferecidas = t.cdsVenda;
        EXPECT_EQ(t.gbJuntar->title().toStdString(), "Mesas a juntar");
        EXPECT_EQ(t.lbValor->text().toStdString(), "R$ 40,00");
        // Rows follow the table numbers, so row 0 is table 2, row 1 table 3 and row 2 table 4; the
        // ticks below rely on this.
        EXPECT_EQ(t.gridVendas->item(1, 1)->text().toStdString(), "MESA 3");
        EXPECT_FALSE(t.btConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), "Nenhum item selecionado!");
        t.Marca(1, true);
        t.Marca(2, true);
        EXPECT_EQ(t.RegistrosSelecionados(), (std::vector<int>{mesa3, mesa4}));
        // Answering No leaves the ticks as they were, so the second confirmation joins the same
        // two tables without marking them again.
        dialogs.Answer(DialogResult::No);
        EXPECT_FALSE(t.btConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), "Deseja mesmo juntar as vendas selecionadas à MESA 1?");
        dialogs.Answer(DialogResult::Yes);
        return t.btConfirmaClick() ? 1 : 2;
    });
    EXPECT_TRUE(acoes.Junta(principal, "M", "MESA 1", 40.00));
    // Open tables other than the main one, by number: not the pre-billed table 5 nor the tab.
    EXPECT_EQ(oferecidas, (std::vector<int>{mesa2, mesa3, mesa4}));
    EXPECT_EQ(Itens(principal), "1:1:4:- 2:3:4:2 3:2:2:- 4:3:4:3 5:3:4:3 6:6:4:- 7:3:4:4");
    EXPECT_EQ(Linha(principal, 3, "id_usuario_cancelamento"), "2");
    EXPECT_EQ(Linha(principal, 6, "ite_011"), "S");
    EXPECT_EQ(Texto("select id_venda || ':' || id_vendaitem || ':' || id_opcional from vendaitemopcional"),
              S(principal) + ":6:7");
    // The ordinary movement keeps the id of table 4's sale even though that sale is gone.
    EXPECT_EQ(Texto("select string_agg(item || ':' || id_venda, ' ' order by item) from caixaitem"),
              "1:" + S(principal) + " 2:" + S(mesa4));
    EXPECT_EQ(Texto("select id_venda::text from venda_pag_antecipado"), S(principal));
    // The advance's card approval follows it, so a cancellation of the main sale finds it.
    EXPECT_EQ(Texto("select string_agg(slot || ':' || id_venda, ' ' order by slot) from venda_transacao_tef"),
              "0:" + S(principal) + " 1:" + S(mesa4));
    EXPECT_EQ(Vendas("ven_001 in (" + S(mesa3) + ", " + S(mesa4) + ")"), 0);
    // 40.00 of the main sale, 48.00 of table 3 (two halves at 20.00 and a juice at 8.00) and 20.00
    // of table 4; the cancelled 6.00 does not count.
    EXPECT_EQ(Venda(principal, "ven_009"), "108.00");
}

TEST_F(JuntarMesas, NothingToJoinOpensNoScreen) {
    // Neither other account qualifies: tab 3 is pre-billed and account 4 is a table.
    const int tab = Conta("C", 2, 8);
    Conta("C", 3, 21);
    Conta("M", 4, 8);
    // The refusal comes while the screen is being created, as an EAbort after its message, so
    // there is no screen to close.
    EXPECT_THROW(CriaTela("TfrmControleMesaJuntar", nullptr, {tab, std::string("C"), std::string("COMANDA 2"), 0.0}),
                 EAbort);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Não existem comandas em aberto para juntar à COMANDA 2"});
}

TEST_F(JuntarMesas, AJoinIsRefusedWholeWhenASaleChangedOrIsHeld) {
    // Plays another workstation: what it executes reaches the database outside the connection that
    // joins.
    TConexao outra;
    ConectaTeste(outra);
    struct Caso {
        const char* como;
        std::function<void(int principal, int fonte)> muda;
        bool aceita_pre_fechadas;
        std::string mensagem;  // empty: joined
    } casos[] = {
        {"source pre-billed", [&](int, int f) { outra.Executa("update venda set sit_001 = 21 where ven_001 = " + S(f)); }, false, kMsgContaJuntarIndisponivel},
        {"source pre-billed, accepted as loaded", [&](int, int f) { outra.Executa("update venda set sit_001 = 21 where ven_001 = " + S(f)); }, true, ""},
        {"source closed", [&](int, int f) { outra.Executa("update venda set sit_001 = 1 where ven_001 = " + S(f)); }, true, kMsgContaJuntarIndisponivel},
        {"source deleted", [&](int, int f) { outra.Executa("delete from vendaitem where ven_001 = " + S(f) + "; delete from venda where ven_001 = " + S(f)); }, false, kMsgContaJuntarIndisponivel},
        {"source made a tab", [&](int, int f) { outra.Executa("update venda set ven_024 = 'C', ven_025 = null, ven_026 = 3 where ven_001 = " + S(f)); }, false, kMsgContaJuntarIndisponivel},
        {"main closed", [&](int p, int) { outra.Executa("update venda set sit_001 = 1 where ven_001 = " + S(p)); }, false, kMsgVendaJaEncerrada},
    };
    for (const Caso& c : casos) {
        // Starts again from no sales, since the case before left its accounts joined, closed or
        // deleted.
        Sql("delete from vendaitem; delete from venda");
        const int principal = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
        const int fonte = Conta("M", 2, 8, {{kRefri, 1, 6.00}});
        const int outra_fonte = Conta("M", 3, 8, {{kSuco, 1, 8.00}});
        // The change comes after the accounts exist and before the join, so a join trusting what
        // was loaded earlier would miss it.
        c.muda(principal, fonte);
        dialogs.Clear();
        // The untouched source comes first in the list, so a join that moved it before finding the
        // other one unusable would show in its lines below.
        const bool juntou = JuntaVendasMesa(ConexaoPadrao(), 1, principal, {outra_fonte, fonte}, c.aceita_pre_fechadas);
        EXPECT_EQ(juntou, c.mensagem.empty()) << c.como;
        if (juntou) {
            // Lines follow the order of the list passed, not that of the sales: the juice (product
            // 6) of the first source listed, then the soda (product 2).
            EXPECT_EQ(Itens(principal), "1:1:4:- 2:6:4:- 3:2:4:-") << c.como;
            continue;
        }
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem) << c.como;
        EXPECT_EQ(Itens(principal), "1:1:4:-") << c.como;
        EXPECT_EQ(Itens(outra_fonte), "1:6:4:-") << c.como;
    }
    // A closing holding the main sale or a source.
    for (const int segura : {0, 1}) {
        Sql("delete from vendaitem; delete from venda");
        const int principal = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
        const int fonte = Conta("M", 2, 8, {{kRefri, 1, 6.00}});
        // The lock belongs to the second connection, so the join meets it as one held elsewhere. 0
        // holds the main sale, 1 the source.
        TBloqueioVenda bloqueio(outra, 1, segura ? fonte : principal);
        // Without the lock really taken the refusal below would prove nothing, so the test stops
        // here if it fails.
        ASSERT_TRUE(bloqueio.Bloqueia());
        dialogs.Clear();
        EXPECT_FALSE(JuntaVendasMesa(ConexaoPadrao(), 1, principal, {fonte})) << segura;
        EXPECT_EQ(dialogs.LastMessage(), kMsgVendaEmEncerramento) << segura;
        EXPECT_EQ(Vendas("ven_001 = " + S(fonte)), 1);
        EXPECT_EQ(Linhas(principal), 1);
    }
}

TEST_F(JuntarMesas, ADatabaseErrorHalfWayJoinsNothing) {
    const int principal = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    const int a = Conta("M", 2, 8, {{kRefri, 1, 6.00}});
    const int b = Conta("M", 3, 8, {{kSuco, 1, 8.00}});
    // Created after the accounts, because it would also refuse the juice line Conta inserts. The
    // soda of the first source passes and the juice of the second fails, so the error comes with
    // part of the work done.
    Sql("create function falha_suco() returns trigger language plpgsql as $$ begin"
        " if new.mat_001 = 6 then raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger falha_suco before insert on vendaitem for each row execute function falha_suco()");
    // The database error reaches the caller as an exception, unlike the refusals, which return
    // false. EXPECT rather than ASSERT lets the test go on and drop the trigger.
    EXPECT_THROW(JuntaVendasMesa(ConexaoPadrao(), 1, principal, {a, b}), Exception);
    Sql("drop trigger falha_suco on vendaitem; drop function falha_suco()");
    EXPECT_EQ(Itens(principal), "1:1:4:-");
    EXPECT_EQ(Itens(a), "1:2:4:-");
    EXPECT_EQ(Itens(b), "1:6:4:-");
}

TEST_F(JuntarMesas, JoinsAndLaunchesAtOnceLoseAndDoubleNoLine) {
    // Two joins over one source at once: one wins, the other is refused.
    const int p1 = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    const int p2 = Conta("M", 2, 8);
    const int comum = Conta("M", 3, 8, {{kRefri, 1, 6.00}, {kSuco, 1, 8.00}});
    const int propria = Conta("M", 4, 8, {{kPizza, 1, 40.00}});
    // The second join also brings a source of its own, which must stay where it is if that join
    // loses.
    const std::vector<std::pair<int, std::vector<int>>> juncoes{{p1, {comum}}, {p2, {propria, comum}}};
    auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int i) {
        const auto& [principal, fontes] = juncoes[size_t(i)];
        return JuntaVendasMesa(ConexaoPadrao(), 1, principal, fontes) ? std::string("juntou") : dialogs.LastMessage();
    });
    // Either worker may win, so the answers are sorted before they are compared.
    std::sort(saidas.begin(), saidas.end());
    EXPECT_EQ(saidas, (std::vector<std::string>{kMsgContaJuntarIndisponivel, "juntou"}));
    // The count is the same whoever wins: the winner's lines, the two shared ones and those left
    // alone make 4 (1 + 2 + 1).
    EXPECT_EQ(Inteiro("select count(*) from vendaitem"), 4);
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where mat_001 in (2, 6)"), 2);
    EXPECT_EQ(Vendas("ven_001 = " + S(comum)), 0);

    // A join racing launches on its source: every accepted launch ends on the main sale.
    Sql("delete from vendaitem; delete from venda");
    // The main sale starts empty, so all it holds afterwards came from the source.
    const int principal = Conta("M", 1, 8);
    const int fonte = Conta("M", 2, 8, {{kRefri, 1, 6.00}});
    // Answers come back by worker index: 0 is the join, 1 the number of launches accepted out of
    // 20.
    saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int i) {
        if (i == 0) return std::string(JuntaVendasMesa(ConexaoPadrao(), 1, principal, {fonte}) ? "juntou" : "recusou");
        int lancadas = 0;
        // A launch returns the number of its line, or 0 when refused, as happens once the source
        // sale is gone.
        for (int n = 0; n < 20; ++n)
            if (LancaItemMesa(ConexaoPadrao(), 1, fonte, "M", Item(kXBurguer, 1, 20.00), 0, false) > 0) ++lancadas;
        return std::to_string(lancadas);
    });
    // The counts below hold only if the join won, so the test stops here otherwise.
    ASSERT_EQ(saidas[0], "juntou");
    EXPECT_EQ(Vendas("ven_001 = " + S(fonte)), 0);
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ven_001 = " + S(principal) + " and mat_001 = 1"),
              std::stoi(saidas[1]));
    // The source's first soda plus the accepted launches: a lost line would make the count
    // smaller, a doubled one larger.
    EXPECT_EQ(Inteiro("select count(*) from vendaitem"), 1 + std::stoi(saidas[1]));
}

}  // namespace
}  // namespace vantre::test
