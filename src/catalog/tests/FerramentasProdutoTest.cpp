// The product tools on the real database: duplication (the next id, the taken code, the price
// rules, recipe, options and the first balance written as one transaction), price readjustment
// (the six kinds, the stops before any write, one transaction), the bulk editor (the price rules,
// only marked rows written, a failure keeps the grid), labels (the label rows, the example
// template to PDF, a foreign file refused) and the price-checker files (byte for byte, replaced
// whole, a failed write keeps the last file).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CadastrosTeste.h"
#include "base/Format.h"
#include "base/Text.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uAjusteproduto.h"
#include "catalog/uConsProduto.h"
#include "catalog/uEtiquetaProduto.h"
#include "catalog/uExpotarTxt.h"
#include "catalog/uProdutoDuplicar.h"
#include "catalog/uProdutoReajustePreco.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "support/CupsTestServer.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Reads a file of the source tree in binary mode, so golden files compare byte for byte, line ends
// included. Without VANTRE_SOURCE_DIR the path starts at the current folder, and a file that
// cannot be opened gives an empty string rather than an error.
std::string Fonte(const std::string& relativo) {
    const char* fonte = std::getenv("VANTRE_SOURCE_DIR");
    std::ifstream f(std::filesystem::path(fonte ? fonte : ".") / relativo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class Ferramentas : public CadastrosTeste {
protected:
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
        // Status 4 marks active rows and 3 inactive ones in the tests below. The two ingredients
        // and two options exist so that a product can have a recipe and options to copy.
        Sql("insert into unidades (uni_001, emp_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4),"
            " (2, 1, 'QUILOGRAMA', 'KG', 4);"
            "insert into categoria (cat_001, emp_001, cat_002, sit_001) values (1, 1, 'LANCHES', 4), (2, 1, 'BEBIDAS', 4);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'COZINHA');"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor) values"
            " (1, 1, 'FARINHA', 4, 2, 2), (2, 1, 'QUEIJO', 30, 2, 1);"
            "insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3), (2, 1, 'OVO', 2)");
    }
    void TearDown() override {
        // The triggers go before the function, because PostgreSQL refuses to drop a function that
        // a trigger still uses. Both tables are named since Falha may have been set on either, and
        // "if exists" covers tests that set none or dropped the trigger themselves.
        Sql("drop trigger if exists falha on materiais; drop trigger if exists falha on setor_estoque_material;"
            " drop function if exists falha()");
        CadastrosTeste::TearDown();
    }
    // A trigger that refuses the statement on `tabela` for the rows `condicao` (on NEW) selects.
    void Falha(const std::string& tabela, const std::string& momento, const std::string& condicao) {
        // There is one fixed function name, so a test can set one failure only. Tests that lift it
        // drop just the trigger; the function stays, unused, until TearDown. The raised exception
        // aborts the statement, and with it the transaction it runs in.
        Sql("create function falha() returns trigger language plpgsql as $$ begin if " + condicao +
            " then raise exception 'falha de teste'; end if; return new; end $$;"
            "create trigger falha before " + momento + " on " + tabela + " for each row execute function falha()");
    }
    template <class T>
    std::unique_ptr<T> Tela(const std::string& classe, VariantArray argumentos = {}) {
        // The screen is created by its class name and comes back as a plain QDialog. Ownership
        // moves to the typed pointer only after the cast succeeds; on a mismatch the first pointer
        // still destroys the dialog and the caller gets null, which the tests catch with
        // ASSERT_TRUE.
        std::unique_ptr<QDialog> t = CriaTela(classe, nullptr, argumentos);
        auto* p = dynamic_cast<T*>(t.get());
        if (!p) return nullptr;
        t.release();
        return std::unique_ptr<T>(p);
    }
};

// ---- Duplication ----

class Duplicacao : public Ferramentas {
protected:
    void SetUp() override {
        Ferramentas::SetUp();
        // Ids 1 to 57 carry codes P1 to P57, so the next id is 58. Product 5 is the full source:
        // recipe, options, sector 2, a balance of 40 and an image whose bytes include a zero,
        // which a copy made as text would spoil. Product 6 is the bare one: inactive, without
        // sector, recipe or options.
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008) select g, 1, 'PRODUTO ' || g, 'P' || g, 5"
            " from generate_series(1, 57) g;"
            "update materiais set mat_003 = 'X-SALADA', mat_012 = 8, mat_008 = 20, mat_018 = 150, cat_001 = 1,"
            " uni_001 = 1, id_setor = 2, ncm = '21069090', sit_001 = 4, usu_001_2 = 1,"
            " dat_001_2 = '2026-01-02 10:00', mat_010 = '\\x00ff10'::bytea, hh_inicial = '18:30'"
            " where mat_001 = 5 and emp_001 = 1;"
            "update materiais set mat_003 = 'SUCO SEM SETOR', sit_001 = 3 where mat_001 = 6 and emp_001 = 1;"
            "insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values"
            " (5, 1, 1, 0.2), (5, 2, 1, 0.05);"
            "insert into materiais_opcional (id_material, id_opcional, id_empresa) values (5, 1, 1), (5, 2, 1);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (5, 2, 1, 40)");
    }
    std::unique_ptr<TfrmProdutoDuplicar> Abre(int id) { return Tela<TfrmProdutoDuplicar>("TfrmProdutoDuplicar", {id}); }
};

TEST_F(Duplicacao, ProposesTheNextCodeAndTheSourcesValuesAndRecomputesPrices) {
    auto t = Abre(5);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->windowTitle().toStdString(), "Duplicar Produto");
    // The proposed code is the next id, 58 after 57 products, and not a variation of the source's
    // own code P5.
    EXPECT_EQ(t->edCodigo->text().toStdString(), "58");
    EXPECT_EQ(t->edDescricao->text().toStdString(), "X-SALADA");
    EXPECT_DOUBLE_EQ(t->edValorVenda->Value(), 20);
    EXPECT_DOUBLE_EQ(t->edValorporcentagem->Value(), 150);
    // The source holds 40 in stock, but the copy is a new product and its balance starts at 0.
    EXPECT_DOUBLE_EQ(t->edQtdeEstoque->Value(), 0);
    // Cost 10 at 50 % gives 15; a price of 12 then gives 20 %.
    t->edValorCusto->SetValue(10);
    t->edValorporcentagem->SetValue(50);
    // The test calls the change handlers itself. The cost handler derives the price from cost and
    // margin, 10 * 1.50 = 15; the price handler goes the other way, (12 - 10) / 10 = 20 %. The
    // margin comes out of a division, hence the tolerance.
    t->edValorCustoChange();
    EXPECT_DOUBLE_EQ(t->edValorVenda->Value(), 15);
    t->edValorVenda->SetValue(12);
    t->edValorVendaChange();
    EXPECT_NEAR(t->edValorporcentagem->Value(), 20, 1e-9);
    // A zero cost clears the margin and keeps the price.
    t->edValorCusto->SetValue(0);
    t->edValorCustoChange();
    EXPECT_DOUBLE_EQ(t->edValorporcentagem->Value(), 0);
    EXPECT_DOUBLE_EQ(t->edValorVenda->Value(), 12);

    // A product the company does not have is refused at the opening.
    EXPECT_THROW(Abre(999), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
}

TEST_F(Duplicacao, ChecksComeFirstAndATakenCodeNamesItsProduct) {
    auto t = Abre(5);
    ASSERT_TRUE(t);
    struct Caso {
        const char *codigo, *descricao;
        double venda;
        const char* mensagem;
    };
    // Each case has one bad field, so the message shows which check stopped it. A code or
    // description of blanks counts as empty, and 0.004 counts as no price because it is 0.00 at
    // two decimals. " P7 " is found as P7, so the code is trimmed before the lookup. The source's
    // own code P5 is refused like any other.
    for (const Caso& c : {Caso{"  ", "X", 10, "Código não informado!"}, Caso{"58", " ", 10, "Descrição não informada!"},
                          Caso{"58", "X", 0.004, "Valor de venda não informado!"},
                          Caso{"P5", "X", 10, "Este código já foi cadastrado para o produto: \r\nX-SALADA"},
                          Caso{" P7 ", "X", 10, "Este código já foi cadastrado para o produto: \r\nPRODUTO 7"}}) {
        SCOPED_TRACE(c.mensagem);
        t->edCodigo->setText(c.codigo);
        t->edDescricao->setText(c.descricao);
        t->edValorVenda->SetValue(c.venda);
        // Cleared for each case, so that a message left by the previous one cannot satisfy the
        // check.
        dialogs.Clear();
        EXPECT_FALSE(t->btConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
    }
    EXPECT_EQ(Inteiro("select count(*) from materiais where emp_001 = 1"), 57);
}

TEST_F(Duplicacao, CopiesTheRowRecipeOptionsAndBalanceUnderTheNextIdOfTheCompany) {
    auto t = Abre(5);
    ASSERT_TRUE(t);
    // Another workstation takes id 58 meanwhile: the copy takes 59.
    TConexao outra;
    ConectaTeste(outra);
    // The row is written over a second connection after the screen has already proposed 58. The
    // copy must therefore take its id when it saves, not when it opens; otherwise it would collide
    // with this row.
    outra.Executa("insert into materiais (mat_001, emp_001, mat_003, mat_004) values (58, 1, 'DO OUTRO CAIXA', 'X58')");
    t->edDescricao->setText("X-SALADA DUPLO");
    t->edValorCusto->SetValue(10);
    t->edValorVenda->SetValue(12);
    t->edValorporcentagem->SetValue(20);
    t->edQtdeEstoque->SetValue(7.5);
    ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(t->id_novo, 59);
    EXPECT_EQ(t->Tag, 1);
    // The columns are joined into one text, and in SQL a null makes the whole text null, so a
    // column lost in the copy cannot go unnoticed. The code stays 58 as proposed although the id
    // became 59. User and time of creation are new, while those in usu_001_2 and dat_001_2 come
    // from the source.
    EXPECT_EQ(Texto("select mat_004 || '|' || mat_003 || '|' || mat_012 || '|' || mat_008 || '|' || mat_018 || '|' ||"
                    " usu_001_1 || '|' || (dat_001_1 > localtimestamp - interval '1 hour') || '|' || cat_001 || '|' ||"
                    " uni_001 || '|' || id_setor || '|' || ncm || '|' || sit_001 || '|' || usu_001_2 || '|' ||"
                    " dat_001_2 || '|' || encode(mat_010, 'hex') || '|' || hh_inicial || '|' || mtp_001"
                    " from materiais where mat_001 = 59 and emp_001 = 1"),
              "58|X-SALADA DUPLO|10.0000|12.00|20.0000|1|true|1|1|2|21069090|4|1|2026-01-02 10:00:00|00ff10|18:30:00|1");
    EXPECT_EQ(Texto("select string_agg(id_composicao || ':' || quantidade, ',' order by id_composicao)"
                    " from materiais_composicao where id_material = 59 and id_empresa = 1"),
              "1:0.2000,2:0.0500");
    EXPECT_EQ(Texto("select string_agg(id_opcional::text, ',' order by id_opcional) from materiais_opcional"
                    " where id_material = 59 and id_empresa = 1"),
              "1,2");
    // The sector comes from the source product, the quantity from the screen: 7.5 as typed, not
    // the source's 40.
    EXPECT_EQ(Texto("select id_setor || ':' || quantidade from setor_estoque_material where id_material = 59"),
              "2:7.5000");
    // The first balance is written straight to the sector's balance row and leaves no stock
    // movement behind.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), 0);
    // The source stays as it was.
    EXPECT_EQ(Texto("select mat_004 || mat_008 from materiais where mat_001 = 5 and emp_001 = 1"), "P520.00");
}

TEST_F(Duplicacao, AFailureAfterTheRowWritesNothingAndASecondConfirmationWritesOnce) {
    // The condition "true" refuses each insert into the balance table. The product row itself
    // would be accepted, so a count still at 57 shows that it was undone together with the
    // balance.
    Falha("setor_estoque_material", "insert", "true");
    auto t = Abre(6);
    ASSERT_TRUE(t);
    t->edValorVenda->SetValue(7);
    EXPECT_FALSE(t->btConfirmaClick());
    // Position 0 from rfind means that the message starts with this text; what follows it is left
    // open.
    EXPECT_EQ(dialogs.LastMessage().rfind("Não foi possível gravar o registro.", 0), 0u) << dialogs.LastMessage();
    EXPECT_EQ(t->Tag, 0);
    EXPECT_EQ(Inteiro("select count(*) from materiais where emp_001 = 1"), 57);
    Sql("drop trigger falha on setor_estoque_material");
    // The same screen confirms again without being refilled, which shows that the failed try left
    // it usable.
    ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
    // An inactive source without a sector: an inactive copy and a balance in sector 0.
    EXPECT_EQ(Texto("select m.sit_001 || ':' || s.id_setor || ':' || s.quantidade from materiais m join"
                    " setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001"
                    " where m.mat_001 = 58"),
              "3:0:0.0000");
    // One more row than the 57 of the start: the failed try and the good one together made a
    // single copy.
    EXPECT_EQ(Inteiro("select count(*) from materiais where emp_001 = 1"), 58);
}

TEST_F(Duplicacao, TheProductListOffersTheToolsOnceTheyAreRegistered) {
    TfrmConsProduto lista;
    // isHidden reports whether the button itself was hidden. isVisible would be false for these
    // buttons in any case, because the list window is not shown here.
    for (QPushButton* b : {lista.btDuplicar, lista.btReajustePreco, lista.btEtiqueta, lista.btExportarTxt})
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
}

// ---- Price readjustment ----

class Reajuste : public Ferramentas {
protected:
    void SetUp() override {
        Ferramentas::SetUp();
        // A is the ordinary product, and B has no cost and unequal cash and term prices, so a
        // mix-up between the two would show. C, D and E each fail one filter: combo, inactive,
        // other company.
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_012, mat_008, valor_tabela2, mat_018, cat_001,"
            " sit_001, utiliza_combo) values"
            " (1, 1, 'A LANCHE', 'A1', 10, 20, 20, 30, 1, 4, false),"
            " (2, 1, 'B SEM CUSTO', 'B2', 0, 8, 9, 0, 1, 4, false),"
            " (3, 1, 'C COMBO', 'C3', 10, 30, 30, 0, 1, 4, true),"
            " (4, 1, 'D INATIVO', 'D4', 10, 20, 20, 0, 1, 3, false),"
            " (5, 2, 'E OUTRA EMPRESA', 'E5', 10, 20, 20, 0, null, 4, false)");
    }
    std::unique_ptr<TfrmProdutoReajustePreco> Abre() {
        return Tela<TfrmProdutoReajustePreco>("TfrmProdutoReajustePreco");
    }
    // The kind is the index in the combo box, 0 to 5. ASSERT_TRUE needs a function that returns
    // void, and a failure here leaves only this helper: the calling test goes on.
    static void Filtra(TfrmProdutoReajustePreco& t, int tipo, double ajuste) {
        t.cbTipoReajuste->setCurrentIndex(tipo);
        t.edAjuste->SetValue(ajuste);
        ASSERT_TRUE(t.btFiltrarClick());
    }
    // cost|cash|term of a row of the review list.
    static std::string Novos(TfrmProdutoReajustePreco& t, int linha) {
        // Rows count from 0. The call leaves the list standing on the row it read, and the values
        // come as text with a decimal comma.
        t.cdsReajuste.SetRecNo(linha);
        auto v = [&](const char* c) { return FormatFloat("0.00", t.cdsReajuste.FieldByName(c).AsFloat()); };
        return v("valor_custo_reajustado") + "|" + v("valor_venda_reajustado") + "|" + v("valor_prazo_reajustado");
    }
    // A null term price shows as "-", because a null would otherwise turn the whole joined text
    // null. Cost and margin are stored with four decimals and are cast to two to compare with the
    // values on screen.
    std::string Gravados(int id) {
        return Texto("select mat_012::numeric(15,2) || '|' || mat_008 || '|' || coalesce(valor_tabela2::text, '-') ||"
                     " '|' || mat_018::numeric(15,2) from materiais where emp_001 = 1 and mat_001 = " + std::to_string(id));
    }
};

TEST_F(Reajuste, TheSixKindsComputeTheirNewValuesAndConfirmWritesThem) {
    struct Caso {
        int tipo;
        double ajuste;
        const char *a, *b;  // cost|cash|term of A (cost 10, cash 20, term 20, margin 30) and B (cost 0)
        bool custo, venda, prazo;  // the new columns shown
    };
    // Kinds 0, 1 and 2 raise the cash price, term price or cost by the percentage: 20 becomes 22,
    // cost 10 becomes 11. Kinds 3 and 4 set the cash or term price to cost plus the percentage, 10
    // * 1.50 = 15. Kind 5 raises the cost to 11, applies the stored margin of 30 % to it for the
    // cash price, 11 * 1.30 = 14.30, and raises the term price to 22. Without a cost, B keeps its
    // values in kinds 3 to 5, even the term price in kind 5.
    const Caso casos[] = {
        {0, 10, "10,00|22,00|20,00", "0,00|8,80|9,00", false, true, false},
        {1, 10, "10,00|20,00|22,00", "0,00|8,00|9,90", false, false, true},
        {2, 10, "11,00|20,00|20,00", "0,00|8,00|9,00", true, false, false},
        {3, 50, "10,00|15,00|20,00", "0,00|8,00|9,00", false, true, false},
        {4, 50, "10,00|20,00|15,00", "0,00|8,00|9,00", false, false, true},
        {5, 10, "11,00|14,30|22,00", "0,00|8,00|9,00", true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("kind " + std::to_string(c.tipo));
        // The previous kind has written its results, so both products return to their start
        // values; otherwise the raises would pile up.
        Sql("update materiais set mat_012 = 10, mat_008 = 20, valor_tabela2 = 20, mat_018 = 30 where mat_001 = 1;"
            "update materiais set mat_012 = 0, mat_008 = 8, valor_tabela2 = 9, mat_018 = 0 where mat_001 = 2");
        auto t = Abre();
        ASSERT_TRUE(t);
        Filtra(*t, c.tipo, c.ajuste);
        // Neither the combo, nor the inactive product, nor another company's.
        ASSERT_EQ(t->cdsReajuste.RecordCount(), 2);
        EXPECT_EQ(Novos(*t, 0), c.a);
        EXPECT_EQ(Novos(*t, 1), c.b);
        // Columns 7, 8 and 9 hold the new cost, cash and term price. A column is hidden when the
        // kind does not touch that value.
        EXPECT_EQ(!t->grdProdutos->isColumnHidden(7), c.custo);
        EXPECT_EQ(!t->grdProdutos->isColumnHidden(8), c.venda);
        EXPECT_EQ(!t->grdProdutos->isColumnHidden(9), c.prazo);
        ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
        EXPECT_EQ(dialogs.LastMessage(), "Valores atualizados com sucesso!");
        // A confirmed list is dropped, so a second click cannot apply the same raise again.
        EXPECT_FALSE(t->ListaCarregada());
        // The margin is written as it was loaded.
        EXPECT_EQ(Gravados(1), StringReplaceAll(c.a, ",", ".") + "|30.00");
        EXPECT_EQ(Gravados(2), StringReplaceAll(c.b, ",", ".") + "|0.00");
    }
    // The combo still has its first prices after all six kinds have run.
    EXPECT_EQ(Gravados(3), "10.00|30.00|30.00|0.00");
}

TEST_F(Reajuste, AZeroNewPriceStopsBeforeAnyWriteUntilItsRowIsUnticked) {
    // F has a cash price of 0 and no term price. Ten per cent on 0 is still 0, so kind 0 finds it
    // without a price.
    Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_012, mat_008, valor_tabela2, sit_001) values"
        " (6, 1, 'F SEM PRECO', 'F6', 5, 0, null, 4)");
    auto t = Abre();
    ASSERT_TRUE(t);
    Filtra(*t, 0, 10);
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(),
              "Não é possível atualizar os valores. Valor de venda zerado para o item:\r\nF SEM PRECO");
    // A stands before F in the list and had a valid new price, yet it was not written: the whole
    // list is checked before the first update.
    EXPECT_EQ(Gravados(1), "10.00|20.00|20.00|30.00");
    // Kind 2 asks for a term price too.
    Sql("update materiais set mat_008 = 4 where mat_001 = 6");
    // The cash price is now 4 and passes. Kind 2 changes only the cost, but the missing term price
    // counts as zero and stops the confirmation.
    Filtra(*t, 2, 10);
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(),
              "Não é possível atualizar os valores. Valor de venda a prazo zerado para o item:\r\nF SEM PRECO");
    // Unticked, the others go through; no tick at all is refused.
    ASSERT_EQ(t->cdsReajuste.FieldValue("descricao").AsString(), "F SEM PRECO");
    // The list is ordered by description, A, B, F, so row 2 is F; column 0 holds the tick.
    t->grdProdutos->item(2, 0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(Gravados(1), "11.00|20.00|20.00|30.00");
    // The unticked row is neither checked nor written: its cost stays 5.00 instead of becoming
    // 5.50.
    EXPECT_EQ(Gravados(6), "5.00|4.00|-|0.00");
    Filtra(*t, 0, 0);
    for (int l = 0; l < t->grdProdutos->rowCount(); ++l) t->grdProdutos->item(l, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não foi selecionado nenhum registro!");
    // A fresh screen has no list at all, which gets its own message, different from a list with
    // nothing ticked.
    t = Abre();
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não existem dados para atualizar!");
}

TEST_F(Reajuste, ZeroPercentWritesTheValuesBackAndAnEditedRowGoesAsEdited) {
    auto t = Abre();
    ASSERT_TRUE(t);
    Filtra(*t, 0, 0);
    // B's row edited in the panel: a negative value is refused, then 9,50 and margin 12 kept.
    t->grdProdutos->setCurrentCell(1, 1);
    // The edit panel takes the current row of the grid, so the cell must be set first.
    t->btEditarClick();
    t->edValorVenda->SetValue(-1);
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Valor inválido!");
    // The cash price is still -1 here, yet the message is about the missing value: empty fields
    // are checked before negative ones. An empty field is not taken as 0.
    t->edValorPrazo->clear();
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "É necessário informar todos os valores!");
    // Saving the panel changes the list only; the database is written at the confirmation. B has
    // no cost, so its margin of 12 cannot be derived from the price and is stored as typed.
    t->edValorVenda->SetValue(9.5);
    t->edValorPrazo->SetValue(9);
    t->edMargem->SetValue(12);
    ASSERT_TRUE(t->btSalvarClick());
    ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(Gravados(1), "10.00|20.00|20.00|30.00");
    EXPECT_EQ(Gravados(2), "0.00|9.50|9.00|12.00");
}

TEST_F(Reajuste, AFailureWritesNoRowAndTheListStaysForAnotherTry) {
    // Only B's update fails, and B comes after A in the list. A's price still at 20.00 afterwards
    // shows that its update was undone as well.
    Falha("materiais", "update", "new.mat_001 = 2");
    auto t = Abre();
    ASSERT_TRUE(t);
    Filtra(*t, 0, 10);
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_NE(dialogs.LastMessage().find("Nenhum valor foi atualizado."), std::string::npos);
    EXPECT_EQ(Gravados(1), "10.00|20.00|20.00|30.00");
    EXPECT_TRUE(t->ListaCarregada());
    Sql("drop trigger falha on materiais");
    ASSERT_TRUE(t->btConfirmaClick());
    // The second try writes the values already computed, so A gets 22.00, one raise of 10 %, and
    // not 24.20.
    EXPECT_EQ(Gravados(1), "10.00|22.00|20.00|30.00");
}

TEST_F(Reajuste, TheTypedCodeAndCategoryFilterAsValues) {
    auto t = Abre();
    ASSERT_TRUE(t);
    t->edCodProduto->setText("A1");
    // Leaving the field looks the code up and shows the product's name. For a product that cannot
    // be readjusted, such as the combo below, it shows a message and empties the field.
    t->edCodProdutoExit();
    EXPECT_EQ(t->lbProduto->text().toStdString(), "A LANCHE");
    Filtra(*t, 0, 10);
    EXPECT_EQ(t->cdsReajuste.RecordCount(), 1);
    t->edCodProduto->setText("C3");  // a combo
    t->edCodProdutoExit();
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrada(o)!");
    EXPECT_TRUE(t->edCodProduto->text().isEmpty());
    // Taken as a value, this text matches no product code and gives an empty list. Pasted into the
    // statement, its quotes would close the literal and the condition would select rows.
    t->edCodProduto->setText("A1' or '1' = '1");
    Filtra(*t, 0, 10);
    EXPECT_EQ(t->cdsReajuste.RecordCount(), 0);
    t->edCodProduto->clear();
    // The company's products here are all in LANCHES, so BEBIDAS gives an empty list. Index 0 of
    // the combo box means no category filter.
    t->cbCategoria->setCurrentIndex(t->cbCategoria->findText("BEBIDAS"));
    Filtra(*t, 0, 10);
    EXPECT_EQ(t->cdsReajuste.RecordCount(), 0);
    t->cbCategoria->setCurrentIndex(0);
    // Without the tick the status is not filtered: A, B and the inactive D come, 3 rows. The combo
    // stays out.
    t->ckAtivos->setChecked(false);
    Filtra(*t, 0, 10);
    EXPECT_EQ(t->cdsReajuste.RecordCount(), 3);
}

// ---- Bulk editor ----

class AjusteProdutos : public Ferramentas {
protected:
    void SetUp() override {
        Ferramentas::SetUp();
        // Each product differs in what a filter looks at: start of the name, supplier, category,
        // status or pro_balcao. PAO DE BOLO has a stored margin of 99 although 6 on a cost of 4 is
        // 50, so a needless recomputation would be seen.
        Sql("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, id_usuario_cadastro) values"
            " (1, 1, 'MOINHO', 'MOINHO LTDA', 1);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_012, mat_006, mat_008, mat_018, cat_001,"
            " uni_001, sit_001, pro_balcao, id_fornecedor) values"
            " (1, 1, 'BOLO DE FUBA', 'B1', 10, 2, 20, 100, 1, 1, 4, true, 1),"
            " (2, 1, 'BOLACHA', 'B2', 5, 0, 8, 60, 1, 1, 4, true, null),"
            " (3, 1, 'PAO DE BOLO', 'P3', 4, 0, 6, 99, 2, 2, 4, true, 1),"
            " (4, 1, 'BOLO INATIVO', 'B4', 4, 0, 6, 50, 2, 2, 3, true, null),"
            " (5, 1, 'BOLO FORA DA VENDA', 'B5', 4, 0, 6, 50, 2, 2, 4, false, null)");
    }
    std::unique_ptr<TfrmAjusteproduto> Abre() {
        auto t = Tela<TfrmAjusteproduto>("TfrmAjusteproduto");
        // The dialog is not opened on screen in these tests, so its show handler is called by
        // hand.
        if (t) t->FormShow();
        return t;
    }
    static std::vector<std::string> Produtos(TfrmAjusteproduto& t) {
        std::vector<std::string> v;
        for (int l = 0; l < t.cdsMateriais.RecordCount(); ++l) {
            // Walks the list in its own order, which the tests compare too, and leaves it standing
            // on the last row.
            t.cdsMateriais.SetRecNo(l);
            v.push_back(t.cdsMateriais.FieldByName("material").AsString());
        }
        return v;
    }
    static int Linha(TfrmAjusteproduto& t, const std::string& material) {
        // Finding the product also makes its row the current one. The result is -1 when the name
        // is not in the list.
        return t.cdsMateriais.Locate("material", material) ? t.cdsMateriais.RecNo() : -1;
    }
    static double Valor(TfrmAjusteproduto& t, int linha, const char* campo) {
        t.cdsMateriais.SetRecNo(linha);
        return t.cdsMateriais.FieldByName(campo).AsFloat();
    }
};

TEST_F(AjusteProdutos, TheSearchFindsByPrefixOrAnywhereAndByTheFilters) {
    auto t = Abre();
    ASSERT_TRUE(t);
    using V = std::vector<std::string>;
    // The term is typed in lower case and still finds names in capitals. PAO DE BOLO contains it
    // but does not start with it, so it appears only once the partial search is ticked.
    t->edBusca->setText("bo");
    t->btPesquisarClick();
    EXPECT_EQ(Produtos(*t), (V{"BOLACHA", "BOLO DE FUBA"}));
    t->chkTermoParcialBusca->setChecked(true);
    t->btPesquisarClick();
    EXPECT_EQ(Produtos(*t), (V{"BOLACHA", "BOLO DE FUBA", "PAO DE BOLO"}));
    t->edFornecedor->setCurrentIndex(t->edFornecedor->findText("MOINHO"));
    t->btPesquisarClick();
    EXPECT_EQ(Produtos(*t), (V{"BOLO DE FUBA", "PAO DE BOLO"}));
    t->edFornecedor->setCurrentIndex(0);
    t->edCategoria->setCurrentIndex(t->edCategoria->findText("BEBIDAS"));
    // Unticked, the status filter falls away and active and inactive products come together.
    t->ckAtivos->setChecked(false);
    t->btPesquisarClick();
    EXPECT_EQ(Produtos(*t), (V{"BOLO INATIVO", "PAO DE BOLO"}));
    // This box works differently from the one for active products: unticked, it selects only the
    // products whose pro_balcao is false, instead of dropping the filter.
    t->chkProBalcao->setChecked(false);
    t->btPesquisarClick();
    EXPECT_EQ(Produtos(*t), (V{"BOLO FORA DA VENDA"}));
    // The term travels as a value.
    t->edBusca->setText("x' or '1' = '1");
    t->btPesquisarClick();
    EXPECT_TRUE(Produtos(*t).empty());
    // A search that finds nothing gives an empty grid without any message.
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(AjusteProdutos, MarginsAndPricesFollowEachOtherAndOnlyMarkedRowsAreWritten) {
    auto t = Abre();
    ASSERT_TRUE(t);
    t->edBusca->setText("b");
    t->btPesquisarClick();
    ASSERT_EQ(t->cdsMateriais.RecordCount(), 2);
    EXPECT_FALSE(t->AlteracoesPendentes());
    // The row numbers are taken now because Linha searches by name, and BOLACHA is renamed further
    // down.
    const int bolo = Linha(*t, "BOLO DE FUBA"), bolacha = Linha(*t, "BOLACHA");
    // Cost 10 and recipe 2 at 50 % give 18; 18 typed gives 80 % (from the cost alone).
    t->AlteraValor(bolo, "margem_avista", 50.0);
    // The price takes the recipe into account, (10 + 2) * 1.50 = 18, while the margin below is 18
    // against the cost of 10 alone, 80 %. With a recipe cost the two computations are therefore
    // not the reverse of each other.
    EXPECT_DOUBLE_EQ(Valor(*t, bolo, "valor_avista"), 18);
    t->AlteraValor(bolo, "valor_avista", 18.0);
    EXPECT_NEAR(Valor(*t, bolo, "margem_avista"), 80, 1e-9);
    // A margin of 0 gives cost + recipe; a price below the cost gives margin 0.
    t->AlteraValor(bolo, "margem_atacado", 0.0);
    EXPECT_DOUBLE_EQ(Valor(*t, bolo, "valor_atacado"), 12);
    t->AlteraValor(bolacha, "valor_avista", 4.0);
    // A price of 4 on a cost of 5 would be -20 %; the margin stops at 0.
    EXPECT_DOUBLE_EQ(Valor(*t, bolacha, "margem_avista"), 0);
    // A new cost recomputes the margins from the prices.
    t->AlteraValor(bolacha, "valor_custo", 2.0);
    // The price of 4 stays and the margin follows the new cost: (4 - 2) / 2 = 100 %.
    EXPECT_DOUBLE_EQ(Valor(*t, bolacha, "margem_avista"), 100);
    t->AlteraValor(bolacha, "material", Variant(std::string("BOLACHA RECHEADA")));
    t->AlteraValor(bolacha, "id_situacao", 3);
    // The grid shows the marks and the computed values.
    EXPECT_EQ(t->grdMateriais->item(bolo, 0)->checkState(), Qt::Checked);
    // Column 0 holds the mark, which AlteraValor sets without a click, and column 8 the cash price
    // as text.
    EXPECT_EQ(t->grdMateriais->item(bolo, 8)->text().toStdString(), "18,00");
    EXPECT_TRUE(t->AlteracoesPendentes());
    // A row never edited (searched again) is not written, though its stored margin does not match.
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    // A successful save empties the list and the grid, so the next edit needs a new search.
    EXPECT_EQ(t->cdsMateriais.RecordCount(), 0);
    EXPECT_EQ(t->grdMateriais->rowCount(), 0);
    // The stored pair is 18.00 and 80.00: the margin last computed from the typed price, not the
    // 50 % entered before it.
    EXPECT_EQ(Texto("select mat_008 || '|' || mat_018::numeric(15,2) || '|' || valor_atacado || '|' || margem_atacado::numeric(15,2)"
                    " from materiais where mat_001 = 1"),
              "18.00|80.00|12.00|0.00");
    EXPECT_EQ(Texto("select mat_003 || '|' || mat_012::numeric(15,2) || '|' || mat_008 || '|' || mat_018::numeric(15,2) ||"
                    " '|' || sit_001 from materiais where mat_001 = 2"),
              "BOLACHA RECHEADA|2.00|4.00|100.00|3");
    // This product was not in the search result. Its margin is still the 99.00 it was given at the
    // start, not 50.
    EXPECT_EQ(Texto("select mat_008 || '|' || mat_018::numeric(15,2) from materiais where mat_001 = 3"), "6.00|99.00");
}

TEST_F(AjusteProdutos, AFailedSaveWritesNothingAndKeepsTheRowsAndTheirMarks) {
    // Both rows are edited below, but only product 2 is refused. Product 1 still at 20.00 in the
    // database shows that the rows are saved together or not at all.
    Falha("materiais", "update", "new.mat_001 = 2");
    auto t = Abre();
    ASSERT_TRUE(t);
    t->edBusca->setText("b");
    t->btPesquisarClick();
    t->AlteraValor(Linha(*t, "BOLO DE FUBA"), "valor_avista", 30.0);
    t->AlteraValor(Linha(*t, "BOLACHA"), "valor_avista", 9.0);
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_NE(dialogs.LastMessage().find("Nenhum produto foi alterado."), std::string::npos);
    EXPECT_EQ(Texto("select mat_008::text from materiais where mat_001 = 1"), "20.00");
    ASSERT_EQ(t->cdsMateriais.RecordCount(), 2);
    // The typed values and the marks outlive the failure, so the user can save again without
    // typing anything twice, as the last lines do.
    EXPECT_DOUBLE_EQ(Valor(*t, Linha(*t, "BOLO DE FUBA"), "valor_avista"), 30);
    EXPECT_EQ(t->grdMateriais->item(Linha(*t, "BOLACHA"), 0)->checkState(), Qt::Checked);
    EXPECT_TRUE(t->AlteracoesPendentes());
    Sql("drop trigger falha on materiais");
    ASSERT_TRUE(t->btSalvarClick());
    EXPECT_EQ(Texto("select string_agg(mat_008::text, ',' order by mat_001) from materiais where mat_001 in (1, 2)"),
              "30.00,9.00");
}

// ---- Labels ----

class Etiquetas : public Ferramentas {
protected:
    void SetUp() override {
        Ferramentas::SetUp();
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, sit_001, utiliza_combo) values"
            " (11, 1, 'PIZZA GRANDE', '789100', 1234.5, 1, 4, false),"
            " (12, 1, 'COMBO FAMILIA', 'C12', 6, 2, 4, true),"
            " (13, 1, 'PIZZA ANTIGA', 'P13', 9, 1, 3, false)");
        // The real template of the source tree is copied into the test's own folder, where the
        // screen looks for label formats, so the test also proves that the delivered file can be
        // read.
        pasta.Write("Relatorios/Etiquetas/Etiqueta_3_colunas.fr3",
                    Fonte("src/catalog/Relatorios/Etiquetas/Etiqueta_3_colunas.fr3"));
    }
    std::unique_ptr<TfrmEtiquetaProduto> Abre() {
        auto t = Tela<TfrmEtiquetaProduto>("TfrmEtiquetaProduto");
        if (t) t->FormShow();
        return t;
    }
    static std::vector<std::string> Linha(const TMemRecordSource& s) {
        std::vector<std::string> v;
        for (const char* c : {"Codigo", "Descricao", "Valor", "Cod_Interno", "Empresa"}) {
            std::string x;
            // Reads the current row as the text the label will print, so prices and codes are
            // compared in their final form.
            s.FieldText(c, x);
            v.push_back(x);
        }
        return v;
    }
};

TEST_F(Etiquetas, TwoProductsTimesThreeCopiesRenderTheExampleTemplate) {
    auto t = Abre();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->FileListBox1->count(), 1);
    EXPECT_EQ(t->FileListBox1->item(0)->text().toStdString(), "Etiqueta_3_colunas.fr3");
    t->EscolheFormato(TfrmEtiquetaProduto::PastaEtiquetas() + "Etiqueta_3_colunas.fr3");
    // No category is chosen, so products of both categories come. The typed code would leave only
    // the pizza if it were used.
    t->rbPorCategoria->setChecked(true);
    t->edCodProduto->setText("789100");  // ignored by category
    ASSERT_TRUE(t->btFiltrarClick());
    ASSERT_EQ(t->qrProdutos.RecordCount(), 2);  // the combo too; not the inactive one
    t->edCopias->setValue(3);
    std::string pdf;
    // The handler must be in place before the print, because it runs while btImprimirClick has the
    // preview open. It saves the PDF and keeps its text for the checks that follow.
    dialogs.OnModal("TfrmVisualizaRelatorio", [&](ModalScreen& s) {
        TelaDe<TfrmVisualizaRelatorio>(s).SalvaPDF(pasta.File("etiquetas.pdf"));
        pdf = PdfText(pasta.File("etiquetas.pdf"));
        return 2;
    });
    ASSERT_TRUE(t->btImprimirClick()) << dialogs.LastMessage();
    ASSERT_TRUE(t->dbEtiqueta);
    auto& rows = *t->dbEtiqueta;
    // Each copy is a row of its own: 2 products * 3 copies = 6 labels.
    ASSERT_EQ(rows.RowCount(), 6u);
    // The rows have already been read once for the report, so they are rewound first.
    rows.First();
    const std::vector<std::string> combo{"C12", "COMBO FAMILIA", "R$ 6,00", "12", "RESTAURANTE UM"};
    const std::vector<std::string> pizza{"789100", "PIZZA GRANDE", "R$ 1.234,50", "11", "RESTAURANTE UM"};
    // The copies of a product stay together, and the combo comes first because the products are
    // ordered by description.
    for (int i = 0; i < 6; ++i, rows.Next()) EXPECT_EQ(Linha(rows), i < 3 ? combo : pizza) << i;
    for (const char* texto : {"RESTAURANTE UM", "PIZZA GRANDE", "R$ 1.234,50", "Cód.: 789100", "Int.: 11", "COMBO FAMILIA"})
        EXPECT_NE(pdf.find(texto), std::string::npos) << texto << "\n" << pdf;
    // The list is closed after the print; the template stays chosen.
    EXPECT_FALSE(t->ListaCarregada());
    EXPECT_FALSE(t->NomedoFR3.empty());
    EXPECT_FALSE(t->btImprimirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não existem Produtos para Imprimir Etiqueta!");
}

TEST_F(Etiquetas, AForeignOrUnusableFileIsRefusedWithAClearMessage) {
    pasta.Write("Relatorios/Etiquetas/outro.fr3",
                "<?xml version=\"1.0\"?><TfrxReport Version=\"6.9\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>");
    // This file has the program's own format but only a title band and no data, so it can be read
    // and still gives no labels.
    pasta.Write("Relatorios/Etiquetas/sem_dados.fr3", "<vantre-report version=\"1\" name=\"x\"><page width=\"300\""
                " height=\"200\"/><band kind=\"title\" height=\"20\"><text width=\"100\" height=\"14\">x</text></band>"
                "</vantre-report>");
    auto t = Abre();
    ASSERT_TRUE(t);
    // The list shows each file in the folder, the two unusable ones included; the contents are
    // judged at the print.
    EXPECT_EQ(t->FileListBox1->count(), 3);
    // Neither a format nor a product list exists yet, and the format is asked for first.
    EXPECT_FALSE(t->btImprimirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Formato de Etiqueta não selecionado!");
    t->rbPorProduto->setChecked(true);
    t->edCodProduto->setText("789100");
    ASSERT_TRUE(t->btFiltrarClick());
    ASSERT_EQ(t->qrProdutos.RecordCount(), 1);
    // The third file does not exist, as when it is deleted after the list was filled. Choosing it
    // raises nothing; the print reports it, naming the file.
    for (const char* arquivo : {"outro.fr3", "sem_dados.fr3", "sumiu.fr3"}) {
        SCOPED_TRACE(arquivo);
        t->EscolheFormato(TfrmEtiquetaProduto::PastaEtiquetas() + arquivo);
        dialogs.Clear();
        EXPECT_FALSE(t->btImprimirClick());
        EXPECT_NE(dialogs.LastMessage().find(arquivo), std::string::npos) << dialogs.LastMessage();
        EXPECT_NE(dialogs.LastMessage().find("formato de etiqueta"), std::string::npos) << dialogs.LastMessage();
    }
    // A refused file does not cost the user the filtered products: another format can be chosen
    // and printed at once.
    EXPECT_TRUE(t->ListaCarregada());
    // No product ticked.
    t->EscolheFormato(TfrmEtiquetaProduto::PastaEtiquetas() + "Etiqueta_3_colunas.fr3");
    t->MarcaTodos(false);
    EXPECT_FALSE(t->btImprimirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não foi selecionado nenhum produto!");
}

// ---- Price checkers ----

TEST(LinhasVerificador, PricesInCentsPaddedAndWithTheDecimalComma) {
    struct Caso {
        double preco;
        const char *sweda, *gertec;
    };
    // Sweda takes cents padded with zeros to 12 characters: 5.5 becomes 000000000550. A third
    // decimal stays behind a comma, so 12.345 becomes 0000001234,5, while Gertec rounds it to
    // 12,35. Gertec prices have no thousands separator. 0.29 * 100 falls just under 29 in a
    // double, so cutting off the decimals would give 28.
    for (const Caso& c : {Caso{5.5, "1COCA000000000550", "1|COCA|5,50|"}, Caso{12.345, "1COCA0000001234,5", "1|COCA|12,35|"},
                          Caso{0, "1COCA000000000000", "1|COCA|0,00|"}, Caso{1234.5, "1COCA000000123450", "1|COCA|1234,50|"},
                          Caso{0.29, "1COCA000000000029", "1|COCA|0,29|"}}) {
        EXPECT_EQ(LinhaSweda("1", "COCA", c.preco), c.sweda);
        EXPECT_EQ(LinhaGertec("1", "COCA", c.preco), c.gertec);
    }
    // A text already longer than the width comes back whole: the 13 digits are not cut to 12.
    EXPECT_EQ(CompletaZeros("1234567890123", 12), "1234567890123");
}

class Verificador : public Ferramentas {
protected:
    void SetUp() override {
        Ferramentas::SetUp();
        // The rows cover the special cases: accented letters on an inactive product, an empty
        // description, a price of 0, a combo and another company's product. What becomes of each
        // is fixed by the golden files, so a change here needs a change there.
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, sit_001, utiliza_combo) values"
            " (1, 1, 'REFRIGERANTE 2L', '7891000', 5.5, 4, false),"
            " (2, 1, 'PÃO DE AÇÚCAR', 'PA2', 12.35, 3, false),"
            " (3, 1, '', 'SEMDESC', 3, 4, false),"
            " (4, 1, 'BRINDE', 'BR4', 0, 4, false),"
            " (5, 1, 'COMBO CASAL', 'CB5', 49.9, 4, true),"
            " (6, 2, 'DA OUTRA EMPRESA', 'X6', 1, 4, false)");
        std::filesystem::create_directories(pasta.File("verificador"));
    }
    std::unique_ptr<TfrmExpotarTxt> Abre() {
        auto t = Tela<TfrmExpotarTxt>("TfrmExpotarTxt");
        if (t) t->edestino->setText(QString::fromStdString(pasta.File("verificador")));
        return t;
    }
};

TEST_F(Verificador, BothFilesMatchTheirGoldenFilesAndASecondRunReplacesThem) {
    auto t = Abre();
    ASSERT_TRUE(t);
    // The old file is given 4096 bytes so that writing over it without cutting it off would leave
    // a tail of x and fail the comparison.
    pasta.Write("verificador/pricetab_sweda.txt", std::string(4096, 'x'));
    // After an export the screen asks whether to save another file, so the answer must be ready
    // before the call.
    dialogs.Answer(DialogResult::Yes);
    // Exporta returns the full path of the file it wrote, and an empty text when it wrote none.
    EXPECT_EQ(t->Exporta(TfrmExpotarTxt::tlSweda), pasta.File("verificador/pricetab_sweda.txt"));
    EXPECT_EQ(dialogs.LastMessage(), "Gostaria de Salvar Outro TXT");
    EXPECT_EQ(t->gbProcesso->title().toStdString(), "Produtos Exportados com Sucesso!");
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(t->Exporta(TfrmExpotarTxt::tlGertec).empty());
    EXPECT_EQ(pasta.Read("verificador/pricetab_sweda.txt"), Fonte("src/catalog/tests/golden/pricetab_sweda.txt"));
    EXPECT_EQ(pasta.Read("verificador/pricetab_gertec.txt"), Fonte("src/catalog/tests/golden/pricetab_gertec.txt"));
    EXPECT_TRUE(std::filesystem::exists(pasta.File("verificador/pricetab_sweda.txt")));
    // Only the two files are left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.File("verificador")),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(Verificador, AFolderThatCannotBeWrittenKeepsTheLastFileAndSaysWhy) {
    auto t = Abre();
    ASSERT_TRUE(t);
    t->edestino->clear();
    // An empty destination is refused with a message before anything is written.
    EXPECT_TRUE(t->Exporta(TfrmExpotarTxt::tlSweda).empty());
    EXPECT_EQ(dialogs.LastMessage(), "Favor informal local onde será salvo o arquivo");
    // A path that is a file, not a folder.
    pasta.Write("arquivo.txt", "x");
    t->edestino->setText(QString::fromStdString(pasta.File("arquivo.txt")));
    EXPECT_TRUE(t->Exporta(TfrmExpotarTxt::tlSweda).empty());
    EXPECT_NE(dialogs.LastMessage().find("o caminho não é uma pasta"), std::string::npos) << dialogs.LastMessage();
    // A write that fails part-way (the disk full): the last good file stays whole.
    t->edestino->setText(QString::fromStdString(pasta.File("verificador")));
    pasta.Write("verificador/pricetab_gertec.txt", "ULTIMO ARQUIVO BOM\r\n");
    // Files written by this process are limited to 40 bytes, so the export fails in the middle of
    // its output. Only the soft limit is lowered, since a process may raise that one back up to
    // the hard limit without special rights.
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    // Passing the limit sends SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error that the export can report.
    auto* sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &limite);
    const std::string escrito = t->Exporta(TfrmExpotarTxt::tlGertec);
    // The limit holds for the whole process, the test's own output files included, so it is lifted
    // before any check can write a message. The signal handler goes back last, when no write can
    // meet the low limit any more.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_TRUE(escrito.empty());
    EXPECT_NE(dialogs.LastMessage().find("o arquivo anterior foi mantido"), std::string::npos) << dialogs.LastMessage();
    EXPECT_NE(dialogs.LastMessage().find("o arquivo ficou grande demais"), std::string::npos) << dialogs.LastMessage();
    EXPECT_EQ(pasta.Read("verificador/pricetab_gertec.txt"), "ULTIMO ARQUIVO BOM\r\n");
    // Only the old file is in the folder: what the failed export had begun to write was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.File("verificador")),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace vantre::test
