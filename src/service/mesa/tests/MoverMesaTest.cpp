// Moving a table's sale to a free table: only free tables other than the origin are offered; the
// right is checked; the destination is checked again when the sale moves, also against another
// workstation moving onto the same table at that moment.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "MesaTeste.h"
#include "base/Exception.h"
#include "service/mesa/AcoesMesa.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesaJuntarTransferir.h"
#include "shell/forms/Telas.h"

namespace vantre::test {
namespace {

// Moves an open sale from one table to another, first through TAcoesMesa with the modal screen
// scripted, then on the screen object directly, and last through MoveVendaMesa from two workers.
// The tests share the fixture's database, where table n has the key 100 + n, and judge a move by
// the sale's ven_025, which holds that key. Handlers and dialog answers have to be queued before
// the call that consumes them, because the screen and its questions run inside that call.
class MoverMesa : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        // Users 1 and 2 both get the right, so a refusal in most tests has another cause; the test
        // of the right takes it back from user 1.
        Sql("update usuarios set b_transferencia_mesa = true where usu_001 in (1, 2)");
    }
    std::vector<int> Oferecidas(TfrmControleMesaJuntarTransferir& t) {
        std::vector<int> n;
        for (int i = 0; i < t.cbMesaDestino->count(); ++i) n.push_back(t.cbMesaDestino->itemData(i).toInt());
        return n;
    }
};

TEST_F(MoverMesa, TheTableActionsMoveTheSaleToAFreeTable) {
    // Tables 2, 3, 4 and 6 get a sale each, and 7 and 8 a status other than free. Of the ten
    // tables that leaves 1, 5, 9 and 10 to offer.
    const int v = Conta("M", 2, 21, {{kXBurguer, 1, 20.00}});
    Sql("update venda set nro_pessoas = 3 where ven_001 = " + std::to_string(v));
    Conta("M", 3, 8);
    Conta("M", 4, 21);
    Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(Conta("M", 6, 1)));
    Sql("update mesa set sit_001 = 19 where mes_003 = 7; update mesa set sit_001 = 3 where mes_003 = 8");
    TAcoesMesa acoes(nullptr);
    std::vector<int> oferecidas;
    dialogs.OnModal("TfrmControleMesaJuntarTransferir", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmControleMesaJuntarTransferir>(s);
        oferecidas = Oferecidas(t);
        EXPECT_FALSE(t.btSalvar->isEnabled());
        // Calling the handler directly gets past the disabled button, so the handler's own check
        // for a missing destination is exercised.
        EXPECT_FALSE(t.btSalvarClick());
        EXPECT_EQ(dialogs.LastMessage(), "Selecione a mesa de destino!");
        EXPECT_TRUE(t.SelecionaDestino(5));
        EXPECT_TRUE(t.btSalvar->isEnabled());
        // No leaves the sale where it is and the screen usable, which is why the same screen can
        // be saved again with Yes.
        dialogs.Answer(DialogResult::No);
        EXPECT_FALSE(t.btSalvarClick());
        EXPECT_EQ(dialogs.LastMessage(), "Deseja mesmo transferir a venda da mesa 2 para a mesa 5?");
        dialogs.Answer(DialogResult::Yes);
        return t.btSalvarClick() ? 1 : 2;
    });
    // Move returns the destination's key, 105, and not the table number 5.
    EXPECT_EQ(acoes.Move(v, 2), 105);
    // Not the origin, an occupied, pre-billed, reserved, inactive or unreleased table.
    EXPECT_EQ(oferecidas, (std::vector<int>{1, 5, 9, 10}));
    EXPECT_EQ(dialogs.LastMessage(), "Venda transferida com sucesso!");
    // The pre-billed status 21 and the 3 people travel with the sale; the table is what changes.
    EXPECT_EQ(Venda(v, "ven_025, sit_001, nro_pessoas"), "105|21|3");
}

TEST_F(MoverMesa, NoRightOrNoFreeTableOpensNothing) {
    const int v = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    Sql("update usuarios set b_transferencia_mesa = false where usu_001 = 1");
    EXPECT_THROW(CriaTela("TfrmControleMesaJuntarTransferir", nullptr, {0, 1, 1, v}), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário ANA!");
    dialogs.Clear();
    // The expected message still names ANA although user 4 is passed in, so its text does not
    // follow the first value.
    EXPECT_THROW(CriaTela("TfrmControleMesaJuntarTransferir", nullptr, {4, 1, 1, v}), EAbort);  // CARLOS: no right
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário ANA!");

    // Table 1 is the origin and 2 to 10 are now occupied, so the list of destinations comes out
    // empty.
    for (int n = 2; n <= 10; ++n) Conta("M", n, 8);
    dialogs.Clear();
    // User 2 kept the right, so the empty list is the one reason left to refuse.
    EXPECT_THROW(CriaTela("TfrmControleMesaJuntarTransferir", nullptr, {2, 1, 1, v}), EAbort);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Não existem mesas disponíveis para esta ação!"});
}

TEST_F(MoverMesa, ADestinationTakenMeanwhileIsRefused) {
    struct Caso {
        const char* como;
        std::function<void()> toma;
    } casos[] = {
        {"opened", [this] { Conta("M", 5, 8); }},
        {"reserved", [this] { Sql("update mesa set sit_001 = 19 where mes_001 = 105"); }},
        {"awaiting release",
         [this] { Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(Conta("M", 5, 1))); }},
    };
    for (const Caso& c : casos) {
        // The previous case leaves table 5 taken, so every round starts without sales and with all
        // tables back at status 4.
        Sql("delete from vendaitem; delete from venda; update mesa set sit_001 = 4");
        const int v = Conta("M", 2, 8, {{kXBurguer, 1, 20.00}});
        TfrmControleMesaJuntarTransferir t(nullptr, v, 2, 1, 0);
        ASSERT_TRUE(t.SelecionaDestino(5)) << c.como;
        // The table is taken after it was selected and before the save, a gap the check made while
        // loading the list cannot cover.
        c.toma();
        dialogs.Answer(DialogResult::Yes);
        EXPECT_FALSE(t.btSalvarClick()) << c.como;
        EXPECT_EQ(dialogs.LastMessage(), kMsgMesaDestinoOcupada) << c.como;
        EXPECT_EQ(Venda(v, "ven_025"), "102") << c.como;
        // The index -1 shows that the refusal reloaded the list and table 5 dropped out of it.
        EXPECT_EQ(t.cbMesaDestino->findData(5), -1) << c.como;  // the list as it is now
        EXPECT_EQ(t.Tag, 0);
    }
}

TEST_F(MoverMesa, TwoWorkstationsMovingOntoOneTableAtOnceMoveOne) {
    const int a = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    const int b = Conta("M", 2, 8, {{kRefri, 1, 6.00}});
    const std::vector<int> vendas{a, b};
    // Each worker moves its own sale, picked by its index, to table 107 over ConexaoPadrao() and
    // not over the fixture's connection.
    const auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [&](int i) {
        return MoveVendaMesa(ConexaoPadrao(), 1, vendas[size_t(i)], 107) ? std::string("movida")
                                                                         : std::string("recusada");
    });
    std::vector<std::string> ordenadas = saidas;
    // Which worker wins is not fixed, so the outcomes are sorted before they are compared.
    std::sort(ordenadas.begin(), ordenadas.end());
    EXPECT_EQ(ordenadas, (std::vector<std::string>{"movida", "recusada"}));
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_025 = 107"), 1);
    // The loser's sale has to be still at its origin, 101 or 102, and not lost between the two
    // tables.
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_025 in (101, 102)"), 1);
}

}  // namespace
}  // namespace vantre::test
