// The base screens: the settings file of TfrmPadrao, the one-query list and its search, the
// simple register's button states, delete and inactivation, the cities list.

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <functional>

#include "TelasTeste.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uModeloCadastroSimples.h"
#include "shell/forms/uPadrao.h"
#include "shell/tools/uConsCidade.h"
#include "ui/DataGrid.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Gives the screen tests two small tables of their own, two states and four cities, with company 1
// as the current one. It has no teardown of its own: the test tables stay until the next SetUp
// drops them.
class TelasBase : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        // teste_uso is dropped first because its foreign key points at teste_cadastro, and the
        // other order would be refused. That same key, which has no cascade, later makes the
        // delete of a used item fail.
        Sql("drop table if exists teste_uso; drop table if exists teste_cadastro;"
            "create table teste_cadastro (id_item integer primary key, id_empresa integer not null, "
            "descricao varchar(50) not null, valor numeric(15,2), id_situacao integer not null default 4);"
            "create table teste_uso (id integer primary key, id_item integer references teste_cadastro)");
        Sql("insert into estados (est_001, est_002, est_003) values (26, 'São Paulo', 'SP'), (19, 'Rio de Janeiro', 'RJ')");
        Sql("insert into cidades values (1, 'São Paulo', '3550308', 26), (2, 'Campinas', '3509502', 26), "
            "(3, 'Cabo Frio', '3300704', 19), (4, 'Xabyra', '9999999', 19)");
        ProjetoAtual().iEmp = 1;
        // The list opens its register by class name through this factory. The first argument is
        // the id of the row; without one the screen gets 0 and starts a new record.
        RegistraTela("TfrmDetalheCidade", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
            return std::make_unique<TfrmDetalheCidade>(owner, a.empty() ? 0 : a[0].AsInteger());
        });
    }
};

// A register screen of the test table.
class TfrmCadTeste : public TfrmModeloCadastroSimples {
public:
    // Abre comes last because the table, the select and the bindings must be ready when it runs.
    // Calling it here and not in the base constructor also lets virtual calls reach the
    // NovoRegistro of this class. The edits have pnPrincipal as parent, so Qt deletes them.
    explicit TfrmCadTeste(int id) : TfrmModeloCadastroSimples(nullptr, "id_item", "id_situacao", id, true, true, true) {
        edCodigo = new QLineEdit(pnPrincipal);
        edDescricao = new QLineEdit(pnPrincipal);
        edValor = new QLineEdit(pnPrincipal);
        Tabela = "teste_cadastro";
        SqlSelect = "select id_item, id_empresa, descricao, valor, id_situacao from teste_cadastro "
                    "where id_item = :id_item and id_empresa = :id_empresa";
        Vincula(edCodigo, "id_item", "Código", true);
        Vincula(edDescricao, "descricao", "Descrição", true);
        Vincula(edValor, "valor", "Valor");
        Abre();
    }
    QLineEdit *edCodigo, *edDescricao, *edValor;

protected:
    // id_empresa is not null and has no edit on the screen, so an insert would fail without the
    // value set here.
    void NovoRegistro() override { qrCadastro.SetValue("id_empresa", ProjetoAtual().iEmp); }
};

// Enabled buttons, in the order New, Edit, Delete, Save, Cancel.
std::string Botoes(const TfrmModeloCadastroSimples& t) {
    // The result is read by position: 00011 means that Save and Cancel alone are enabled.
    std::string s;
    for (QPushButton* b : {t.btNovo, t.btEditar, t.btExcluir, t.btSalvar, t.btCancelar}) s += b->isEnabled() ? "1" : "0";
    return s;
}

}  // namespace

TEST_F(TelasBase, TheScreenSettingsFileDeletesZerosAndKeepsFalse) {
    TfrmPadrao t;
    t.SetSufix("TESTE");
    EXPECT_EQ(t.ArquivoCFG(), pasta.File("CONF/TESTE.XML"));
    EXPECT_EQ(t.LerInteger("N", 7), 7);  // no file yet
    t.GravaInteger("N", 5);
    EXPECT_EQ(t.LerInteger("N", 7), 5);
    // Writing zero removes the key, so the reader falls back to its default of 7; the empty string
    // below behaves the same way. A false is stored, or a setting whose default is true could not
    // be switched off.
    t.GravaInteger("N", 0);
    EXPECT_EQ(t.LerInteger("N", 7), 7);
    t.GravaBoolean("B", false);
    EXPECT_FALSE(t.LerBoolean("B", true));
    EXPECT_TRUE(t.LerBoolean("b", true));  // keys are exact
    t.GravaString("S", " texto ");
    EXPECT_EQ(t.LerString("S", "x"), " texto ");
    t.GravaString("S", "");
    EXPECT_EQ(t.LerString("S", "x"), "x");
    t.GravaFloat("F", 2.5);
    EXPECT_DOUBLE_EQ(t.LerFloat("F", 0), 2.5);
    pasta.Write("CONF/TESTE.XML", "isto não é um arquivo de dados");
    EXPECT_THROW(t.GravaInteger("N", 1), Exception);
    t.GravaString("S", "novo");  // rewrites an unreadable file with only the new key
    EXPECT_EQ(t.LerString("S", ""), "novo");
}

// Shown, the screen turns its own borderless edits into read-only values out of the tab order;
// a framed edit and the editors inside its spin boxes, date edits and editable lists keep taking
// what the operator types.
TEST_F(TelasBase, OnlyTheScreensOwnBorderlessEditsBecomeValuesTheBoxesEditorsTakeTyping) {
    TfrmPadrao t;
    auto* valor = new QLineEdit("R$ 10,00", &t);
    // The missing frame is what marks a read-only value. Qt also builds the editors inside spin
    // boxes, date edits and combo boxes without a frame, so a search by frame alone would lock
    // those too.
    valor->setFrame(false);
    auto* campo = new QLineEdit(&t);
    auto* inteiro = new QSpinBox(&t);
    inteiro->setRange(0, 999);
    auto* real = new QDoubleSpinBox(&t);
    // With this locale the comma is the decimal mark, so the keys 2,5 give 2.5. QString::number
    // writes a point whatever the locale, hence the expected text below.
    real->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));  // as the program runs
    auto* data = new QDateEdit(QDate(2026, 3, 15), &t);
    data->setDisplayFormat("dd/MM/yyyy");
    auto* lista = new QComboBox(&t);
    lista->setEditable(true);
    lista->addItems({"COM1", "COM2"});
    // The controls must exist before the screen is shown, as showing it is what converts them. The
    // typing further on also needs an active window to hold the focus.
    ASSERT_TRUE(ShowActive(t));
    EXPECT_TRUE(valor->isReadOnly());
    EXPECT_EQ(valor->focusPolicy(), Qt::NoFocus);
    struct Caso {
        QWidget* controle;
        QString teclas;
        std::function<QString()> le;
        QString esperado;
    } casos[] = {
        {campo, "abc", [&] { return campo->text(); }, "abc"},
        {inteiro, "42", [&] { return inteiro->text(); }, "42"},
        {real, "2,5", [&] { return QString::number(real->value()); }, "2.5"},
        {data, "01/04/2026", [&] { return data->date().toString("dd/MM/yyyy"); }, "01/04/2026"},
        {lista, "/dev/ttyUSB0", [&] { return lista->currentText(); }, "/dev/ttyUSB0"},
    };
    for (const Caso& c : casos) {
        c.controle->setFocus();
        DigitaEm(c.controle, c.teclas);
        EXPECT_EQ(c.le(), c.esperado) << c.controle->metaObject()->className();
        EXPECT_NE(c.controle->focusPolicy(), Qt::NoFocus) << c.controle->metaObject()->className();
    }
}

TEST_F(TelasBase, TheCitiesListSearchesTheChosenColumnAndOpensTheRow) {
    TfrmConsCidade lista;
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 4);
    // Filter entries and grid columns are numbered apart: the IBGE code is entry 1 of the filter
    // but column 2 of the grid.
    ASSERT_EQ(lista.cbCampoFiltro->count(), 2);
    EXPECT_EQ(lista.cbCampoFiltro->currentText().toStdString(), "Cidade");
    EXPECT_EQ(lista.cxGrid1->Model().Columns().size(), 4u);
    EXPECT_EQ(lista.cxGrid1->Model().Columns()[2].Caption, "Código IBGE");

    lista.edBusca->setText("ab");
    ASSERT_TRUE(lista.btPesquisarClick());
    std::vector<std::string> achadas;
    for (lista.qrConsulta.First(); !lista.qrConsulta.Eof(); lista.qrConsulta.Next())
        achadas.push_back(lista.qrConsulta.FieldByName("cid_002").AsString());
    // The order of the query is not what is tested, so the names are sorted before comparing.
    std::sort(achadas.begin(), achadas.end());
    EXPECT_EQ(achadas, (std::vector<std::string>{"Cabo Frio", "Xabyra"}));  // the term anywhere, any case

    lista.cbCampoFiltro->setCurrentIndex(1);
    lista.edBusca->setText("3509");
    ASSERT_TRUE(lista.btPesquisarClick());
    ASSERT_EQ(lista.qrConsulta.RecordCount(), 1);
    EXPECT_EQ(lista.qrConsulta.FieldByName("cid_002").AsString(), "Campinas");

    // The quote in the term must stay plain data: the search runs and matches nothing, and finding
    // Campinas right after shows that the table is still there.
    lista.edBusca->setText("'; drop table cidades; --");
    EXPECT_TRUE(lista.btPesquisarClick());
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 0);

    lista.edBusca->setText("Campinas");
    lista.cbCampoFiltro->setCurrentIndex(0);
    ASSERT_TRUE(lista.btPesquisarClick());
    lista.cxGrid1->SetCurrentRow(0);
    std::string aberta;
    // The handler is set before the click because the modal screen runs inside it. If no screen
    // opens, aberta stays empty and the last check fails.
    dialogs.OnModal("TfrmDetalheCidade", [&](ModalScreen& s) {
        aberta = TelaDe<TfrmDetalheCidade>(s).edCidade->text().toStdString();
        return 2;
    });
    lista.btAbrirRegistroClick();
    EXPECT_EQ(aberta, "Campinas");
}

TEST_F(TelasBase, TheListStopsAtTenThousandRowsASearchDoesNotAndANumericTermMustBeANumber) {
    Sql("insert into teste_cadastro (id_item, id_empresa, descricao, valor) "
        "select g, 1, 'item ' || g, g * 1.5 from generate_series(1, 10005) g");
    TfrmModeloConsultaTabelaUnica lista(nullptr, "select id_item, descricao, valor from teste_cadastro", {0, 1, 2},
                                        {0, 1, 2}, {"Código", "Descrição", "Valor"}, 1, " id_empresa=1", 400, 300);
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 10000);
    EXPECT_EQ(lista.width(), 700);  // 400 keeps the design width
    EXPECT_EQ(lista.height(), 300);
    EXPECT_EQ(lista.cxGrid1->Model().Columns()[2].DisplayFormat, "#,##0.00");
    lista.edBusca->setText("item");
    ASSERT_TRUE(lista.btPesquisarClick());
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 10005);
    lista.cbCampoFiltro->setCurrentIndex(2);
    // A number is compared by value and not as a piece of text. 4,5 finds row 3 alone, as 3 * 1.5
    // = 4.50; a search inside the text would also bring rows such as 23, with 34.50.
    lista.edBusca->setText("4,5");
    ASSERT_TRUE(lista.btPesquisarClick());
    ASSERT_EQ(lista.qrConsulta.RecordCount(), 1);
    EXPECT_EQ(lista.qrConsulta.FieldByName("id_item").AsInteger(), 3);
    lista.edBusca->setText("abc");
    // A term that is not a number makes the search return false before the list is touched: the
    // row found earlier stays, and no dialog is shown.
    EXPECT_FALSE(lista.btPesquisarClick());
    EXPECT_EQ(lista.qrConsulta.RecordCount(), 1);  // the search was abandoned
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(TelasBase, ASimpleRegisterWalksItsButtonStates) {
    TfrmCadTeste t(0);
    EXPECT_EQ(t.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    EXPECT_EQ(Botoes(t), "00011");
    // The code alone is not enough. The refused save leaves the record being inserted, so the same
    // screen can be completed and saved next.
    t.edCodigo->setText("10");
    EXPECT_FALSE(t.btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "O campo obrigatório Descrição não foi preenchido!");
    t.edDescricao->setText("Cerveja");
    t.edValor->setText("7,50");
    ASSERT_TRUE(t.btSalvarClick());
    EXPECT_EQ(Botoes(t), "11100");
    double valor = 0;
    BuscaValorFloat(valor, "select valor from teste_cadastro where id_item = 10", "", false);
    EXPECT_DOUBLE_EQ(valor, 7.5);
    EXPECT_FALSE(t.btSalvarClick());  // nothing being edited

    ASSERT_TRUE(t.btEditarClick());
    EXPECT_EQ(Botoes(t), "00011");
    EXPECT_FALSE(t.edDescricao->isReadOnly());
    t.edDescricao->setText("Chope");
    t.btCancelarClick();
    EXPECT_EQ(t.edDescricao->text().toStdString(), "Cerveja");
    EXPECT_EQ(Botoes(t), "11100");
    EXPECT_TRUE(t.edDescricao->isReadOnly());

    // Answers are queued ahead, because the click asks its question and returns in one go.
    dialogs.Answer(DialogResult::Yes);
    ASSERT_TRUE(t.btExcluirClick());
    EXPECT_EQ(dialogs.Shown().back().Text, "Confirma a exclusão do registro? Esta ação não pode ser desfeita");
    EXPECT_EQ(t.Estado(), TfrmModeloCadastroSimples::TEstado::Fechado);
    EXPECT_EQ(Botoes(t), "10000");
    EXPECT_FALSE(ExisteRegistro(conexao, "teste_cadastro", {"id_item"}, {10}, ""));
}

TEST_F(TelasBase, ARefusedDeleteOffersToInactivateTheRow) {
    // The row in teste_uso refers to item 5, so the database refuses to delete that item.
    // id_situacao is left out and starts at its default, 4.
    Sql("insert into teste_cadastro (id_item, id_empresa, descricao) values (5, 1, 'Usado');"
        "insert into teste_uso values (1, 5)");
    TfrmCadTeste t(5);
    EXPECT_EQ(Botoes(t), "11100");
    dialogs.Answer(DialogResult::No);  // the confirmation
    EXPECT_FALSE(t.btExcluirClick());
    // Yes passes the confirmation, the foreign key then refuses the delete, and No declines the
    // offer to inactivate. This round needs two answers where the first one needed one.
    dialogs.Answer(DialogResult::Yes);
    dialogs.Answer(DialogResult::No);  // keeps the row as it is
    EXPECT_FALSE(t.btExcluirClick());
    int situacao = 0;
    BuscaValorInteiro(situacao, "select id_situacao from teste_cadastro where id_item = 5", "", false);
    EXPECT_EQ(situacao, 4);
    dialogs.Answer(DialogResult::Yes);
    dialogs.Answer(DialogResult::Yes);
    // The result is false even though the row is inactivated, because it tells whether the row was
    // deleted. id_situacao goes from 4 to 3 and the record stays open.
    EXPECT_FALSE(t.btExcluirClick());
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
    EXPECT_EQ(dialogs.Shown().back().Text, "Erro ao excluir o registro. A exclusão não é possível caso o item já "
                                           "tenha sido usado no sistema. Gostaria de inativar o item?");
    BuscaValorInteiro(situacao, "select id_situacao from teste_cadastro where id_item = 5", "", false);
    EXPECT_EQ(situacao, 3);
    EXPECT_EQ(Botoes(t), "11100");
}

TEST_F(TelasBase, ANewCityTakesTheCompanysStateAndTheNextCodeAndAUsedOneIsNeverInactivated) {
    // Company 1 sits in city 3, Cabo Frio, of state 19, and a new city starts with that state. The
    // code first offered is 4 + 1 = 5.
    Sql("insert into empresas (emp_001, emp_002, cid_001) values (1, 'EMPRESA', 3)");
    TfrmDetalheCidade nova(nullptr, 0);
    EXPECT_EQ(nova.cbEstado->currentData().toString().toStdString(), "19");
    EXPECT_EQ(nova.cbEstado->currentText().toStdString(), "RJ - Rio de Janeiro");
    EXPECT_EQ(nova.edCodigo->text().toStdString(), "5");
    nova.edCidade->setText("Niterói");
    nova.edIBGE->setText("3303302");
    Sql("insert into cidades values (5, 'Outra', null, 26)");  // another workstation was faster
    // Code 5 was taken after the screen opened, so the save moves on to 6 and keeps what was
    // typed.
    ASSERT_TRUE(nova.btSalvarClick());
    EXPECT_EQ(nova.edCodigo->text().toStdString(), "6");
    EXPECT_EQ(nova.edCidade->text().toStdString(), "Niterói");
    int estado = 0;
    BuscaValorInteiro(estado, "select est_001 from cidades where cid_001 = 6", "", false);
    EXPECT_EQ(estado, 19);

    // City 3 is used by company 1, so its delete is refused. One answer is enough, as the message
    // that follows informs and offers no inactivation.
    TfrmDetalheCidade usada(nullptr, 3);
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(usada.btExcluirClick());
    EXPECT_EQ(dialogs.LastMessage(), "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                     "sido usado no sistema!");
    EXPECT_TRUE(ExisteRegistro(conexao, "cidades", {"cid_001"}, {3}, ""));
}
