// The product register on the real database: a new product's id and code, the taken code, the
// checks in their order, the audit columns, the save as one transaction, delete and inactivation,
// the recipe and combo lines written at once, the fiscal tab, the product list's searches and the
// manual stock movement.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "CadastrosTeste.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uConsProduto.h"
#include "catalog/uDetalheProduto.h"
#include "catalog/uMovimentoEstoque.h"
#include "shell/db/Conexao.h"
#include "shell/forms/CursorRowSource.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

using TEstado = TRegistroCadastro::TEstado;

// Runs the product screens against a seeded test database and checks three things after each
// action: the fields on screen, the dialogs raised and the rows read back by SQL. SetUp gives
// company 1 one active and one inactive product, and company 2 a product of its own, so a query
// that forgets the company shows up as a wrong id or count. Tests open a screen through Cadastro,
// fill it with Preenche and call the button handlers directly. Answers to questions are queued in
// dialogs before the call that asks them. The list and stock fixtures further down add their rows
// on top of this seed.
class Produto : public CadastrosTeste {
protected:
    // The base fixture runs first, because Sql and the screens need what it prepares. The three
    // deletes repeat those of TearDown, so that rows left by an interrupted run do not mix with
    // the seed; ibpt is cleared only from 9000 up, which leaves its other rows alone. In
    // materiais, sit_001 is 4 for an active product and 3 for an inactive one. The two ingredients
    // sit in different sectors on purpose: flour in sector 2, cheese in sector 1.
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
        Sql("update usuarios set b_acesso_produtos = true, b_alteracao_estoque = true where usu_001 = 1;"
            "delete from desc_tamanho_material; delete from cest; delete from ibpt where ibpt_001 >= 9000;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4),"
            " (2, 1, 'QUILOGRAMA', 'KG', 4);"
            "insert into categoria (cat_001, emp_001, cat_002, sit_001) values (1, 1, 'LANCHES', 4), (2, 1, 'BEBIDAS', 4);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'COZINHA');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001, id_setor,"
            " sit_001, utiliza_combo) values"
            " (1, 1, 'X-BURGUER', '1', 20, 8, 1, 1, 1, 4, false),"
            " (2, 1, 'SUCO ANTIGO', '2', 6, 2, 2, 1, 1, 3, false),"
            " (9, 2, 'DA OUTRA', '9', 5, 1, null, null, null, 4, false);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor) values"
            " (1, 1, 'FARINHA', 4, 2, 2), (2, 1, 'QUEIJO', 30, 2, 1);"
            "insert into ibpt (ibpt_001, ncm, descricao) values (9001, '22021000', 'REFRIGERANTES'),"
            " (9002, '19059090', 'BOLOS');"
            "insert into cest (cest_codigo, ncm_codigo, cest_descricao, cest_anexoxxvii) values"
            " ('0300700', '22021000', 'REFRIGERANTE', false), ('1706200', '19059090', 'BOLO', true)");
    }
    // Runs even when an ASSERT ended the test early, so the failing trigger cannot leak into the
    // next test. The trigger is dropped before its function, since PostgreSQL refuses to drop a
    // function that a trigger still uses; "if exists" covers the tests that never created them.
    void TearDown() override {
        Sql("delete from desc_tamanho_material; delete from cest; delete from ibpt where ibpt_001 >= 9000;"
            "drop trigger if exists falha_promocao on promocao; drop function if exists falha_promocao()");
        CadastrosTeste::TearDown();
    }
    // An id of 0 opens the screen on a new product, already inserting; another id opens that
    // product for viewing, and btEditarClick must follow before a change. The result can be null,
    // which is why callers assert it before use.
    std::unique_ptr<TfrmDetalheProduto> Cadastro(int id) { return Abre<TfrmDetalheProduto>("TfrmDetalheProduto", id); }
    // A text that is not in the list gives index -1, which clears the choice. A misspelt label
    // therefore shows up later, as a refused save over a missing field.
    static void Escolhe(QComboBox* c, const char* texto) { c->setCurrentIndex(c->findText(QString::fromUtf8(texto))); }
    // The required fields of a new product.
    static void Preenche(TfrmDetalheProduto& t, const char* descricao) {
        // The code is left out here because a new product already carries a proposed one.
        t.edDescricao->setText(QString::fromUtf8(descricao));
        Escolhe(t.cbCategoria, "LANCHES");
        // The unit list shows the abbreviation and then the name, uni_003 and uni_002 of the seed.
        Escolhe(t.cbUnidade, "UN - UNIDADE");
        Escolhe(t.cbSetor, "GERAL");
    }
    // Counts company 1 only: 2 after the seed, with product 9 of company 2 left out. A refused
    // save must leave it at 2.
    int Produtos() { return Inteiro("select count(*) from materiais where emp_001 = 1"); }
};

TEST_F(Produto, ANewProductTakesTheCompanysNextIdAndCodeAndStoresWhatWasTyped) {
    auto t = Cadastro(0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Estado(), TEstado::Inserindo);
    // Company 1 holds ids 1 and 2, so the next is 3. The 9 of company 2 must not push it to 10.
    EXPECT_EQ(t->edID->text().toStdString(), "3");
    EXPECT_EQ(t->edCodigo->text().toStdString(), "3");
    // The company has no size names yet: the default-size list offers the codes.
    EXPECT_EQ(t->cbTamanhoPadrao->count(), 5);
    EXPECT_EQ(t->cbTamanhoPadrao->itemText(3).toStdString(), "GG");
    Preenche(*t, "cafe expresso");
    t->ckUtilizaServico->click();
    t->edFracao->SetValue(0.5);
    t->edNomeTamanho[0]->setText("PEQUENO");
    // A price of 0 passes.
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    // Joining the columns into one string checks the row in a single comparison. The coalesce
    // calls are needed because a null operand would make the whole SQL concatenation null; the two
    // dashes show that an insert leaves the change columns empty. The name typed in lower case
    // comes back in capitals.
    EXPECT_EQ(Texto("select mat_004 || '|' || mat_003 || '|' || mtp_001 || '|' || fracao || '|' || mat_008 ||"
                    " '|' || coalesce(usu_001_2::text, '-') || '|' || coalesce(dat_001_2::text, '-')"
                    " from materiais where mat_001 = 3 and emp_001 = 1"),
              "3|CAFE EXPRESSO|2|0.5000|0.00|-|-");
    // Company id 1 and the size name run together. The name was typed on the product screen but is
    // stored per company, in a table of its own.
    EXPECT_EQ(Texto("select id_empresa || tamanho_p from desc_tamanho_material"), "1PEQUENO");
    // An edit writes who changed it and when.
    ASSERT_TRUE(t->btEditarClick());
    t->edDescricao->setText("CAFE EXPRESSO DUPLO");
    ASSERT_TRUE(t->btSalvarClick());
    // The date is tested in the where clause, so a missing date returns no row and the comparison
    // fails. The final 1 is the user's id.
    EXPECT_EQ(Texto("select mat_003 || usu_001_2 from materiais where mat_001 = 3 and emp_001 = 1 and dat_001_2 is not null"),
              "CAFE EXPRESSO DUPLO1");
}

TEST_F(Produto, TwoWorkstationsCreatingProductsAtOnceGetTwoIds) {
    auto t = Cadastro(0);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->edID->text().toStdString(), "3");
    // Another workstation saves product 3 meanwhile.
    TConexao outra;
    // A second connection commits on its own, as another workstation would, after this screen has
    // already proposed id 3.
    ConectaTeste(outra);
    // Only the id collides: the other product's code is A3, so code 3 is still free. Getting 4-4
    // below therefore shows that an untouched proposed code moves along with the id.
    outra.Executa("insert into materiais (mat_001, emp_001, mat_003, mat_004) values (3, 1, 'DO OUTRO CAIXA', 'A3')");
    Preenche(*t, "PAO DE QUEIJO");
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    // The proposed code followed the id taken.
    EXPECT_EQ(Texto("select mat_001 || '-' || mat_004 from materiais where mat_003 = 'PAO DE QUEIJO'"), "4-4");
    EXPECT_EQ(t->edID->text().toStdString(), "4");
}

TEST_F(Produto, ATakenCodeIsClearedWhileInsertingAndBlocksWhileEditing) {
    auto t = Cadastro(0);
    ASSERT_TRUE(t);
    for (const char* codigo : {"1", "2"}) {  // active and inactive
        dialogs.Clear();
        t->edCodigo->setText(codigo);
        // Assigning the field runs the check for a taken code at once, without waiting for the
        // save.
        t->DefineCampo("mat_004", codigo);
        EXPECT_EQ(dialogs.LastMessage(), std::string("Este código já foi cadastrado para o produto: \r\n") + codigo +
                                             (codigo[0] == '1' ? " - X-BURGUER" : " - SUCO ANTIGO"));
        EXPECT_TRUE(t->Campo("mat_004").IsEmpty()) << codigo;
    }
    // Ends the pending insert before a second screen is opened on product 1.
    t->CancelaRegistro();
    auto e = Cadastro(1);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->btEditarClick());
    e->edCodigo->setText("2");
    dialogs.Clear();
    // While editing, the refusal keeps what was typed: the field still holds 2 and the record
    // stays in edit, but the row in the database still has code 1.
    EXPECT_FALSE(e->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Este código já foi cadastrado para o produto: \r\n2 - SUCO ANTIGO");
    EXPECT_EQ(e->Estado(), TEstado::Editando);
    EXPECT_EQ(e->Campo("mat_004").AsString(), "2");
    EXPECT_EQ(Texto("select mat_004 from materiais where mat_001 = 1 and emp_001 = 1"), "1");
    // A code with letters and one of 13 digits are codes like any other.
    for (const char* codigo : {"CAFE-01", "7891234567895"}) {
        e->edCodigo->setText(codigo);
        ASSERT_TRUE(e->btSalvarClick()) << dialogs.LastMessage();
        EXPECT_EQ(Texto("select mat_004 from materiais where mat_001 = 1 and emp_001 = 1"), codigo);
        // A successful save leaves edit mode, so the next code in the loop needs the record opened
        // for editing again.
        ASSERT_TRUE(e->btEditarClick());
    }
}

// Each case starts from a complete new product and spoils one thing, so the message identifies the
// check that refused. The lambda does the spoiling, and the text beside it is the exact message
// expected.
TEST_F(Produto, TheChecksRefuseInTheirOrderAndWriteNothing) {
    struct Caso {
        std::function<void(TfrmDetalheProduto&)> desfaz;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[](TfrmDetalheProduto& t) { t.edCodigo->clear(); }, "Favor informar um código de referência."},
        {[](TfrmDetalheProduto& t) { t.edDescricao->setText("   "); }, "Favor informar a Descrição."},
        {[](TfrmDetalheProduto& t) { t.cbCategoria->setCurrentIndex(-1); }, "Favor informar a categoria."},
        {[](TfrmDetalheProduto& t) { t.cbUnidade->setCurrentIndex(-1); }, "Favor informar uma Unidade."},
        {[](TfrmDetalheProduto& t) { t.cbSetor->setCurrentIndex(-1); }, "Favor informar o setor."},
        {[](TfrmDetalheProduto& t) {
             // A product marked this way needs the manufacturer's CNPJ, so the flag is set and the
             // number left null.
             t.DefineCampo("nao_relevante", true);
             t.DefineCampo("cnpj_fabricante", Variant(Null));
         },
         "Informe o CNPJ Fabricante!"},
        {[](TfrmDetalheProduto& t) {
             // Happy hour is switched on for Monday with no type of sale chosen, which is what the
             // check looks for.
             t.DefineCampo("hh_ativar", true);
             t.DefineCampo("hh_dia_seg", true);
         },
         "Informe o tipo de venda no Happy Hour!"},
        {[](TfrmDetalheProduto& t) {
             // The same gap on the promotion tab: a weekday is ticked but none of the ckPromoTipo
             // boxes.
             t.pgControl->setCurrentIndex(6);
             t.ckSegunda->click();
         },
         "Informe o tipo de venda na promoção!"},
    };
    for (const Caso& c : casos) {
        auto t = Cadastro(0);
        ASSERT_TRUE(t);
        Preenche(*t, "BOLO");
        c.desfaz(*t);
        dialogs.Clear();
        EXPECT_FALSE(t->btSalvarClick()) << c.mensagem;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // The screen must still be inserting, so the user can correct the field and save again
        // without retyping the rest.
        EXPECT_EQ(t->Estado(), TEstado::Inserindo) << c.mensagem;
        EXPECT_EQ(Produtos(), 2) << c.mensagem;
        EXPECT_EQ(Inteiro("select count(*) from promocao"), 0) << c.mensagem;
    }
}

TEST_F(Produto, AFailureAfterTheProductRowLeavesNothingOfTheSave) {
    // The trigger makes the insert into promocao fail inside the save. No promotion is filled in
    // below, yet the save is still expected to fail, so a plain new product reaches that table
    // too.
    Sql("create function falha_promocao() returns trigger language plpgsql as"
        " $$ begin raise exception 'falha simulada'; end $$;"
        "create trigger falha_promocao before insert on promocao for each row execute function falha_promocao()");
    auto t = Cadastro(0);
    ASSERT_TRUE(t);
    Preenche(*t, "BOLO");
    // A size name gives the save one more table to write, so the rollback is checked on more than
    // the product row.
    t->edNomeTamanho[1]->setText("MEDIO");
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_FALSE(dialogs.LastMessage().empty());
    EXPECT_EQ(dialogs.LastMessage().find("falha simulada"), std::string::npos);  // no server text
    EXPECT_EQ(Produtos(), 2);
    EXPECT_EQ(Inteiro("select count(*) from desc_tamanho_material"), 0);
    EXPECT_TRUE(t->EmEdicao());
}

TEST_F(Produto, ThePromotionIsSavedWithTheProduct) {
    auto t = Cadastro(1);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->btEditarClick());
    t->pgControl->setCurrentIndex(6);
    t->ckSexta->click();
    t->ckPromoTipo[3]->click();  // balcão
    // The first index is the weekday counted from Monday as 0, so 4 is Friday; the second index 0
    // is the default discount, stored in desconto_sex_padrao.
    t->edDesconto[4][0]->SetValue(15);
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    // Reads as Friday true, counter sale true, discount 15.0000 and Monday false. The last value
    // shows that an unticked day is stored as false and not as null.
    EXPECT_EQ(Texto("select dia_sex::text || tipo_balcao::text || desconto_sex_padrao || dia_seg::text"
                    " from promocao where id_material = 1 and id_empresa = 1"),
              "truetrue15.0000false");
    // The promotion edited again stays one row.
    ASSERT_TRUE(t->btEditarClick());
    t->edDesconto[4][0]->SetValue(20);
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    // The count guards against a second row for the same product: 1 row, with the discount now 20
    // instead of 15.
    EXPECT_EQ(Texto("select count(*) || '-' || max(desconto_sex_padrao) from promocao where id_material = 1"), "1-20.0000");
}

TEST_F(Produto, ComboLinesPricesAndTheFlagCleared) {
    Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001, id_setor,"
        " utiliza_combo, sit_001) values (3, 1, 'REFRI', '3', 7.5, 4, 2, 1, 1, false, 4),"
        " (4, 1, 'PASTEL', '4', 5, 3, 1, 1, 1, false, 4), (5, 1, 'COMBO', 'C5', 0, 0, 1, 1, 1, true, 4),"
        " (6, 1, 'OUTRO COMBO', 'C6', 10, 5, 1, 1, 1, true, 4)");
    auto t = Cadastro(5);
    ASSERT_TRUE(t);
    t->AjustaModoLista(1);
    ASSERT_TRUE(t->btEditarClick());
    // Plays the user's steps in order. The exit handler is called by hand because setting text
    // moves no focus, and it is what looks the product up by its code before the line is inserted.
    auto linha = [&](const char* codigo, double quantidade) {
        t->edCodProduto->setText(codigo);
        t->edCodProdutoExit();
        t->edQuantidadecombo->SetValue(quantidade);
        t->btInserirComboClick();
    };
    // A combo is no part of a combo.
    linha("C6", 1);
    ASSERT_FALSE(dialogs.Messages().empty());
    // The first message is checked and not the last, since the insert that follows a failed lookup
    // may raise one of its own.
    EXPECT_EQ(dialogs.Messages()[0], "PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!");
    EXPECT_EQ(Inteiro("select count(*) from materiais_combo"), 0);
    linha("4", 2);
    linha("3", 1);
    // Lines store totals, not unit prices: 2 of product 4 at cost 3 and price 5 give 6 and 10,
    // while 1 of product 3 gives 4 and 7.5.
    EXPECT_EQ(Texto("select string_agg(id_produto_combo || ':' || quantidade || ':' || preco_custo || ':' || preco_venda,"
                    " ' ' order by id_produto_combo) from materiais_combo where id_material = 5"),
              "3:1.0000:4.0000:7.5000 4:2.0000:6.0000:10.0000");
    // The combo's own prices are the sums of its lines: cost 4 + 6 = 10 and price 7.5 + 10 = 17.5.
    // The margin is taken on the cost: (17.5 - 10) / 10 = 75 percent.
    EXPECT_DOUBLE_EQ(t->Campo("mat_012").AsFloat(), 10.0);
    EXPECT_DOUBLE_EQ(t->Campo("mat_008").AsFloat(), 17.5);
    EXPECT_NEAR(t->Campo("mat_018").AsFloat(), 75.0, 1e-9);
    dialogs.Answer(DialogResult::Yes);
    // Index 0 is deleted twice, because the second line moves up once the first is gone. Each
    // deletion asks for confirmation and uses up one queued answer. With no lines left, both sums
    // fall back to 0.
    t->ExcluiCombo(0);
    dialogs.Answer(DialogResult::Yes);
    t->ExcluiCombo(0);
    EXPECT_DOUBLE_EQ(t->Campo("mat_008").AsFloat(), 0.0);
    EXPECT_DOUBLE_EQ(t->Campo("mat_012").AsFloat(), 0.0);
    // The flag cleared deletes the combo's lines with the save.
    linha("4", 1);
    Sql("insert into materiais_combo (id_material, id_empresa, id_produto_combo, quantidade) values (6, 1, 3, 1)");
    auto c = Cadastro(6);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->btEditarClick());
    // Combo 6 was seeded with the flag on, so one click clears it.
    c->ckUtilizaCombo->click();
    ASSERT_TRUE(c->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Inteiro("select count(*) from materiais_combo where id_material = 6"), 0);
    EXPECT_EQ(Inteiro("select count(*) from materiais_combo where id_material = 5"), 1);
}

TEST_F(Produto, RecipeLinesAreWrittenAtOnceAndSurviveACancel) {
    {
        // The inner block closes this screen before product 1 is opened. A recipe line refers to
        // its product's row, which an unsaved product does not have yet.
        auto n = Cadastro(0);
        ASSERT_TRUE(n);
        n->btInserirItemClick();
        EXPECT_EQ(dialogs.LastMessage(), "Antes de fazer a composição do produto, é necessário salvar o registro!");
    }
    auto t = Cadastro(1);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->btEditarClick());
    auto item = [&](const char* codigo, double quantidade) {
        t->edCodItemBusca->setText(codigo);
        t->edCodItemBuscaExit();
        t->edQuantidade->SetValue(quantidade);
        // Messages are cleared after the lookup and just before the insert, so what the checks
        // below read comes from the insert alone.
        dialogs.Clear();
        t->btInserirItemClick();
    };
    item("1", 0.3);
    item("1", 0.25);  // the same flour: the new quantity replaces the old
    EXPECT_EQ(Texto("select string_agg(id_composicao || ':' || quantidade, ' ') from materiais_composicao"
                    " where id_material = 1"),
              "1:0.2500");
    // Both values lie just outside the accepted range: 0 is refused, and so is 1000000, while
    // 999999 passes below.
    for (double q : {0.0, 1000000.0}) {
        item("2", q);
        EXPECT_EQ(dialogs.LastMessage(), "Quantidade inválida!") << q;
    }
    item("2", 999999);
    EXPECT_TRUE(dialogs.Messages().empty());
    item("99", 1);
    EXPECT_EQ(dialogs.LastMessage(), "Não foi informado nenhum item a adicionar!");
    // The recipe cost follows: 4 x 0.25 + 30 x 999999.
    EXPECT_NEAR(t->Campo("mat_006").AsFloat(), 1 + 30 * 999999.0, 1e-6);
    // Cancel drops the typed description; the recipe stays.
    t->edDescricao->setText("NAO GRAVAR");
    t->btCancelarClick();
    EXPECT_EQ(Texto("select mat_003 from materiais where mat_001 = 1 and emp_001 = 1"), "X-BURGUER");
    // Flour and cheese are both still there: each line was stored when it was inserted, outside
    // what the cancel undoes.
    EXPECT_EQ(Inteiro("select count(*) from materiais_composicao where id_material = 1"), 2);
}

TEST_F(Produto, ARefusedDeleteInactivates) {
    // Product 1 becomes part of product 2's combo, and this reference is what makes its deletion
    // fail.
    Sql("insert into materiais_combo (id_material, id_empresa, id_produto_combo, quantidade) values (2, 1, 1, 1)");
    auto t = Cadastro(1);
    ASSERT_TRUE(t);
    dialogs.Answer(DialogResult::Yes);  // delete
    dialogs.Answer(DialogResult::Yes);  // inactivate instead
    t->btExcluirClick();
    EXPECT_EQ(Inteiro("select sit_001 from materiais where mat_001 = 1 and emp_001 = 1"), 3);
    // After the inactivation the screen holds no record, just as if the product had been deleted.
    EXPECT_FALSE(t->TemRegistro());
    auto s = Cadastro(2);
    ASSERT_TRUE(s);
    // With the combo line gone nothing holds product 2, so a single answer is enough and the row
    // really disappears.
    Sql("delete from materiais_combo");
    dialogs.Answer(DialogResult::Yes);
    s->btExcluirClick();
    EXPECT_EQ(Inteiro("select count(*) from materiais where mat_001 = 2 and emp_001 = 1"), 0);
}

TEST_F(Produto, TheFiscalTab) {
    auto t = Cadastro(1);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->btEditarClick());
    // Assigning the field runs the NCM lookup at once; an unknown number raises the message and
    // empties the field again.
    t->DefineCampo("ncm", "99999999");
    EXPECT_EQ(dialogs.LastMessage(), "NCM não encontrado!");
    EXPECT_TRUE(t->Campo("ncm").IsEmpty());
    // A quote in the NCM is a value, not SQL.
    t->DefineCampo("ncm", "2202' or '1'='1");
    EXPECT_TRUE(t->Campo("ncm").IsEmpty());
    // The CEST is filled in from the cest row with the same ncm_codigo. That row's cest_anexoxxvii
    // also decides whether ckNaoRelevante appears: false for 22021000, true for 19059090.
    t->DefineCampo("ncm", "22021000");
    EXPECT_EQ(t->Campo("cest").AsString(), "0300700");
    // isHidden reads the widget's own flag. isVisible would be false here in either case, because
    // the window is never shown.
    EXPECT_FALSE(!t->ckNaoRelevante->isHidden());
    t->DefineCampo("ncm", "19059090");
    EXPECT_EQ(t->Campo("cest").AsString(), "1706200");
    EXPECT_TRUE(!t->ckNaoRelevante->isHidden());
    // The presets set the codes and keep the rates.
    t->DefineCampo("icms", 18.0);
    t->DefineCampo("pis", 1.65);
    t->btDefinirSTClick();
    EXPECT_EQ(t->Campo("cfop_consumidor").AsString(), "5405");
    EXPECT_EQ(t->Campo("cst_consumidor").AsInteger(), 60);
    EXPECT_EQ(t->Campo("cso_codigo").AsInteger(), 500);
    EXPECT_DOUBLE_EQ(t->Campo("icms").AsFloat(), 18.0);
    EXPECT_DOUBLE_EQ(t->Campo("pis").AsFloat(), 1.65);
    // Scale not relevant needs the manufacturer.
    t->ckNaoRelevante->click();
    EXPECT_TRUE(!t->edCnpjFabricante->isHidden());
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Informe o CNPJ Fabricante!");
    // The refused save also brings forward the tab that holds the missing field.
    EXPECT_EQ(t->pgControl->currentIndex(), 1);
    t->edCnpjFabricante->setText("12345678000195");
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    // The expected text is NCM 19059090, CEST 1706200, CFOP 5405, CST 60, the flag and the CNPJ,
    // with no separators; C++ joins the two adjacent literals into one.
    EXPECT_EQ(Texto("select ncm || cest || cfop_consumidor || cst_consumidor || nao_relevante::text || cnpj_fabricante"
                    " from materiais where mat_001 = 1 and emp_001 = 1"),
              "19059090170620054056" "0true12345678000195");
    // The national lists are there.
    EXPECT_GE(t->cbCST->count(), 10);
    EXPECT_GE(t->cbCSOSN->count(), 10);
    EXPECT_GE(t->cbOrigem->count(), 9);
}

// ---- the list ----

class ListaProdutos : public Produto {
protected:
    // Company 1 now has five plain products, ids 1 to 5, and one combo, id 6. Product 2 is
    // inactive, and D'AVILA carries a quote to exercise the search text.
    void SetUp() override {
        Produto::SetUp();
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor,"
            " utiliza_combo, sit_001) values (3, 1, 'CAFE EXPRESSO', '30', 5, 2, 1, 1, false, 4),"
            " (4, 1, 'BOLO DE CAFE', '40', 9, 1, 1, 1, false, 4), (5, 1, 'D''AVILA QUEIJO', 'D1', 9, 1, 1, 1, false, 4),"
            " (6, 1, 'COMBO CAFE', 'C6', 12, 1, 1, 1, true, 4)");
    }
    // Sets the filter, searches, and reads further pages until the cursor ends, since rows not yet
    // fetched would be missing from the result. Names are returned in the list's own order, so the
    // comparisons check the sorting too. A campo of 0 searches the name, 1 the code and 2 the
    // category.
    std::vector<std::string> Busca(TfrmConsProduto& l, const char* texto, bool parcial, int campo = 0) {
        l.edBusca->setText(QString::fromUtf8(texto));
        l.chkTermoParcialBusca->setChecked(parcial);
        l.cbCampoFiltro->setCurrentIndex(campo);
        l.btPesquisarClick();
        std::vector<std::string> s;
        CursorRowSource& linhas = l.Linhas();
        while (!linhas.AtEnd()) linhas.Fetch(100);
        const int f = linhas.Linhas().FieldIndex("mat_003");
        for (int i = 0; i < linhas.Linhas().RecordCount(); ++i) s.push_back(linhas.Value(i, f).AsString());
        return s;
    }
};

using V = std::vector<std::string>;

TEST_F(ListaProdutos, SearchesByStartOrAnyPartWhateverTheCase) {
    TfrmConsProduto l;
    l.FormShow();
    EXPECT_EQ(l.Linhas().Linhas().RecordCount(), 5);  // the first page is read at once: no combo
    EXPECT_EQ(Busca(l, "cafe", false), V({"CAFE EXPRESSO"}));
    // COMBO CAFE also contains the word but is left out, because this list shows no combos.
    EXPECT_EQ(Busca(l, "cafe", true), V({"BOLO DE CAFE", "CAFE EXPRESSO"}));
    EXPECT_EQ(Busca(l, "d'av", false), V({"D'AVILA QUEIJO"}));
    // The typed text is matched as a plain value; read as SQL, it would have returned every
    // product.
    EXPECT_EQ(Busca(l, "x' or '1'='1", true), V{});
    // Matches the start of code 40. No other listed code begins with 4.
    EXPECT_EQ(Busca(l, "4", false, 1), V({"BOLO DE CAFE"}));
    // The category BEBIDAS holds one active and one inactive product, and both are listed.
    EXPECT_EQ(Busca(l, "beb", false, 2), V({"CAFE EXPRESSO", "SUCO ANTIGO"}));
    EXPECT_EQ(Busca(l, "", false), V({"BOLO DE CAFE", "CAFE EXPRESSO", "D'AVILA QUEIJO", "SUCO ANTIGO", "X-BURGUER"}));
    // The tools are registered with the catalog's screens.
    EXPECT_TRUE(l.btDuplicar->isVisibleTo(&l));
    EXPECT_TRUE(l.btEtiqueta->isVisibleTo(&l));
}

TEST_F(ListaProdutos, CombosAndTheNewProductSelected) {
    TfrmConsProduto c;
    // Set before FormShow, which does the first read; with 1 the list shows combos only.
    c.tela = 1;
    c.FormShow();
    EXPECT_EQ(Busca(c, "", false), V({"COMBO CAFE"}));
    TfrmConsProduto l;
    l.FormShow();
    // The handler must be registered before btNovoClick, because the product screen opens and
    // closes within that call. It returns 1 when the save succeeded and 2 otherwise.
    dialogs.OnModal("TfrmDetalheProduto", [this](ModalScreen& s) {
        auto& t = TelaDe<TfrmDetalheProduto>(s);
        Preenche(t, "ABACAXI");
        return t.btSalvarClick() ? 1 : 2;
    });
    l.btNovoClick();
    // Ids up to 6 are taken, so the new product is 7, and the list must have moved its selection
    // to it.
    EXPECT_EQ(l.ProdutoAtual(), 7);
    EXPECT_EQ(Texto("select mat_003 || utiliza_combo::text from materiais where mat_001 = 7"), "ABACAXIfalse");
}

// ---- the stock movement ----

class MovimentoEstoque : public Produto {
protected:
    // One unit of product 1 uses 0.25 of flour and 0.1 of cheese. No stock rows are inserted, so
    // the balances in the tests start from nothing.
    void SetUp() override {
        Produto::SetUp();
        Sql("insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values (1, 1, 1, 0.25),"
            " (1, 2, 1, 0.1);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor,"
            " utiliza_combo, sit_001) values (6, 1, 'COMBO CAFE', 'C6', 12, 1, 1, 1, true, 4)");
    }
    // Reads the balance of one product or ingredient in one sector. Table and column names cannot
    // be bound as SQL parameters, so they are joined into the text; callers pass literals.
    double Estoque(const char* tabela, const char* coluna, int id, int setor) {
        return Valor(std::string("select quantidade from ") + tabela + " where " + coluna + " = " + std::to_string(id) +
                     " and id_setor = " + std::to_string(setor) + " and id_empresa = 1");
    }
};

TEST_F(MovimentoEstoque, PricesFollowTheMarginAndAnExitMovesTheIngredientsInTheirSectors) {
    auto t = Abre<TfrmMovimentoEstoque>("TfrmMovimentoEstoque", 0);
    ASSERT_TRUE(t);
    // A combo's code is refused here, although the product exists.
    t->edCodProduto->setText("C6");
    t->edCodProdutoExit();
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    t->edCodProduto->setText("1");
    t->edCodProdutoExit();
    EXPECT_EQ(t->lbProduto->text().toStdString(), "X-BURGUER");
    EXPECT_EQ(t->lbSetor->text().toStdString(), "GERAL");
    t->edValorCusto->SetValue(20);
    t->edMargem->SetValue(10);
    // Cost 20 with a 10 percent margin gives a price of 22. The reverse follows below: a price of
    // 25 gives (25 - 20) / 20 = 25 percent.
    t->edMargemChange();
    EXPECT_DOUBLE_EQ(t->edValorVenda->Value(), 22);
    t->edValorVenda->SetValue(25);
    t->edValorVendaChange();
    EXPECT_DOUBLE_EQ(t->edMargem->Value(), 25);
    t->edQuantidade->SetValue(0);
    dialogs.Clear();
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Quantidade inválida!");
    t->edQuantidade->SetValue(4);
    t->rbSaida->setChecked(true);
    t->ckAtualizaItensComposicao->setChecked(true);
    ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(dialogs.LastMessage(), "Movimento de estoque inserido com sucesso!");
    // An exit is booked as a negative quantity, and the balance may fall below zero: 0 - 4 = -4.
    EXPECT_DOUBLE_EQ(Estoque("setor_estoque_material", "id_material", 1, 1), -4);
    // Ingredients leave from their own sector and not the product's: 4 x 0.25 = 1 of flour from
    // sector 2, and 4 x 0.1 = 0.4 of cheese from sector 1.
    EXPECT_DOUBLE_EQ(Estoque("setor_estoque_composicao", "id_composicao", 1, 2), -1);   // flour in the kitchen
    EXPECT_DOUBLE_EQ(Estoque("setor_estoque_composicao", "id_composicao", 2, 1), -0.4);  // cheese in the general one
    // Confirming the movement also writes the typed cost and price to the product, replacing the
    // seeded 8 and 20.
    EXPECT_DOUBLE_EQ(Valor("select mat_012 from materiais where mat_001 = 1 and emp_001 = 1"), 20);
    EXPECT_DOUBLE_EQ(Valor("select mat_008 from materiais where mat_001 = 1 and emp_001 = 1"), 25);
    EXPECT_EQ(t->id_produto, 0);  // ready for the next movement
    EXPECT_FALSE(t->btnentradanota->isVisibleTo(t.get()));
}

TEST_F(MovimentoEstoque, OneItemFromItsRegisterAndAnUnknownItem) {
    // An id that does not exist yields no screen at all, only the message.
    EXPECT_FALSE(Abre<TfrmMovimentoEstoque>("TfrmMovimentoEstoque", 999));
    EXPECT_EQ(dialogs.LastMessage(), "Item não encontrado!");
    auto t = Cadastro(1);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->btMovimentoEstoque->isEnabled());
    dialogs.OnModal("TfrmMovimentoEstoque", [](ModalScreen& s) {
        auto& m = TelaDe<TfrmMovimentoEstoque>(s);
        // Opened from the register, the movement is tied to that product, so its code cannot be
        // changed.
        EXPECT_FALSE(m.edCodProduto->isEnabled());
        // Neither direction is chosen here, and the balance of +10 below shows that a movement is
        // an entry by default.
        m.edQuantidade->SetValue(10);
        return m.btConfirmaClick() ? 1 : 2;
    });
    t->btMovimentoEstoqueClick();
    EXPECT_DOUBLE_EQ(Estoque("setor_estoque_material", "id_material", 1, 1), 10);
    // The register reads the balance again once the movement closes, without being reopened.
    EXPECT_DOUBLE_EQ(t->Campo("estoque").AsFloat(), 10);
}

// ---- offscreen pictures of the screens ----

TEST_F(ListaProdutos, ScreensFitTheSmallScreen) {
    // With the variable unset, qgetenv returns an empty value and the path would start at the root
    // of the disk.
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/catalog";
    ASSERT_TRUE(QDir().mkpath(pasta));
    auto t = Cadastro(1);
    ASSERT_TRUE(t);
    t->show();
    for (int i = 0; i < t->pgControl->count(); ++i) {
        // Hidden tabs are skipped, but the file keeps the tab's real index, so the numbers in the
        // picture names can have gaps.
        if (!t->pgControl->isTabVisible(i)) continue;
        t->pgControl->setCurrentIndex(i);
        // The size is measured again on each tab, since the page in front can affect how large the
        // window is.
        EXPECT_LE(t->width(), 1366);
        EXPECT_LE(t->height(), 768);
        EXPECT_TRUE(t->grab().toImage().save(pasta + QString("/produto_aba%1.png").arg(i), "PNG"));
    }
    TfrmConsProduto l;
    l.show();
    EXPECT_LE(l.width(), 1366);
    EXPECT_TRUE(l.grab().toImage().save(pasta + "/produtos.png", "PNG"));
    auto m = Abre<TfrmMovimentoEstoque>("TfrmMovimentoEstoque", 0);
    ASSERT_TRUE(m);
    m->show();
    EXPECT_TRUE(m->grab().toImage().save(pasta + "/movimento_estoque.png", "PNG"));
}

}  // namespace
}  // namespace vantre::test
