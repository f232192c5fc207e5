// The small registers the products and stock rest on: the reserved sector, ingredients with their
// yield, default sector and the cost that follows into the products, category pictures, options
// with and without kinds, units and tares with their own messages.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>

#include <filesystem>

#include "CadastrosTeste.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uDetalheCategoria.h"
#include "catalog/uDetalheComposicao.h"
#include "catalog/uDetalheOpcional.h"
#include "catalog/uDetalheSetor.h"
#include "catalog/uDetalheUnidade.h"
#include "shell/forms/AbrePasta.h"
#include "shell/forms/RadioGroup.h"
#include "shell/tools/uDetalheTara.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

// Drives the record screens through their fields and button handlers, then checks the outcome in
// the stored row, in the last dialog and in the fields on the screen. A test opens a screen by
// class name and code, where 0 starts a new record. An answer to a question has to be queued in
// dialogs before the click that asks it. SetUp seeds units and sectors of two companies, which the
// later lists, proposed codes and company checks depend on.
class CadastrosEstoque : public CadastrosTeste {
protected:
    // The seed gives the lists something to leave out: unit CAIXA has situation 3 and OUTRA
    // belongs to company 2. Sector code 1 exists in both companies, so a statement that filters by
    // code alone changes a second row and shows up.
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
        Sql("insert into unidades (uni_001, emp_001, uni_002, uni_003, sit_001) values (1, 1, 'QUILOGRAMA', 'KG', 4),"
            " (2, 1, 'UNIDADE', 'UN', 4), (3, 1, 'CAIXA', 'CX', 3), (4, 2, 'OUTRA', 'OU', 4);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'COZINHA'),"
            " (1, 2, 'OUTRA')");
    }
    // The category test installs an opener that captures a local string by reference. Replacing it
    // here keeps that reference from outliving the test, even when an ASSERT has left the test
    // early.
    void TearDown() override {
        DefineAbrePasta(nullptr);
        CadastrosTeste::TearDown();
    }
    static std::vector<std::string> Itens(QComboBox* c) {
        std::vector<std::string> s;
        for (int i = 0; i < c->count(); ++i) s.push_back(c->itemText(i).toStdString());
        return s;
    }
};

TEST_F(CadastrosEstoque, SectorOneCanBeRenamedButNotDeleted) {
    auto t = Abre<TfrmDetalheSetor>("TfrmDetalheSetor", 1);
    ASSERT_TRUE(t);
    // With a Yes waiting, a confirmation would be accepted if it were asked, so the refusal has to
    // come from the rule on the reserved sector.
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(t->btExcluirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Este registro é reservado pelo sistema e não pode ser excluído!");
    EXPECT_EQ(dialogs.Shown().size(), 1u);  // no confirmation was asked
    ASSERT_TRUE(t->btEditarClick());
    t->edDescricao->setText("ESTOQUE CENTRAL");
    ASSERT_TRUE(t->btSalvarClick());
    EXPECT_EQ(Texto("select descricao from setor_estoque where id_setor = 1 and id_empresa = 1"), "ESTOQUE CENTRAL");
    EXPECT_EQ(Texto("select descricao from setor_estoque where id_setor = 1 and id_empresa = 2"), "OUTRA");
}

TEST_F(CadastrosEstoque, ANewIngredientAndTheStockOfItsDefaultSector) {
    auto t = Abre<TfrmDetalheComposicao>("TfrmDetalheComposicao", 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(Itens(t->cbUnidade), (std::vector<std::string>{"KG - QUILOGRAMA", "UN - UNIDADE"}));  // active, of the company
    EXPECT_EQ(Itens(t->cbSetor), (std::vector<std::string>{"GERAL", "COZINHA"}));
    EXPECT_EQ(t->edRendimento->text().toStdString(), "100,00");
    EXPECT_TRUE(t->ckAtivo->isChecked());
    EXPECT_EQ(t->cbUnidade->currentIndex(), -1);
    EXPECT_EQ(t->cbSetor->currentIndex(), -1);
    EXPECT_FALSE(t->btMovEstoque->isEnabled());
    t->edDescricao->setText("MUÇARELA");
    // A save stops at the first missing field and names that one. The unit is checked before the
    // sector, so the fields are filled one at a time to reach both messages.
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Unidade de Medida não foi preenchido!");
    t->cbUnidade->setCurrentIndex(0);
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Setor de estoque não foi preenchido!");
    // Index 1 is COZINHA, sector code 2, and index 0 of the units is KG, code 1. The stored row
    // below therefore reads "1 2" for unit and sector.
    t->cbSetor->setCurrentIndex(1);
    t->edValorCusto->setText("32,50");
    t->edCodigoRef->setText("MUC-01");
    ASSERT_TRUE(t->btSalvarClick());
    EXPECT_EQ(Texto("select id_composicao || ' ' || descricao || ' ' || valor_custo || ' ' || rendimento || ' ' ||"
                    " id_unidade || ' ' || id_setor || ' ' || codigo_ref || ' ' || id_situacao from composicao"),
              "1 MUÇARELA 32.5000 100.00 1 2 MUC-01 4");

    // The stock shown is that of its default sector only.
    Sql("insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) values"
        " (1, 2, 1, 4.5), (1, 1, 1, 100)");
    // The stock rows were inserted behind the screen's back, so the record is loaded again. Sector
    // 2, its default, holds 4.5 and sector 1 holds 100.
    t->AbreRegistro(1);
    EXPECT_EQ(t->lblEstoqueSetor->text().toStdString(), "4,500");
    ASSERT_TRUE(t->btEditarClick());
    // The label follows the sector chosen in the list before anything is saved. Cancelling goes
    // back to sector 2, and with it to 4,500.
    t->cbSetor->setCurrentIndex(0);
    EXPECT_EQ(t->lblEstoqueSetor->text().toStdString(), "100,000");
    t->btCancelarClick();
    EXPECT_EQ(t->lblEstoqueSetor->text().toStdString(), "4,500");
    EXPECT_TRUE(t->btMovEstoque->isEnabled());
}

TEST_F(CadastrosEstoque, WithTheCompanySettingANewCostReachesTheProductsUsingIt) {
    // Product 1 uses 0.5 of the ingredient. Product 2 has no recipe row and must keep its zeros in
    // both passes.
    Sql("insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor) values"
        " (1, 1, 'CARNE', 20, 1, 1);"
        "insert into materiais (mat_001, emp_001, mat_003, mat_008, mat_012) values (1, 1, 'X-BURGUER', 30, 2),"
        " (2, 1, 'SEM RECEITA', 10, 5);"
        "insert into materiais_composicao (id_material, id_composicao, id_empresa, quantidade) values (1, 1, 1, 0.5)");
    // The pass without the setting comes first, while the product's columns are still zero. The
    // second pass starts from the 22,00 stored by the first, so 24,00 is again a changed cost.
    for (const bool atualiza : {false, true}) {
        SCOPED_TRACE(atualiza);
        ExecutaSQLParametros("update empresas set b_atualiza_custo_material_composicao = :a where emp_001 = 1",
                             VariantArray{atualiza});
        auto t = Abre<TfrmDetalheComposicao>("TfrmDetalheComposicao", 1);
        ASSERT_TRUE(t && t->btEditarClick());
        t->edValorCusto->setText(atualiza ? "24,00" : "22,00");
        ASSERT_TRUE(t->btSalvarClick());
        // With the setting on, mat_006 becomes 24 x 0.5 = 12. Adding the 2 of mat_012 gives 14,
        // and mat_018 is the margin of the price 30 over it: (30 - 14) / 14 = 114.2857 percent.
        EXPECT_EQ(Texto("select mat_006 || ' ' || round(mat_018, 4) from materiais where mat_001 = 1"),
                  atualiza ? "12.0000 114.2857" : "0.0000 0.0000");
        EXPECT_EQ(Texto("select mat_006 || ' ' || mat_018 from materiais where mat_001 = 2"), "0.0000 0.0000");
    }
}

TEST_F(CadastrosEstoque, CategoryPicturesFromTheProgramsFolder) {
    const std::string pastaImagens = ProgramFolder::File("Imagens/categoria");
    std::filesystem::create_directories(pastaImagens);
    QImage imagem(64, 64, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(QString::fromStdString(pastaImagens + "/pizza.png")));
    imagem.fill(Qt::blue);
    // The upper-case extension must be listed too, while the .jpg saved next is left out. That
    // makes two pictures out of three files.
    ASSERT_TRUE(imagem.save(QString::fromStdString(pastaImagens + "/bebida.PNG")));
    ASSERT_TRUE(imagem.save(QString::fromStdString(pastaImagens + "/leia-me.jpg")));

    auto t = Abre<TfrmDetalheCategoria>("TfrmDetalheCategoria", 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cdsCat.RecordCount(), 2);
    EXPECT_EQ(t->grdImagens->count(), 2);
    EXPECT_NE(t->mmInformacao->toPlainText().toStdString().find("Formato obrigatório: PNG"), std::string::npos);
    t->edDescricao->setText("PIZZAS");
    // The pictures are listed by name, bebida before pizza, so index 1 is pizza.png.
    t->SelecionaImagem(1);
    EXPECT_FALSE(t->imgPreview->pixmap().isNull());
    // A click toggles the box, so the true stored below also shows that a new category starts with
    // it unticked.
    t->ckExibirIcone->click();
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select cat_002 || ' ' || b_exibir_icone || ' ' || arquivo_img || ' ' || codigo_departamento_balanca ||"
                    " ' ' || cat_003 from categoria where emp_001 = 1"),
              "PIZZAS true " + pastaImagens + "/pizza.png 0 1");
    t->SelecionaImagem(0);  // not while browsing
    // Index 0 is bebida.PNG, so a selection that got through would have changed this path.
    EXPECT_EQ(t->Campo("arquivo_img").AsString(), pastaImagens + "/pizza.png");

    // A removed picture: the category opens without preview and keeps its path.
    std::filesystem::remove(pastaImagens + "/pizza.png");
    auto depois = Abre<TfrmDetalheCategoria>("TfrmDetalheCategoria", 1);
    EXPECT_TRUE(depois->imgPreview->pixmap().isNull());
    EXPECT_EQ(depois->Campo("arquivo_img").AsString(), pastaImagens + "/pizza.png");

    std::string aberta;
    DefineAbrePasta([&](const std::string& p) {
        aberta = p;
        return true;
    });
    depois->btAbrirPasta->click();
    EXPECT_EQ(aberta, pastaImagens + "/");
}

TEST_F(CadastrosEstoque, OptionsWithAndWithoutKinds) {
    auto sem = Abre<TfrmDetalheOpcional>("TfrmDetalheOpcional", 0);
    // isVisibleTo tells whether the group would show once its window does, so the screen need not
    // be shown for the check.
    EXPECT_FALSE(sem->rgTipo->isVisibleTo(sem.get()));
    EXPECT_EQ(sem->height(), 150 + 49);
    EXPECT_FALSE(sem->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Preencha o campo descrição!");
    sem->edDescricao->setText("BORDA RECHEADA");
    sem->edValor->setText("1000");
    EXPECT_FALSE(sem->btSalvarClick());
    // The value 1000 was refused, with the description already filled in, and 8,50 passes. Nothing
    // was written by the refused saves: the row read below is the sole one.
    sem->edValor->setText("8,50");
    ASSERT_TRUE(sem->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select descricao || ' ' || valor || ' ' || tipo || ' ' || id_situacao from opcional"),
              "BORDA RECHEADA 8.50 0 4");

    // The setting has to be written before the second screen is opened. With it the kinds appear
    // and the screen is 65 higher, 215 against 150 before the common 49.
    GravaLogicoXML("ckTrabalharTipoOpcionais", true, ArquivoConfiguracao());
    auto com = Abre<TfrmDetalheOpcional>("TfrmDetalheOpcional", 0);
    EXPECT_TRUE(com->rgTipo->isVisibleTo(com.get()));
    EXPECT_EQ(com->height(), 215 + 49);
    com->edDescricao->setText("CATUPIRY");
    // The button's index is what gets stored as tipo. The first option, saved without the group,
    // got 0.
    com->rgTipo->Botao(2)->click();  // "Recheio"
    ASSERT_TRUE(com->btSalvarClick());
    EXPECT_EQ(Inteiro("select tipo from opcional where id_opcional = 2"), 2);
}

TEST_F(CadastrosEstoque, UnitsNeedNameAndAbbreviation) {
    auto t = Abre<TfrmDetalheUnidade>("TfrmDetalheUnidade", 0);
    // Company 1 has codes 1 to 3, the inactive CAIXA included, so 4 is proposed. Counting company
    // 2's code 4 as well would have given 5.
    EXPECT_EQ(t->edCodigo->text().toStdString(), "4");
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Unidade não foi preenchido!");
    t->edUnidade->setText("LITRO");
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Sigla não foi preenchido!");
    t->edSigla->setText("LT");
    ASSERT_TRUE(t->btSalvarClick());
    // The test fills in neither sit_001 nor usu_001_1; the save supplies both.
    EXPECT_EQ(Texto("select uni_002 || ' ' || uni_003 || ' ' || sit_001 || ' ' || usu_001_1 from unidades where"
                    " uni_001 = 4 and emp_001 = 1"),
              "LITRO LT 4 1");
}

TEST_F(CadastrosEstoque, TaresKeepTheirOwnMessagesAndThreeDecimals) {
    RegistraTelaId<TfrmDetalheTara>("TfrmDetalheTara");
    auto t = Abre<TfrmDetalheTara>("TfrmDetalheTara", 0);
    t->edDescricao->setText("POTE");
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Tara (Peso) não informada!");
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Information);
    t->edPeso->clear();
    // Typed key by key, the text passes the field's input rules. The minus is dropped and the
    // fourth decimal cut off, not rounded: 0,0255 becomes 0,025 and not 0,026.
    TypeText(t->edPeso, "-0,0255");
    EXPECT_EQ(t->edPeso->text().toStdString(), "0,025");  // no minus, three decimals
    ASSERT_TRUE(t->btSalvarClick());
    EXPECT_EQ(t->edPeso->text().toStdString(), "0,025");
    // Deleting a tare closes the screen.
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(t->btExcluirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Confirma a exclusão do registro? Esta ação não pode ser desfeita!");
    EXPECT_EQ(t->result(), 1);
}

}  // namespace
}  // namespace vantre::test
