// The stock adjustment and the transfer between sectors: balances moved in batches by the user who
// authorised the screen, the refusals of a batch, a batch written as a whole or not at all, the
// signed receipt and the day's history.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

#include "EstoqueLoteTeste.h"
#include "catalog/uAjusteestoque.h"
#include "catalog/uTransferenciaestoque.h"
#include "shell/forms/RadioGroup.h"
#include "shell/printing/uVisualizaRelatorioTexto.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// The adjustment and the transfer refuse a mixed list with the same words, so both groups of tests
// compare against this one text.
constexpr const char* kTipoDiferente =
    "O TIPO DE PRODUTO QUE VOCÊ ESTA TENTANDO INSERIR, É DIFERENTE DOS PRODUTOS JÁ SELECIONADAS PARA TRANSFERÊNCIA\n"
    "SÓ É POSSÍVEL INSERIR UM TIPO DE MATERIAL POR TRANSFERÊNCIA!";
// Shared as well: the adjustment screen also says "transferido" when an item is entered twice.
constexpr const char* kRepetido = "ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!";

// Runs the adjustment screen through its own click handlers and then reads the results from the
// database, so a test covers the path from the typed fields to the stored balances.
class AjusteEstoque : public EstoqueLoteTeste {
protected:
    // Beto's credentials must be set before the screen opens, since the opening asks for them. A
    // refused opening gives null, which is why callers assert the pointer before using it;
    // otherwise the screen comes back with a new batch already started.
    std::unique_ptr<TfrmAjusteestoque> Ajuste() {
        Supervisor("beto", "b2");
        auto t = Abre<TfrmAjusteestoque>("TfrmAjusteestoque", 0);
        if (t) t->btNovoClick();
        return t;
    }
    // One line: `setor` by its index in the list (0 GERAL, 1 COZINHA).
    bool Linha(TfrmAjusteestoque& t, const std::string& codigo, double quantidade, const std::string& movimento,
               int setor = 0) {
        // The fields are filled afresh on each call, so a line does not depend on what the
        // previous one left in them. The result is that of the insert button: false means the line
        // was refused.
        t.rgTipomovimento->DefineValor(movimento);
        t.cbsetororigem->setCurrentIndex(setor);
        t.edCodProduto->setText(QString::fromStdString(codigo));
        t.edQuantidade->SetValue(quantidade);
        return t.btInserirClick();
    }
};

TEST_F(AjusteEstoque, OpensOnlyForAUserHoldingTheStockRight) {
    Supervisor("ana", "a1");
    EXPECT_FALSE(Abre<TfrmAjusteestoque>("TfrmAjusteestoque", 0));
    // The second refusal comes from a password screen that is closed without any credentials being
    // typed, as opposed to a user who lacks the right.
    dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
    EXPECT_FALSE(Abre<TfrmAjusteestoque>("TfrmAjusteestoque", 0));
    auto t = Ajuste();
    ASSERT_TRUE(t);
    // The screen keeps the id of the user who authorised it, and this id is later written on the
    // movements.
    EXPECT_EQ(t->id_usuario, 2);
    EXPECT_EQ(t->cbsetororigem->count(), 2);  // the active sectors
}

TEST_F(AjusteEstoque, EntriesAndExitsAreDifferencesInTheSector) {
    struct Caso {
        const char* movimento;
        int setor;  // index: 0 GERAL (balance 12), 1 COZINHA (no balance row)
        double esperado;
    } casos[] = {{"E", 0, 17}, {"S", 0, 7}, {"S", 1, -5}};
    // Starting from 12 in GERAL, an entry of 5 gives 17 and an exit of 5 gives 7. COZINHA has no
    // balance row, so it counts as zero and the exit leaves -5: the adjustment does not stop a
    // balance from going negative.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.movimento) + std::to_string(c.setor));
        // Every case starts again from a single balance row of 12; without this reset the second
        // case would start from 17 and the movement query would return more than one row.
        Sql("delete from movimentoestoque; delete from setor_estoque_material;"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (1, 1, 1, 12)");
        auto t = Ajuste();
        ASSERT_TRUE(t);
        ASSERT_TRUE(Linha(*t, "1", 5, c.movimento, c.setor));
        ASSERT_TRUE(t->btSalvarClick());
        EXPECT_EQ(dialogs.LastMessage(), "PRODUTO ATUALIZADO COM SUCESSO!");
        EXPECT_DOUBLE_EQ(Saldo(1, c.setor + 1), c.esperado);
        // The quantity is stored positive and the letter gives its direction, so the first case
        // reads "E 5 2 [] 1 0". The brackets tell an empty observation from a null one, which
        // would print as "null"; the final 0 stands for no destination sector.
        EXPECT_EQ(Texto("select tipo_movimento || ' ' || quantidade::float8 || ' ' || id_usuario || ' [' ||"
                        " coalesce(observacao, 'null') || '] ' || id_setor || ' ' || coalesce(id_setor_destino, 0)"
                        " from movimentoestoque"),
                  std::string(c.movimento) + " 5 2 [] " + std::to_string(c.setor + 1) + " 0");
        EXPECT_TRUE(t->btNovo->isEnabled());
        EXPECT_FALSE(t->btSalvar->isEnabled());
        EXPECT_EQ(t->cdsListaprodutos.RecordCount(), 0);
    }
}

TEST_F(AjusteEstoque, ABatchTakesOneKindOfItemAndEachItemOnce) {
    auto t = Ajuste();
    ASSERT_TRUE(t);
    ASSERT_TRUE(Linha(*t, "1", 5, "E"));
    // The item alone decides what counts as a repeat: changing the movement to an exit and the
    // sector to COZINHA does not make it a new line.
    EXPECT_FALSE(Linha(*t, "1", 2, "S", 1));  // other kind, other sector
    EXPECT_EQ(dialogs.LastMessage(), kRepetido);
    EXPECT_EQ(dialogs.Shown().back().Title, "ALERTA");
    EXPECT_TRUE(t->edCodProduto->text().isEmpty());
    t->rgTipoestoque->DefineValor("C");
    t->rgTipoestoqueClick();
    // MUC is a valid ingredient, so the refusal comes only from the product already in the batch.
    EXPECT_FALSE(Linha(*t, "MUC", 1, "E"));
    EXPECT_EQ(dialogs.LastMessage(), kTipoDiferente);
    // With a product still in the batch, an unknown code reports "not found" rather than
    // "different kind", so the item is looked up before the kinds are compared.
    EXPECT_FALSE(Linha(*t, "ZZZ", 1, "E"));
    EXPECT_EQ(dialogs.LastMessage(), "INGREDIENTE NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!");
    t->rgTipoestoque->DefineValor("M");
    // Product 2 exists and is not in the batch, which leaves the quantity as the only reason to
    // refuse: zero at one end and ten million at the other.
    for (double q : {0.0, 10000000.0}) {
        EXPECT_FALSE(Linha(*t, "2", q, "E"));
        EXPECT_EQ(dialogs.LastMessage(), "QUANTIDADE INVÁLIDA!");
    }
    // A code is a value, never part of the statement.
    EXPECT_FALSE(Linha(*t, "1' or '1'='1", 1, "E"));
    EXPECT_EQ(dialogs.LastMessage(), "PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!");
    // None of the refusals above touched the list: only the first line remains to be saved.
    EXPECT_EQ(t->cdsListaprodutos.RecordCount(), 1);
    ASSERT_TRUE(t->btSalvarClick());
    EXPECT_EQ(Inteiro("select count(*) from movimento_estoque_composicao"), 0);
}

TEST_F(AjusteEstoque, AnIngredientMovesAloneInItsSector) {
    // The recipe says each unit of product 1 uses 0.5 of ingredient 1. If the exit of 2 units
    // consumed the recipe, ingredient 1 would lose 1.
    Sql("insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values (1, 1, 1, 0.5)");
    auto t = Ajuste();
    ASSERT_TRUE(t);
    ASSERT_TRUE(Linha(*t, "1", 2, "S"));  // a product does not move its recipe
    ASSERT_TRUE(t->btSalvarClick());
    t->btNovoClick();
    t->rgTipoestoque->DefineValor("C");
    ASSERT_TRUE(Linha(*t, "MUC", 3, "E", 1));
    ASSERT_TRUE(t->btSalvarClick());
    // A single row, sector 2 with 3, shows that the product's exit created no ingredient balance
    // in sector 1.
    EXPECT_EQ(Texto("select string_agg(id_composicao || ':' || id_setor || ':' || quantidade::float8, ' ') from"
                    " setor_estoque_composicao"),
              "1:2:3");
    // Only the product's exit is in this table, as ingredient movements are not recorded here. The
    // balance of product 1 is 12 - 2 = 10, unaffected by the ingredient that shares its id.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 1);
    EXPECT_DOUBLE_EQ(Saldo(1, 1), 10);
}

TEST_F(AjusteEstoque, AFailureMovesNothingAndTheSecondSaveMovesEachRowOnce) {
    auto t = Ajuste();
    ASSERT_TRUE(t);
    // Item i is entered with quantity i, so each balance checked at the end can be traced to its
    // own line.
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(Linha(*t, std::to_string(i), i, "E"));
    // The write breaks partway through the five lines, so there is earlier work that has to be
    // rolled back.
    FalhaMovimentoDe(3);
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.Shown().back().Title, "ALERTA");
    EXPECT_EQ(dialogs.LastMessage().find("falha injetada"), std::string::npos);  // no server text
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 0);
    EXPECT_DOUBLE_EQ(Saldo(1, 1), 12);
    // The one row is the initial balance of product 1; products 2 to 5 must not keep rows from the
    // failed attempt.
    EXPECT_EQ(Inteiro("select count(*) from setor_estoque_material"), 1);
    // The list and the save button survive the failure, so the user can retry without typing the
    // batch again.
    EXPECT_EQ(t->cdsListaprodutos.RecordCount(), 5);
    EXPECT_TRUE(t->btSalvar->isEnabled());
    SemFalha();
    ASSERT_TRUE(t->btSalvarClick());
    // Product 1 goes from 12 to 13 and the others start from nothing. A leftover from the first
    // attempt would show as 14 for product 1 or as doubled quantities for the rest.
    EXPECT_EQ(Texto("select string_agg(id_material || ':' || quantidade::float8, ' ' order by id_material) from"
                    " setor_estoque_material"),
              "1:13 2:2 3:3 4:4 5:5");
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 5);
}

TEST_F(AjusteEstoque, CancelDiscardsTheBatch) {
    auto t = Ajuste();
    ASSERT_TRUE(t);
    ASSERT_TRUE(Linha(*t, "1", 5, "E"));
    t->btCancelarClick();
    EXPECT_EQ(t->cdsListaprodutos.RecordCount(), 0);
    // Saving after a cancel is refused because the list is empty, and no movement is written.
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 0);
    EXPECT_TRUE(t->btNovo->isEnabled());
}

// ---- the transfer ----

class TransferenciaEstoque : public EstoqueLoteTeste {
protected:
    // The base setup must run first, because the updates change rows it created. GERAL ends up
    // with 10 of product 1, 4 of product 2 and 8 of ingredient 1; product 3 has no balance row,
    // which a refusal test relies on. The long name has 52 characters, more than a whole 48-column
    // receipt line.
    void SetUp() override {
        EstoqueLoteTeste::SetUp();
        Sql("update setor_estoque_material set quantidade = 10;"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (2, 1, 1, 4);"
            "insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) values (1, 1, 1, 8);"
            "update materiais set mat_003 = 'REFRIGERANTE GUARANA ANTARCTICA GARRAFA PET 2 LITROS' where mat_001 = 2");
        // The clock is fixed before any screen opens, so the transfer's date and time can be
        // compared to the second.
        Clock::SetFixed(EncodeDateTime(2026, 12, 16, 14, 30, 15));
    }
    std::unique_ptr<TfrmTransferenciaestoque> Transferencia() {
        Supervisor("beto", "b2");
        auto t = Abre<TfrmTransferenciaestoque>("TfrmTransferenciaestoque", 0);
        if (t) t->btNovoClick();
        return t;
    }
    // From GERAL (index 0) to `destino` (index).
    bool Item(TfrmTransferenciaestoque& t, const std::string& codigo, double quantidade, int destino = 1) {
        t.cbsetororigem->setCurrentIndex(0);
        t.cbsetordestino->setCurrentIndex(destino);
        t.edCodProduto->setText(QString::fromStdString(codigo));
        t.edQuantidade->SetValue(quantidade);
        return t.btInserirClick();
    }
    // Confirms, keeping the preview's text.
    bool Confirma(TfrmTransferenciaestoque& t, std::string* previa = nullptr) {
        // The handler must be in place before the click, because the preview opens while the
        // confirmation is running. The string behind `previa` has to be alive at that moment, as
        // the lambda holds only a copy of the pointer.
        dialogs.OnModal("TfrmVisualizaRelatorioTexto", [previa](ModalScreen& s) {
            if (previa) *previa = TelaDe<TfrmVisualizaRelatorioTexto>(s).Memo1->toPlainText().toStdString();
            return 2;
        });
        return t.btConfirmarClick();
    }
};

TEST_F(TransferenciaEstoque, ThreeOfTenMoveFromOneSectorToTheOther) {
    auto t = Transferencia();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nome_usuario, "BETO");
    EXPECT_FALSE(t->btConfirmar->isEnabled());
    ASSERT_TRUE(Item(*t, "1", 3));
    EXPECT_TRUE(t->btConfirmar->isEnabled());
    // Three units total 6, so the line's value is the quantity times a unit value of 2.
    EXPECT_DOUBLE_EQ(t->cdsProdutostransferidos.FieldByName("valor_total_produto").AsFloat(), 6);
    std::string previa;
    ASSERT_TRUE(Confirma(*t, &previa));
    EXPECT_EQ(dialogs.LastMessage(), "PRODUTOS TRANSFERIDOS COM SUCESSO!");
    EXPECT_DOUBLE_EQ(Saldo(1, 1), 7);
    EXPECT_DOUBLE_EQ(Saldo(1, 2), 3);
    // One transferred item writes two movements with the same user and time: first the exit from
    // sector 1, naming sector 2 as destination, then the entry in sector 2 with no destination.
    EXPECT_EQ(Texto("select string_agg(tipo_movimento || ' ' || id_setor || ' ' || coalesce(id_setor_destino, 0) || ' '"
                    " || id_usuario || ' ' || to_char(data, 'DD/MM/YYYY HH24:MI:SS'), ', ' order by"
                    " id_movimentoestoque) from movimentoestoque"),
              "S 1 2 2 16/12/2026 14:30:15, E 2 0 2 16/12/2026 14:30:15");
    // The preview (tags dropped, rules drawn) of the 48-column receipt.
    EXPECT_NE(previa.find("ORIGEM: GERAL\nDESTINO: COZINHA\nRESPONSÁVEL: BETO\nDATA: 16/12/2026 14:30"),
              std::string::npos);
    // The heading fills the 48 columns exactly: 4 for ITEM, 34 spaces and 10 for QUANTIDADE.
    EXPECT_NE(previa.find(std::string(48, '-') + "\nITEM" + std::string(34, ' ') + "QUANTIDADE"), std::string::npos);
    EXPECT_EQ(t->cdsProdutostransferidos.RecordCount(), 0);
    EXPECT_TRUE(t->btNovo->isEnabled());
}

TEST_F(TransferenciaEstoque, TheWholeBalanceMovesAndOneUnitMoreIsRefused) {
    auto t = Transferencia();
    ASSERT_TRUE(t);
    // Against a balance of 10, 11 is refused and 10 is accepted, so the limit itself is allowed.
    // Unlike the adjustment, a transfer may not take the origin below zero.
    EXPECT_FALSE(Item(*t, "1", 11));
    EXPECT_EQ(dialogs.LastMessage(), "A QUANTIDADE A SER TRANSFERIDA É MAIOR QUE O ESTOQUE ATUAL DO PRODUTO!");
    ASSERT_TRUE(Item(*t, "1", 10));
    struct Caso {
        const char* codigo;
        double quantidade;
        int destino;
        const char* mensagem;
    } casos[] = {
        {"2", 1, 0, "O SETOR ORIGEM NÃO PODE SER O MESMO DO SETOR DESTINO, POR FAVOR VERIFIQUE OS SETORES"},
        {"2", 0, 1, "QUANTIDADE INVÁLIDA!"},
        {"2", 10000, 1, "QUANTIDADE INVÁLIDA!"},
        {"", 1, 1, "PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO!"},
        {"3", 1, 1, "PRODUTO NÃO ENCONTRADO!"},  // no balance row in the origin
        {"1", 1, 1, kRepetido},
    };
    // The order of the checks shows in the messages: 10000 is far above product 2's balance of 4,
    // yet it is reported as an invalid quantity and not as more than the stock.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        EXPECT_FALSE(Item(*t, c.codigo, c.quantidade, c.destino));
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(dialogs.Shown().back().Title, "ALERTA");
    }
    t->rgTipoestoque->DefineValor("C");
    // The item list depends on the chosen kind, so it is reloaded after the switch and before the
    // ingredient's code is entered.
    t->CarregaItens();
    EXPECT_FALSE(Item(*t, "MUC", 1));
    EXPECT_EQ(dialogs.LastMessage(), kTipoDiferente);
    EXPECT_EQ(t->cdsProdutostransferidos.RecordCount(), 1);
    t->rgTipoestoque->DefineValor("M");
    ASSERT_TRUE(Confirma(*t));
    EXPECT_DOUBLE_EQ(Saldo(1, 1), 0);
    EXPECT_DOUBLE_EQ(Saldo(1, 2), 10);
}

TEST_F(TransferenciaEstoque, MidnightAndAnEmptyListAreRefused) {
    auto t = Transferencia();
    ASSERT_TRUE(t);
    // An empty list is refused with a message that has no title, unlike the "ALERTA" of the other
    // refusals.
    EXPECT_FALSE(Confirma(*t));
    EXPECT_EQ(dialogs.LastMessage(), "NÃO EXISTE PRODUTOS A SEREM TRANSFERIDOS");
    EXPECT_EQ(dialogs.Shown().back().Title, "");
    ASSERT_TRUE(Item(*t, "1", 3));
    // Midnight is how the screen recognises an unfilled time, so a transfer at exactly 00:00
    // cannot be confirmed. The item stays listed so that the time can be corrected.
    t->dtTime->setTime(QTime(0, 0));
    EXPECT_FALSE(Confirma(*t));
    EXPECT_EQ(dialogs.LastMessage(),
              "O CAMPO HORARIO NÃO PODE SER VAZIO,POR FAVOR PREENCHA O HORÁRIO DA TRANSFERÊNCIA");
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 0);
    EXPECT_EQ(t->cdsProdutostransferidos.RecordCount(), 1);
}

TEST_F(TransferenciaEstoque, AFailureMovesNothingShowsNoReceiptAndKeepsTheList) {
    auto t = Transferencia();
    ASSERT_TRUE(t);
    ASSERT_TRUE(Item(*t, "1", 3));
    ASSERT_TRUE(Item(*t, "2", 4));
    FalhaMovimentoDe(2);
    EXPECT_FALSE(Confirma(*t));
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 0);
    EXPECT_DOUBLE_EQ(Saldo(1, 1), 10);
    EXPECT_EQ(t->cdsProdutostransferidos.RecordCount(), 2);
    // The preview would appear among the shown dialogs under its class name; its absence means no
    // receipt is offered for a transfer that did not happen.
    for (const auto& d : dialogs.Shown()) EXPECT_NE(d.Text, "TfrmVisualizaRelatorioTexto");
    SemFalha();
    ASSERT_TRUE(Confirma(*t));
    EXPECT_DOUBLE_EQ(Saldo(1, 1), 7);
    EXPECT_DOUBLE_EQ(Saldo(2, 1), 0);
    // Two items with an exit and an entry each make 4 rows; more would mean that the failed
    // attempt had left some behind.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 4);
}

TEST_F(TransferenciaEstoque, TwoItemsMakeOneTransferInTheHistory) {
    auto t = Transferencia();
    ASSERT_TRUE(t);
    ASSERT_TRUE(Item(*t, "1", 3));
    ASSERT_TRUE(Item(*t, "2", 1.5));
    ASSERT_TRUE(Confirma(*t));
    t->pgTransferencia->setCurrentIndex(1);
    // Index -1 leaves no sector selected, which the search refuses before a valid one is tried.
    t->cbSetorHistorico->setCurrentIndex(-1);
    EXPECT_FALSE(t->btPesquisarClick());
    EXPECT_EQ(dialogs.LastMessage(), "SETOR NÃO INFORMADO!");
    t->cbSetorHistorico->setCurrentIndex(0);
    ASSERT_TRUE(t->btPesquisarClick());
    // Four movement rows were written, but the history groups them into one transfer and shows the
    // two items as its details.
    ASSERT_EQ(t->qrTransferencias.RecordCount(), 1);
    EXPECT_EQ(t->grTransferencias->Model().DisplayText(0, 1), "14:30");
    EXPECT_EQ(t->qrTransferencias.FieldByName("usuario").AsString(), "BETO");
    EXPECT_EQ(t->qrTransferencias.FieldByName("estoque_destino").AsString(), "COZINHA");
    ASSERT_EQ(t->qrItensTransferencia.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(t->qrItensTransferencia.FieldByName("valor_total").AsFloat(), 6);
    // Another day shows nothing.
    t->dtpDataHistorico->SetDate(EncodeDate(2026, 12, 15));
    ASSERT_TRUE(t->btPesquisarClick());
    EXPECT_EQ(t->qrTransferencias.RecordCount(), 0);
}

TEST_F(TransferenciaEstoque, IngredientsMoveBetweenSectorsToo) {
    auto t = Transferencia();
    ASSERT_TRUE(t);
    t->rgTipoestoque->DefineValor("C");
    t->CarregaItens();
    ASSERT_TRUE(Item(*t, "MUC", 2.5));
    ASSERT_TRUE(Confirma(*t));
    // Ingredient balances live in their own table: 8 - 2.5 = 5.5 stays in sector 1 and 2.5 reaches
    // sector 2, while the product movement table stays empty.
    EXPECT_EQ(Texto("select string_agg(id_setor || ':' || quantidade::float8, ' ' order by id_setor) from"
                    " setor_estoque_composicao"),
              "1:5.5 2:2.5");
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 0);
}

TEST_F(TransferenciaEstoque, The48ColumnReceiptAgainstItsGoldenFile) {
    // The text is built directly from values, without a screen or database. The three items cover
    // a name that fits, one longer than the line, and a quantity above a thousand with three
    // decimals.
    const std::string recibo = TextoReciboTransferencia(
        48, "GERAL", "COZINHA", "BETO", EncodeDateTime(2026, 12, 16, 14, 30, 15),
        {{"COCA COLA LATA 350ML", 2}, {"REFRIGERANTE GUARANA ANTARCTICA GARRAFA PET 2 LITROS", 1.5}, {"AGUA", 1250.125}});
    EXPECT_EQ(recibo, Golden("recibo_transferencia_48.txt"));
}

TEST_F(TransferenciaEstoque, TheScreenOnTheSmallScreen) {
    auto t = Transferencia();
    ASSERT_TRUE(t);
    ASSERT_TRUE(Item(*t, "1", 3));
    t->show();
    // The size is read after show(), once the layout has been applied, and must fit a 1366 by 768
    // display. Each tab is then saved as an image, and a failed save fails the test.
    EXPECT_LE(t->width(), 1366);
    EXPECT_LE(t->height(), 768);
    EXPECT_TRUE(t->grab().toImage().save(PastaArtefatos() + "/transferencia_estoque.png", "PNG"));
    t->pgTransferencia->setCurrentIndex(1);
    EXPECT_TRUE(t->grab().toImage().save(PastaArtefatos() + "/transferencia_estoque_historico.png", "PNG"));
    t->hide();
}

}  // namespace
}  // namespace vantre::test
