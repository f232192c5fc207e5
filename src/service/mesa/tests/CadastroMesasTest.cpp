// The registers of tables and tab numbers: a range checked and written as a whole, against every
// number of the register whatever its status; the deletes, which keep a table whose account is
// live; blocking and unblocking a tab; the tab record, which never gives one number to two tabs.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "MesaTeste.h"
#include "service/mesa/CadastroMesas.h"
#include "service/mesa/uBloqueiocomanda.h"
#include "service/mesa/uConsComandas.h"
#include "service/mesa/uConsMesas.h"
#include "service/mesa/uDetalheComandaNovo.h"
#include "service/mesa/uDetalheMesa.h"
#include "service/mesa/uDetalhesComanda.h"
#include "ui/DataGrid.h"

namespace vantre::test {
namespace {

// Drives the dialogs that register tables and tab numbers, and the two range generators behind
// them, against a test database, then reads the rows back in SQL. The recorded message boxes tell
// which check refused an input, and the stored numbers tell that a refusal wrote nothing. The
// tests count on the rows the fixture stores, ten tables and twenty tabs, so a change there moves
// the expected counts here. Within a test the steps build on one another: later counts include
// what earlier steps wrote or deleted.
class CadastroMesas : public MesaTeste {
protected:
    std::string Numeros(const char* tabela, const char* coluna) {
        return Texto(std::string("select coalesce(string_agg(") + coluna + "::text, ',' order by " + coluna +
                     "), '') from " + tabela + " where emp_001 = 1");
    }
};

// Several cases break more than one rule, which is what pins the order of the checks. The range 0
// to 2 also covers table 2, already registered, and 5 to 3 is filled in but reversed; the message
// expected is that of the earlier check.
TEST_F(CadastroMesas, TheRangeDialogsChecksInOrder) {
    struct Caso {
        const char *descricao, *inicial, *final, *mensagem;
    };
    const Caso casos[] = {
        {"", "1", "2", "CAMPO DESCRIÇÃO NÃO PODE SER VAZIO!"},
        {"MESA", "", "2", "FAIXA DE MESAS NÃO PODE SER VAZIO!"},
        {"MESA", "1", "", "FAIXA DE MESAS NÃO PODE SER VAZIO!"},
        {"MESA", "0", "2", "FAIXA DE MESAS NÃO PODE SER 0!"},
        {"MESA", "5", "3", "NÚMERO FINAL DA MESA NÃO PODE SER MENOR QUE O NÚMERO INICIAL! "},
        {"MESA", "8", "12", "ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO!"},
    };
    // The list of numbers is compared once after the loop, so a refused range that had stored part
    // of its tables in any of the cases would show up.
    const std::string antes = Numeros("mesa", "mes_003");
    for (const Caso& c : casos) {
        TfrmDetalheMesa d(nullptr);
        d.edDescricao->setText(c.descricao);
        d.edInicial->setText(c.inicial);
        d.edFinal->setText(c.final);
        EXPECT_FALSE(d.btGerarClick()) << c.mensagem;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(dialogs.Shown().back().Title, "ALERTA");
    }
    EXPECT_EQ(Numeros("mesa", "mes_003"), antes);
    // The tabs' dialog, the same checks in its words.
    TfrmDetalheComanda c(nullptr);
    // One dialog serves both refusals here: after the reversed range 9 to 4 is refused, the same
    // instance checks the emptied end number afresh.
    c.edDescricao->setText("CARTAO");
    c.edInicial->setText("9");
    c.edFinal->setText("4");
    EXPECT_FALSE(c.btGerarClick());
    EXPECT_EQ(dialogs.LastMessage(), "NÚMERO FINAL DA COMANDA NÃO PODE SER MENOR QUE O NÚMERO INICIAL! ");
    c.edFinal->setText("");
    EXPECT_FALSE(c.btGerarClick());
    EXPECT_EQ(dialogs.LastMessage(), "FAIXA DE COMANDAS NÃO PODE SER VAZIO!");
}

// The register starts with a single table whose id (7) and number (100) differ, so the test can
// tell ids from numbers: the range 1 to 10 must get the ids 8 to 17, whatever the highest number
// is.
TEST_F(CadastroMesas, ARangeIsWrittenWholeWithIdsAfterTheCompanysHighest) {
    Sql("delete from mesa; insert into mesa (mes_001, emp_001, mes_002, mes_003) values (7, 1, 'BALCAO', 100)");
    TfrmDetalheMesa d(nullptr);
    d.edDescricao->setText("MESA");
    d.edInicial->setText("1");
    d.edFinal->setText("10");
    ASSERT_TRUE(d.btGerarClick());
    EXPECT_EQ(d.Tag, 1);
    EXPECT_EQ(dialogs.LastMessage(), "MESAS CADASTRADAS COM SUCESSO!");
    // Only the first and the last row of the range are read, as id:description:number:status:user.
    // A null in one of these columns would make the whole row null, and string_agg would drop it,
    // so a column left unset fails the comparison as well.
    EXPECT_EQ(Texto("select string_agg(mes_001 || ':' || mes_002 || ':' || mes_003 || ':' || sit_001 || ':' ||"
                    " usu_001_1, ' ' order by mes_001) from mesa where mes_001 in (8, 17)"),
              "8:MESA 1:1:4:1 17:MESA 10:10:4:1");
    EXPECT_EQ(Inteiro("select count(*) from mesa"), 11);
    // A reserved table's number is taken too; a range of one number.
    Sql("update mesa set sit_001 = 19 where mes_003 = 5");
    EXPECT_EQ(GeraMesas(ConexaoPadrao(), 1, "MESA", 5, 5), 0);
    // The return value is the count of tables written, 0 meaning refused. The range 11 to 11 gives
    // 1, and the number is still appended to the description although there is just one table.
    EXPECT_EQ(GeraMesas(ConexaoPadrao(), 1, "VARANDA", 11, 11), 1);
    EXPECT_EQ(Texto("select mes_002 from mesa where mes_003 = 11"), "VARANDA 11");
}

// Numbers lower than 30 come before the blocked one in the range 21 to 50, so a generator that
// checked row by row could leave some behind. The count of 21, the fixture's twenty plus the tab
// 30, shows that none was stored.
TEST_F(CadastroMesas, ABlockedTabsNumberIsNeverGivenTwice) {
    // 30 exists only blocked: the range is refused as a whole.
    Sql("insert into comanda (com_001, emp_001, com_002, com_003, sit_001) values (30, 1, 'PERDIDA', 30, 5)");
    EXPECT_EQ(GeraComandas(ConexaoPadrao(), 1, "CARTAO", 21, 50), 0);
    EXPECT_EQ(dialogs.LastMessage(), kMsgComandaExiste);
    EXPECT_EQ(Inteiro("select count(*) from comanda where com_003 = 30"), 1);
    EXPECT_EQ(Inteiro("select count(*) from comanda"), 21);
    EXPECT_EQ(GeraComandas(ConexaoPadrao(), 1, "CARTAO", 31, 35), 5);
    EXPECT_EQ(Texto("select com_002 from comanda where com_003 = 35"), "CARTAO 35");
    // The record: a number another tab has, usable or blocked, is refused; its own number stays.
    TfrmDetalheComandaNovo novo(nullptr, 0);
    // The id 0 opens the dialog for a new tab. The same instance goes through each refusal in
    // turn, description, number, then number already taken, before the save that succeeds.
    novo.edDescricao->setText("");
    EXPECT_FALSE(novo.btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Preencha a Descrição!");
    novo.edDescricao->setText("VIP");
    novo.edNumero->setText("");
    EXPECT_FALSE(novo.btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Preencha o Número!");
    for (const char* numero : {"30", "5"}) {
        novo.edNumero->setText(numero);
        EXPECT_FALSE(novo.btSalvarClick()) << numero;
        EXPECT_EQ(dialogs.LastMessage(), kMsgNumeroComandaExiste);
    }
    // 21 tabs plus the five of the range 31 to 35: the refused saves added no row.
    EXPECT_EQ(Inteiro("select count(*) from comanda"), 26);
    novo.edNumero->setText("77");
    ASSERT_TRUE(novo.btSalvarClick());
    const int id = Inteiro("select com_001 from comanda where com_003 = 77");
    EXPECT_EQ(Texto("select concat_ws('|', com_002, sit_001, usu_001_1) from comanda where com_003 = 77"), "VIP|4|1");
    // Opened by its id, the record keeps the number 77, which is already stored. The duplicate
    // check therefore has to leave out the record being edited, and the save has to update its row
    // instead of adding a second one.
    TfrmDetalheComandaNovo existente(nullptr, id);
    ASSERT_TRUE(existente.btEditarClick());
    existente.edDescricao->setText("VIP 2");
    ASSERT_TRUE(existente.btSalvarClick());
    EXPECT_EQ(Texto("select com_002 from comanda where com_003 = 77"), "VIP 2");
    EXPECT_EQ(Inteiro("select count(*) from comanda where com_003 = 77"), 1);
}

// Four tables get a sale and three of them must stay: table 2 open, table 3 awaiting closing, and
// table 4 closed but with ven_015 at 1, still to be released. Table 5 goes with the six that have
// no sale, so 10 - 7 leaves 3.
TEST_F(CadastroMesas, DeletingTablesKeepsThoseWithALiveAccount) {
    Conta("M", 2, 8);
    Conta("M", 3, 21);
    Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(Conta("M", 4, 1)));
    Conta("M", 5, 1);  // closed and released
    TfrmConsMesas lista(nullptr);
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 10);
    EXPECT_FALSE(lista.btNovo->isVisibleTo(&lista));
    dialogs.Answer(DialogResult::No);
    lista.btExcluirTodosClick();
    EXPECT_EQ(dialogs.LastMessage(), "Confirma a exclusão de todas as mesas? Esta ação não pode ser desfeita.");
    EXPECT_EQ(Inteiro("select count(*) from mesa"), 10);
    dialogs.Answer(DialogResult::Yes);
    // On this list the plain delete button also works on the whole register, unlike the tabs'
    // list, where it takes the current row.
    lista.btExcluirClick();
    EXPECT_EQ(dialogs.LastMessage(),
              "As mesas sem venda foram excluídas. 3 mesa(s) com venda em aberto ou aguardando liberação foram"
              " mantidas.");
    EXPECT_EQ(Numeros("mesa", "mes_003"), "2,3,4");
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 3);
    // With the sales gone nothing holds the three tables any more, so the same command now empties
    // the register and shows the other message.
    Sql("delete from venda");
    dialogs.Answer(DialogResult::Yes);
    lista.btExcluirTodosClick();
    EXPECT_EQ(dialogs.LastMessage(), "Todas as mesas foram excluidas com sucesso!");
    EXPECT_EQ(dialogs.Shown().back().Title, "alerta");
    EXPECT_EQ(Inteiro("select count(*) from mesa"), 0);
}

TEST_F(CadastroMesas, TheTabListDeletesOneOrAll) {
    TfrmConsComanda lista(nullptr);
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 19);  // the blocked tab is not listed
    lista.cxGrid1->SetCurrentRow(0);
    // The id is read before the delete, because afterwards the grid no longer has that row to ask.
    const int primeira = lista.cxGrid1->CurrentValue("com_001").AsInteger();
    lista.btExcluirClick();
    EXPECT_EQ(dialogs.LastMessage(), "Comanda excluída com sucesso!");
    EXPECT_EQ(Inteiro("select count(*) from comanda where com_001 = " + std::to_string(primeira)), 0);
    dialogs.Answer(DialogResult::Yes);
    lista.btExcluirTodosClick();
    EXPECT_EQ(dialogs.LastMessage(), "Todas as comandas foram excluidas com sucesso!");
    // The total delete reaches further than the list: the blocked tab, which the grid does not
    // show, is gone too.
    EXPECT_EQ(Inteiro("select count(*) from comanda"), 0);
}

TEST_F(CadastroMesas, BlockingAndUnblockingATab) {
    TfrmBloqueiocomanda b(nullptr);
    struct Caso {
        bool bloquear;
        const char* numero;
        DialogResult resposta;
        const char* mensagem;
        int situacao;  // of tab 7 afterwards
    };
    // The cases share one dialog and one stored tab, so each starts from the status the previous
    // one left and their order matters. A tab already in the requested status is answered like an
    // unknown number: blocking tab 7 twice gives "Comanda não cadastrada!" the second time.
    const Caso casos[] = {
        {true, "7", DialogResult::No, "Deseja realmente bloquear essa comanda para consumo?", 4},
        {true, "7", DialogResult::Yes, "Comanda bloqueada com sucesso!", 5},
        {true, "7", DialogResult::None, "Comanda não cadastrada!", 5},
        {false, "99", DialogResult::None, "Comanda não cadastrada!", 5},
        {false, "7", DialogResult::Yes, "Comanda desbloqueada com sucesso!", 4},
        {false, "7", DialogResult::None, "Comanda não cadastrada!", 4},
    };
    for (const Caso& c : casos) {
        // An answer is prepared just for the cases that reach the question. With No the question
        // itself is the last message; with Yes the success message follows it.
        if (c.resposta != DialogResult::None) dialogs.Answer(c.resposta);
        b.edComanda->setText(c.numero);
        c.bloquear ? b.btBloquearClick() : b.btDesbloquearClick();
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem) << c.numero;
        EXPECT_EQ(Inteiro("select sit_001 from comanda where com_003 = 7"), c.situacao);
        EXPECT_TRUE(b.edComanda->text().isEmpty());
        // Consecutive cases expect the same text, so without this a case that showed no message
        // could pass on the one before it.
        dialogs.Clear();
    }
}

}  // namespace
}  // namespace vantre::test
