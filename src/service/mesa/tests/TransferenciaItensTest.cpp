// Moving lines between open accounts of one kind: only open accounts of the kind are offered; the
// lines keep their values, marks and options; a fractional item moves whole and becomes a new
// group at the destination; the advances received stay covered; the move is whole or nothing,
// checked again with both sales held, also against a closing, a pre-bill and another workstation.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>

#include <algorithm>
#include <functional>

#include "MesaTeste.h"
#include "base/Exception.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/uTransferenciaiten.h"
#include "shell/db/Conexao.h"
#include "shell/forms/Telas.h"
#include "shell/venda/BloqueioVenda.h"

namespace vantre::test {
namespace {

// Moves lines in two ways: through the screen, by ticking rows and confirming, and through
// TransfereItensVenda, which takes line numbers and is called directly for the refusals, the
// database error and the concurrent moves. Accounts are made with Conta, the move is run, and
// Itens, Linhas and Venda show what each side holds afterwards; a refused move must leave both
// sides as they were. SetUp gives user 2 the right to transfer items, after the base fixture has
// run.
class TransferenciaItens : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        Sql("update usuarios set b_permite_transferencia_item = true where usu_001 = 2");
    }
    // Situation 4 is an advance that counts and 2 a reversed one; the payment form does not matter
    // here and is fixed at 1.
    void Antecipado(int venda, double valor, int situacao = 4) {
        ExecutaSQLParametros("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)"
                             " values (:v, 1, 1, :valor, :sit)",
                             VariantArray{venda, valor, situacao});
    }
    // The sale's active lines as "number:product:group" in line order.
    std::string Itens(int venda) {
        return Texto("select coalesce(string_agg(ite_001 || ':' || mat_001 || ':' || coalesce(item_fracionado::text, '-'),"
                     " ' ' order by ite_001), '') from vendaitem where emp_001 = 1 and sit_001 = 4 and ven_001 = " +
                     std::to_string(venda));
    }
    std::vector<int> Oferecidas(TfrmTransferenciaitem& t) {
        std::vector<int> v;
        // The item data carries the sale's key, which is what the tests compare, not the text
        // shown in the box.
        for (int i = 0; i < t.cbDestino->count(); ++i) v.push_back(t.cbDestino->itemData(i).toInt());
        return v;
    }
};

TEST_F(TransferenciaItens, TheTableActionsMoveTheTickedLinesWithTheirGroupsMarksAndOptions) {
    // Source: a burger waiting for the kitchen, two halves of a pizza (group 1), a juice with two options.
    const int origem = Conta("M", 2, 8, {{kXBurguer, 1, 20.00}, {kPizza, 0.5, 40.00}, {kPizza, 0.5, 40.00}, {kSuco, 1, 8.00}});
    Sql("update vendaitem set ite_011 = 'S', gar_001 = 4, ite_006 = 'SEM CEBOLA' where ite_001 = 1 and ven_001 = " +
        std::to_string(origem) + "; update vendaitem set item_fracionado = 1, ite_005 = 20.00 where ite_001 in (2, 3)"
        " and ven_001 = " + std::to_string(origem) + "; update vendaitem set ite_008 = 'S', ite_005 = 11.00 where"
        " ite_001 = 4 and ven_001 = " + std::to_string(origem) + ";"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (" +
        std::to_string(origem) + ", 1, 4, 7), (" + std::to_string(origem) + ", 1, 4, 9)");
    // Destination: two lines, the second a part of group 3.
    const int destino = Conta("M", 5, 8, {{kRefri, 1, 6.00}, {kPizza, 0.5, 40.00}});
    // Group 3 is taken at the destination, so the arriving halves, group 1 at the source, must
    // become group 4.
    Sql("update vendaitem set item_fracionado = 3 where ite_001 = 2 and ven_001 = " + std::to_string(destino));
    const int outra = Conta("M", 1, 8);
    Conta("M", 3, 21);
    Conta("C", 4, 8);
    // The updates above change line values directly, so the stored totals are computed again
    // before the move.
    Sql("select fn_calcula_total_venda(ven_001, 1) from venda");

    TAcoesMesa acoes(nullptr);
    std::vector<int> oferecidas;
    dialogs.OnModal("TfrmTransferenciaitem", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmTransferenciaitem>(s);
        oferecidas = Oferecidas(t);
        EXPECT_EQ(t.gbDestino->title().toStdString(), "Mesa destino");
        // No destination is chosen when the dialog opens, so confirming at once is refused.
        EXPECT_FALSE(t.btConfirmarClick());
        EXPECT_EQ(dialogs.LastMessage(), "Selecione a mesa de destino!");
        t.Marca(2, true);  // one half of the pizza
        t.Marca(3, true);  // the juice
        EXPECT_TRUE(t.RegistroSelecionadoCxGrid(3));
        EXPECT_FALSE(t.RegistroSelecionadoCxGrid(0));
        EXPECT_TRUE(t.SelecionaDestino(destino));
        // Answering No writes nothing and keeps the ticks and the destination, so the same dialog
        // can be confirmed again with Yes.
        dialogs.Answer(DialogResult::No);
        EXPECT_FALSE(t.btConfirmarClick());
        EXPECT_EQ(dialogs.LastMessage(), "Deseja mesmo transferir os itens selecionados da MESA 2 para a 5 MESA 5?");
        EXPECT_EQ(Itens(destino), "1:2:- 2:3:3");
        dialogs.Answer(DialogResult::Yes);
        return t.btConfirmarClick() ? 1 : 2;
    });
    Supervisor("gerente", "g2");
    EXPECT_EQ(acoes.TransfereItens(origem), 1);
    // Open tables other than the source, by number: not the pre-billed table 3 nor the tab.
    EXPECT_EQ(oferecidas, (std::vector<int>{outra, destino}));
    EXPECT_EQ(Itens(origem), "1:1:-");
    EXPECT_EQ(Itens(destino), "1:2:- 2:3:3 3:3:4 4:3:4 5:6:-");
    EXPECT_EQ(Linha(destino, 5, "ite_005, ite_008, ite_011"), "11.00|S|N");
    EXPECT_EQ(Linha(origem, 1, "ite_011, gar_001, ite_006"), "S|4|SEM CEBOLA");
    EXPECT_EQ(Texto("select string_agg(id_venda || ':' || id_vendaitem || ':' || id_opcional, ' ' order by id_opcional)"
                    " from vendaitemopcional"),
              std::to_string(destino) + ":5:7 " + std::to_string(destino) + ":5:9");
    // The source held 20 + 20 + 20 + 11 = 71.00 and loses 20 + 20 + 11 = 51.00, which leaves
    // 20.00. The destination goes from 6 + 20 = 26.00 to 77.00.
    EXPECT_EQ(Venda(origem, "ven_009"), "20.00");
    EXPECT_EQ(Venda(destino, "ven_009"), "77.00");
}

TEST_F(TransferenciaItens, TheAdvancesReceivedStayCoveredByTheLinesThatStay) {
    struct Caso {
        const char* como;
        // Line numbers counted from 1, as TransfereItensVenda takes them, unlike the rows given to
        // Marca.
        std::vector<int> itens;
        double antecipado;
        int situacao;
        bool move;
    } casos[] = {
        {"40.00 leaves, 30.00 stays against 50.00", {2}, 50.00, 4, false},
        {"30.00 leaves, 40.00 stays against 30.00", {1}, 30.00, 4, true},
        {"30.00 leaves, 40.00 stays against 50.00", {1}, 50.00, 4, false},
        {"a reversed advance does not count", {2}, 50.00, 2, true},
        {"no advance: everything leaves", {1, 2}, 0, 4, true},
    };
    for (const Caso& c : casos) {
        Sql("delete from venda_pag_antecipado; delete from vendaitem; delete from venda");
        const int origem = Conta("M", 2, 8, {{kXBurguer, 1, 30.00}, {kPizza, 1, 40.00}});
        const int destino = Conta("M", 5, 8);
        if (c.antecipado > 0) Antecipado(origem, c.antecipado, c.situacao);
        dialogs.Clear();
        EXPECT_EQ(TransfereItensVenda(ConexaoPadrao(), 1, origem, destino, c.itens), c.move) << c.como;
        EXPECT_EQ(Linhas(destino), c.move ? int(c.itens.size()) : 0) << c.como;
        EXPECT_EQ(Linhas(origem), c.move ? 2 - int(c.itens.size()) : 2) << c.como;
        if (!c.move) { EXPECT_EQ(dialogs.LastMessage(), MensagemAntecipadoTransferencia(c.antecipado)) << c.como; }
    }
    EXPECT_EQ(MensagemAntecipadoTransferencia(50),
              "Não será possível fazer a tranferência destes itens pois esta venda já recebeu R$50,00 de valor "
              "antecipado e os itens restantes têm valor inferior!");
    // The screen refuses before writing, with the lines as ticked.
    Sql("delete from venda_pag_antecipado; delete from vendaitem; delete from venda");
    const int origem = Conta("C", 2, 8, {{kXBurguer, 1, 30.00}, {kPizza, 1, 40.00}});
    const int destino = Conta("C", 7, 8);
    Antecipado(origem, 50.00);
    TfrmTransferenciaitem t(nullptr, origem);
    EXPECT_EQ(t.gbDestino->title().toStdString(), "Comanda destino");
    EXPECT_EQ(Oferecidas(t), std::vector<int>{destino});
    t.Marca(1, true);
    ASSERT_TRUE(t.SelecionaDestino(destino));
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(t.btConfirmarClick());
    EXPECT_EQ(dialogs.LastMessage(), MensagemAntecipadoTransferencia(50));
    EXPECT_EQ(Linhas(origem), 2);
    EXPECT_EQ(t.Tag, 0);
}

TEST_F(TransferenciaItens, AMoveIsRefusedWholeWhenEitherSaleChangedOrIsHeld) {
    TConexao outra;
    ConectaTeste(outra);
    struct Caso {
        const char* como;
        // Called once both sales exist, because their keys are new in each case, and before the
        // move, to stand for a change made on another workstation.
        std::function<void(int origem, int destino)> muda;
        std::string mensagem;
    } casos[] = {
        {"destination pre-billed", [&](int, int d) { outra.Executa("update venda set sit_001 = 21 where ven_001 = " + std::to_string(d)); }, kMsgDestinoNaoAberto},
        {"destination closed", [&](int, int d) { outra.Executa("update venda set sit_001 = 1 where ven_001 = " + std::to_string(d)); }, kMsgDestinoNaoAberto},
        {"destination made a tab", [&](int, int d) { outra.Executa("update venda set ven_024 = 'C', ven_025 = null, ven_026 = 3 where ven_001 = " + std::to_string(d)); }, kMsgDestinoNaoAberto},
        {"source pre-billed", [&](int o, int) { outra.Executa("update venda set sit_001 = 21 where ven_001 = " + std::to_string(o)); }, kMsgVendaJaEncerrada},
        {"line cancelled elsewhere", [&](int o, int) { outra.Executa("update vendaitem set sit_001 = 2 where ite_001 = 2 and ven_001 = " + std::to_string(o)); }, kMsgItensAlterados},
        {"line moved elsewhere", [&](int o, int) { outra.Executa("delete from vendaitem where ite_001 = 1 and ven_001 = " + std::to_string(o)); }, kMsgItensAlterados},
    };
    for (const Caso& c : casos) {
        Sql("delete from vendaitem; delete from venda");
        const int origem = Conta("M", 2, 8, {{kXBurguer, 1, 20.00}, {kRefri, 1, 6.00}});
        const int destino = Conta("M", 5, 8, {{kSuco, 1, 8.00}});
        c.muda(origem, destino);
        // Taken after the other connection's change, so that the comparison shows what the move
        // itself altered.
        const std::string antes = Itens(origem) + "/" + Itens(destino);
        dialogs.Clear();
        // Both lines are asked for; one of them changed or gone is enough to refuse the two.
        EXPECT_FALSE(TransfereItensVenda(ConexaoPadrao(), 1, origem, destino, {1, 2})) << c.como;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem) << c.como;
        EXPECT_EQ(Itens(origem) + "/" + Itens(destino), antes) << c.como;
    }
    // A closing holding either sale.
    for (const bool segura_destino : {false, true}) {
        Sql("delete from vendaitem; delete from venda");
        const int origem = Conta("M", 2, 8, {{kXBurguer, 1, 20.00}});
        const int destino = Conta("M", 5, 8);
        // Declared inside the loop, so the lock object is destroyed before the next pass deletes
        // the sales, and before the connection it was given.
        TBloqueioVenda bloqueio(outra, 1, segura_destino ? destino : origem);
        ASSERT_TRUE(bloqueio.Bloqueia());
        dialogs.Clear();
        EXPECT_FALSE(TransfereItensVenda(ConexaoPadrao(), 1, origem, destino, {1})) << segura_destino;
        EXPECT_EQ(dialogs.LastMessage(), kMsgVendaEmEncerramento) << segura_destino;
        EXPECT_EQ(Linhas(origem), 1);
        EXPECT_EQ(Linhas(destino), 0);
    }
}

TEST_F(TransferenciaItens, ADatabaseErrorHalfWayMovesNothing) {
    const int origem = Conta("M", 2, 8, {{kXBurguer, 1, 20.00}, {kRefri, 1, 6.00}, {kSuco, 1, 8.00}});
    const int destino = Conta("M", 5, 8);
    Sql("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (" +
        std::to_string(origem) + ", 1, 1, 7)");
    // The second line's insert fails, after the first moved inside the transaction.
    Sql("create function falha_refri() returns trigger language plpgsql as $$ begin"
        " if new.mat_001 = 2 then raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger falha_refri before insert on vendaitem for each row execute function falha_refri()");
    // The trigger is created after the accounts, because the source's own soda, product 2, would
    // not get past it. A database error comes out as an exception, unlike a refusal, which returns
    // false and shows a message.
    EXPECT_THROW(TransfereItensVenda(ConexaoPadrao(), 1, origem, destino, {1, 2, 3}), Exception);
    // The trigger goes first, since PostgreSQL does not drop a function that a trigger still uses;
    // left in place, it would stop later inserts of product 2.
    Sql("drop trigger falha_refri on vendaitem; drop function falha_refri()");
    EXPECT_EQ(Itens(origem), "1:1:- 2:2:- 3:6:-");
    EXPECT_EQ(Linhas(destino), 0);
    EXPECT_EQ(Inteiro("select count(*) from vendaitemopcional where id_vendaitem = 1 and id_venda = " +
                      std::to_string(origem)),
              1);
    // The burger's value is back as well: 20 + 6 + 8 = 34.00.
    EXPECT_EQ(Venda(origem, "ven_009"), "34.00");
}

TEST_F(TransferenciaItens, TwoWorkstationsMovingAtOnceLoseAndDoubleNoLine) {
    // One line sent to two tables at once: one move wins, the other is refused.
    const int a = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}, {kRefri, 1, 6.00}});
    const int b = Conta("M", 2, 8, {{kSuco, 1, 8.00}});
    const int c = Conta("M", 3, 8);
    const std::vector<int> destinos{b, c};
    // The function is run twice, with 0 and 1 as its index, and the returned strings are
    // collected. The index picks the destination, and a refused run returns its message as the
    // outcome.
    auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int i) {
        return TransfereItensVenda(ConexaoPadrao(), 1, a, destinos[size_t(i)], {1}) ? std::string("movida")
                                                                                     : dialogs.LastMessage();
    });
    // Which run wins is not fixed, so the outcomes are sorted; the expected list relies on the
    // message sorting before the word movida.
    std::sort(saidas.begin(), saidas.end());
    EXPECT_EQ(saidas, (std::vector<std::string>{kMsgItensAlterados, "movida"}));
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where mat_001 = 1"), 1);
    EXPECT_EQ(Itens(a), "2:2:-");
    // Crosswise moves between the same two tables both go through (the sales are held in one order).
    struct Sentido {
        int de, para, item;
    };
    const std::vector<Sentido> sentidos{{a, b, 2}, {b, a, 1}};
    saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int i) {
        const Sentido& s = sentidos[size_t(i)];
        return TransfereItensVenda(ConexaoPadrao(), 1, s.de, s.para, {s.item}) ? std::string("movida")
                                                                               : dialogs.LastMessage();
    });
    EXPECT_EQ(saidas, (std::vector<std::string>{"movida", "movida"}));
    // Burger, soda and juice: three lines over the three tables, as at the start.
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ven_001 in (" + std::to_string(a) + ", " +
                      std::to_string(b) + ", " + std::to_string(c) + ")"),
              3);
    // Arriving lines are numbered anew, and a pair of sale and line number must not repeat even
    // when the moves cross.
    EXPECT_EQ(Inteiro("select count(distinct (ven_001, ite_001)) from vendaitem"), 3);
}

}  // namespace
}  // namespace vantre::test
