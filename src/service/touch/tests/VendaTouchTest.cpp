// The touch map and its opening and authorisation dialog: who may open the map and on which kind,
// the actions each state offers, the typed number, opening a table or a tab with its covers and
// waiter (the order pad opens at once), a reserved table asked twice and cleared, the cancel of an
// empty account, and authorisations given by the chosen user's own password.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "base/Exception.h"
#include "service/mesa/MapaMesas.h"
#include "service/mesa/tests/MesaTeste.h"
#include "service/touch/uVendaTouch.h"
#include "service/touch/uVendaTouchAbertura.h"
#include "service/touch/uVendaTouchInsercao.h"

namespace vantre::test {
namespace {

class VendaTouch : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        CriaUsuario(5, "VITOR GARCOM", "vg", "v5", "b_funcao_garcom = true");
        Sql("update usuarios set b_acesso_venda_touch = true where usu_001 = 1;"
            "update usuarios set b_cancelamento_mesa = true where usu_001 = 2;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 50 where emp_001 = 1");
    }
    // The dialog's tile of the user named `nome`.
    static int TileDe(const TfrmVendaTouchAbertura& d, const std::string& nome) {
        for (size_t i = 0; i < d.qrGarcom.size(); ++i)
            if (d.qrGarcom[i].nome_gacom == nome) return int(i);
        ADD_FAILURE() << nome << " is not offered";
        return 0;
    }
    // The next opening dialog picks `nome`, types the covers and confirms.
    void Abertura(const std::string& nome, const char* masculino, const char* feminino) {
        dialogs.OnModal("TfrmVendaTouchAbertura", [=](ModalScreen& s) {
            auto& d = TelaDe<TfrmVendaTouchAbertura>(s);
            d.SelecionaGarcom(TileDe(d, nome));
            d.edMasculino->setText(masculino);
            d.edFeminino->setText(feminino);
            return d.btConfirmaClick() ? 1 : 0;
        });
    }
    // The tile of that number on the map shown.
    static int Tile(const TfrmVendaTouch& m, int numero) {
        for (size_t t = 0; t < m.Tiles().size(); ++t)
            if (m.qrVendaMesa.Linhas()[size_t(m.Tiles()[t])].nro_mesa == numero) return int(t);
        return -1;
    }
};

TEST_F(VendaTouch, TheActionsFollowTheSelectedTilesState) {
    struct Caso {
        bool linha;
        int status;
        const char* tipo;
        bool lista, itens;
        const char* ligadas;  // a: open, i: insert, c: cancel items, p: pre-bill, f: close, m: move table,
                              // t: move lines, g: partial payment, r: reopen, x: cancel sale, n: rename, l: release
    } casos[] = {
        {false, 0, "M", false, false, ""},  {true, 4, "M", false, false, "a"},   {true, 19, "M", false, false, "a"},
        {true, 8, "M", true, true, "icpfmtgxn"}, {true, 8, "M", true, false, "ipfmgxn"},
        {true, 8, "C", true, true, "icpfgxn"},   {true, 21, "M", true, true, "frxn"}, {true, 15, "C", false, false, "l"},
    };
    for (const Caso& c : casos) {
        const AcoesTouch a = AcoesStatusTouch(c.linha, c.status, c.tipo, c.lista, c.itens);
        std::string ligadas;
        const std::pair<bool, char> todas[] = {{a.abertura, 'a'}, {a.inserir, 'i'}, {a.cancelar_item, 'c'},
                                               {a.prefechamento, 'p'}, {a.fechar, 'f'}, {a.transferir, 'm'},
                                               {a.transferir_item, 't'}, {a.pagamento_antecipado, 'g'},
                                               {a.reabrir, 'r'}, {a.cancelar, 'x'}, {a.renomear, 'n'},
                                               {a.liberar, 'l'}};
        for (const auto& [ligada, letra] : todas)
            if (ligada) ligadas += letra;
        EXPECT_EQ(ligadas, c.ligadas) << c.status << c.tipo << c.itens;
    }
}

TEST_F(VendaTouch, TheCoversThePasswordAndTheRightOfTheDialog) {
    struct Caso {
        const char *masculino, *feminino;
        int m, f, pessoas;
    } casos[] = {{"", "", 0, 0, 1}, {"2", "3", 2, 3, 5}, {"x", "1", 0, 0, 1}, {"0", "4", 0, 4, 4}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.masculino) + "/" + c.feminino);
        TfrmVendaTouchAbertura d(nullptr, false, false, 1, "");
        EXPECT_EQ(d.windowTitle().toStdString(), "Abertura de Venda");
        EXPECT_FALSE(d.edSenha->isVisibleTo(&d));
        d.SelecionaGarcom(TileDe(d, "CARLOS"));
        d.edMasculino->setText(c.masculino);
        d.edFeminino->setText(c.feminino);
        ASSERT_TRUE(d.btConfirmaClick());
        EXPECT_EQ(d.Tag, 1);
        EXPECT_EQ(d.id_garcom, 4);
        EXPECT_EQ(d.qtd_couvert_m, c.m);
        EXPECT_EQ(d.qtd_couvert_f, c.f);
        EXPECT_EQ(d.qtd_pessoas, c.pessoas);
    }
    // Only waiters at the opening; covers required.
    TfrmVendaTouchAbertura o(nullptr, true, true, 1, "");
    for (const auto& g : o.qrGarcom) EXPECT_NE(g.nome_gacom, "ANA");
    o.SelecionaGarcom(TileDe(o, "VITOR GARCOM"));
    o.edSenha->setText("v5");
    EXPECT_FALSE(o.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Quantidade de couvert informada é inválida!");

    // Mode 3: any active user; a wrong password, a user without the right, then the right one.
    TfrmVendaTouchAbertura a(nullptr, true, false, 3, "b_cancelamento_mesa");
    EXPECT_EQ(a.windowTitle().toStdString(), "Informe o usuário");
    EXPECT_FALSE(a.gbCouvert->isVisibleTo(&a));
    a.SelecionaGarcom(TileDe(a, "GERENTE"));
    a.edSenha->setText("errada");
    EXPECT_FALSE(a.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Senha inválida!");
    EXPECT_EQ(a.id_garcom, 0);
    a.SelecionaGarcom(TileDe(a, "VITOR GARCOM"));
    a.edSenha->setText("v5");
    EXPECT_FALSE(a.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Usuário VITOR GARCOM não possui esta permissão!");
    a.SelecionaGarcom(TileDe(a, "GERENTE"));
    a.edSenha->setText("g2");
    EXPECT_TRUE(a.btConfirmaClick());
    EXPECT_EQ(a.id_garcom, 2);

    // No waiter at all: the message, and the dialog does not open.
    Sql("update usuarios set b_funcao_garcom = false");
    EXPECT_THROW(TfrmVendaTouchAbertura(nullptr, false, false, 1, ""), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Não foi encontrado nenhum garçom!");
}

TEST_F(VendaTouch, TheMapOpensOnTheKindsTheUserMayServe) {
    // No touch right: refused.
    Sql("update usuarios set b_acesso_venda_touch = false where usu_001 = 1");
    EXPECT_THROW(TfrmVendaTouch(nullptr), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário ANA!");
    // Touch and tabs, no tables: on the tabs; "Exibir Mesas" does nothing.
    Sql("update usuarios set b_acesso_venda_touch = true, b_acesso_venda_mesa = false where usu_001 = 1");
    const int tab = Conta("C", 7, 8, {{kRefri, 1, 6}});
    Conta("M", 2, 8);
    TfrmVendaTouch m(nullptr);
    EXPECT_EQ(m.tipoVendaSelecionada, "C");
    EXPECT_EQ(m.lbTipo->text().toStdString(), "COMANDA");
    m.btTipoMesaClick();
    EXPECT_EQ(m.tipoVendaSelecionada, "C");
    ASSERT_EQ(m.Tiles().size(), 1u);
    EXPECT_EQ(m.vendaSelecionada, tab);
    // A tab never moves, nor its lines.
    EXPECT_FALSE(m.acTranferenciaMesa->isEnabled());
    EXPECT_FALSE(m.acTranferenciaItem->isEnabled());
    EXPECT_TRUE(m.acCancelaItem->isEnabled());
    EXPECT_EQ(m.acFecharMesa->text().toStdString(), "&Fechar comanda [F6]");
    EXPECT_EQ(m.lbItens->text().toStdString(), "Itens: 1");
    // The keypad appends to the number box from anywhere and focuses it; "Del" there erases.
    m.grdItens->setFocus();
    m.TeclaNumero("1");
    m.TeclaNumero("2");
    EXPECT_EQ(m.edNumero->text().toStdString(), "12");
    EXPECT_EQ(m.focusWidget(), m.edNumero);
    m.TeclaNumero("Del");
    EXPECT_EQ(m.edNumero->text().toStdString(), "1");
}

TEST_F(VendaTouch, ATypedTabIsOpenedWithItsCoversAndThePadOpensAtOnce) {
    TfrmVendaTouch m(nullptr);
    m.AlternaMesaComanda("C");
    // Outside the company's range.
    m.edNumero->setText("51");
    m.btOKClick();
    EXPECT_EQ(dialogs.LastMessage(), "Comanda inexistente!");
    EXPECT_EQ(m.edNumero->text().toStdString(), "");
    EXPECT_EQ(Inteiro("select count(*) from venda"), 0);
    // Inside the range, no live tab: the opening dialog, the sale, then the pad with the chosen waiter.
    Chave("CKCOUVERTCOMANDA", true);
    Abertura("CARLOS", "1", "2");
    int garcom_do_pad = 0;
    dialogs.OnModal("TfrmVendaTouchInsercao", [&](ModalScreen& s) {
        garcom_do_pad = TelaDe<TfrmVendaTouchInsercao>(s).id_garcom;
        return 2;
    });
    m.edNumero->setText("12");
    m.btOKClick();
    const int v = Inteiro("select ven_001 from venda where ven_026 = 12");
    EXPECT_EQ(Venda(v, "ven_024, sit_001, nro_pessoas, nro_couvert_m, nro_couvert_f, id_garcom_abertura, usu_001_1"),
              "C|8|3|1|2|4|1");
    EXPECT_EQ(garcom_do_pad, 4);
    EXPECT_EQ(m.vendaSelecionada, v);
    // Typed again: the tab is found, nothing is opened twice.
    m.edNumero->setText("12");
    m.btOKClick();
    EXPECT_EQ(Inteiro("select count(*) from venda"), 1);
    // A table number that is not on the map.
    m.AlternaMesaComanda("M");
    m.edNumero->setText("99");
    m.btOKClick();
    EXPECT_EQ(dialogs.LastMessage(), "Mesa inexistente!");
}

TEST_F(VendaTouch, AReservedTableIsAskedTwiceAndItsReservationCleared) {
    Sql("update mesa set sit_001 = 19, nome_reserva = 'SR. SOUZA', telefone_reserva = '1199', data_reserva ="
        " current_date, hora_reserva = '20:00' where mes_001 = 103");
    TfrmVendaTouch m(nullptr);
    m.AlternaMesaComanda("M");
    const int t = Tile(m, 3);
    ASSERT_GE(t, 0);
    // The first question answered No: nothing.
    dialogs.Answer(DialogResult::No);
    m.TileClick(t);
    EXPECT_EQ(dialogs.LastMessage(), "A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?");
    EXPECT_EQ(Inteiro("select count(*) from venda"), 0);
    dialogs.Answer(DialogResult::Yes);
    dialogs.Answer(DialogResult::Yes);
    Abertura("CARLOS", "", "");
    m.TileClick(Tile(m, 3));
    const std::vector<std::string> perguntas = dialogs.Messages();
    ASSERT_GE(perguntas.size(), 2u);
    EXPECT_EQ(perguntas[perguntas.size() - 2], "A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?");
    EXPECT_EQ(perguntas.back(), "A mesa está reservada, gostaria de abrir mesmo assim?");
    EXPECT_EQ(Texto("select concat_ws('|', sit_001, nome_reserva, telefone_reserva, data_reserva, hora_reserva)"
                    " from mesa where mes_001 = 103"),
              "4");
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_025 = 103 and sit_001 = 8 and nro_pessoas = 1"), 1);
}

TEST_F(VendaTouch, AnEmptyAccountIsDeletedWithoutAuthorisationAndOneWithAnAdvanceIsKept) {
    Chave("ckExigirsenhacancelarmesa", true);
    const int vazia = Conta("M", 4, 8);
    const int paga = Conta("M", 5, 8, {{kXBurguer, 1, 20}});
    Sql("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao) values (" +
        std::to_string(paga) + ", 1, 1, 10, 4)");
    TfrmVendaTouch m(nullptr);
    m.AlternaMesaComanda("M");
    m.SelecionaTile(Tile(m, 4));
    dialogs.Answer(DialogResult::Yes);
    m.acCancelaMesaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Venda cancelada com sucesso!");
    for (const ShownDialog& d : dialogs.Shown()) EXPECT_NE(d.Text, "TfrmVendaTouchAbertura");
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_001 = " + std::to_string(vazia)), 0);
    EXPECT_EQ(m.qrVendaMesa.Linhas()[size_t(m.Tiles()[size_t(Tile(m, 4))])].status, 4);
    m.SelecionaTile(Tile(m, 5));
    m.acCancelaMesaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "A venda não pode ser cancelada pois já recebeu pagamento!");
    EXPECT_EQ(Venda(paga, "sit_001"), "8");
}

}  // namespace
}  // namespace vantre::test
