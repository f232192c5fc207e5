/*
 * Drives the user detail form and the user list against a test database, checking both the
 * messages shown and the rows left behind. Building the detail form opens the supervisor
 * confirmation, so the fixture queues an answer to it first, and a refused identification makes
 * the constructor throw EAbort. A row being edited is held until a save or a cancel releases it,
 * which is tested with two forms open on the same user. The list is tested through its search
 * fields and the rows of its grid.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>

#include "TelasTeste.h"
#include "base/PasswordHash.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/access/uConsUsuarios.h"
#include "shell/access/uDetalheUsuario.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/DataGrid.h"

namespace vantre::test {
namespace {

// User 1 is the administrator, user 2 may manage users without being one and is logged in, and
// user 3 is the usual subject. User 3 holds b_funcao_vendedor, which user 1 lacks, so copying
// rights from 1 to 3 can be seen to remove a right as well as add some.
class Usuarios : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        CriaUsuario(1, "ADMINISTRADOR", "admin", "a1",
                    "b_adm = true, b_acesso_usuarios = true, b_acesso_caixa = true, b_funcao_garcom = true, "
                    "b_cancelamento_pdv = true, b_acesso_nfe = true");
        CriaUsuario(2, "GERENTE", "gerente", "g1", "b_acesso_usuarios = true");
        CriaUsuario(3, "JOAO SILVA", "JOAO", "j1", "b_funcao_garcom = true, b_funcao_vendedor = true");
        ProjetoAtual().iUsuario = 2;
    }
    // Every opening of the detail asks who authorises it: this login answers.
    void Autoriza(const char* login, const char* senha) {
        // This only queues the answer; it runs when the dialog opens. The lambda keeps the two
        // pointers, not the text, so the strings must live until then, as literals do.
        dialogs.OnModal("TfrmConfirmacaoSenha", [login, senha](ModalScreen& s) {
            auto& t = TelaDe<TfrmConfirmacaoSenha>(s);
            t.edUsuario->setText(login);
            t.edSenha->setText(senha);
            return t.Confirma() ? 1 : 2;
        });
    }
    // Id 0 opens the form for a new user. The answer has to be queued before the form is built,
    // because the constructor itself asks for the confirmation.
    std::unique_ptr<TfrmDetalheUsuario> Abre(int id, const char* login = "gerente", const char* senha = "g1") {
        Autoriza(login, senha);
        return std::make_unique<TfrmDetalheUsuario>(nullptr, id);
    }
    // Reads one value straight from the database, so a test compares what was stored and not what
    // a form displays.
    static std::string Valor(const std::string& sql) {
        std::string v;
        BuscaValorString(v, sql, VariantArray{}, "", false);
        return v;
    }
};

TEST_F(Usuarios, NovoUsuarioPassaPelasVerificacoesNaOrdemEGuardaSoOHashDaSenha) {
    auto tela = Abre(0);
    EXPECT_EQ(tela->id_usuario_alteracao, 2);
    ASSERT_EQ(tela->Estado(), TfrmDetalheUsuario::TEstado::Inserindo);
    // Codes 1 to 3 are taken, so the form already offers 4 before anything is stored.
    EXPECT_EQ(tela->edCodigo->text(), "4");
    EXPECT_TRUE(tela->btCopiarPermissoes->isEnabled());
    EXPECT_FALSE(tela->btExcluir->isEnabled());

    // Each case is wrong in a single way, so the message tells which check stopped the save. The
    // form stays in insertion after a refusal, and the next case goes on in the same form.
    struct Caso {
        const char* nome;
        const char* login;
        const char* senha;
        const char* mensagem;
    } recusas[] = {
        {"MARIA", "maria", "", "O campo senha deve ser preenchido!"},
        {"MARIA", "   ", "m1", "O campo login deve ser preenchido!"},
        {"MARIA", " joao ", "m1", "Já existe usuário com o login informado!"},  // case and blanks ignored
        {"", "maria", "m1", "O campo obrigatório Nome não foi preenchido!"},
    };
    for (const auto& c : recusas) {
        tela->edNome->setText(c.nome);
        tela->edLogin->setText(c.login);
        tela->edSenha->setText(c.senha);
        EXPECT_FALSE(tela->btSalvarClick()) << c.mensagem;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(tela->Estado(), TfrmDetalheUsuario::TEstado::Inserindo);
    }
    // A typed login is a value, never SQL: this one is simply new. A password of blanks is a password.
    tela->edNome->setText("MARIA");
    tela->edLogin->setText("a' OR '1'='1");
    tela->edSenha->setText("   ");
    tela->Direitos.at("b_acesso_caixa")->setChecked(true);
    ASSERT_TRUE(tela->btSalvarClick());
    EXPECT_EQ(tela->Estado(), TfrmDetalheUsuario::TEstado::Navegando);
    EXPECT_EQ(tela->edCodigo->text(), "4");
    // The password box is emptied by the save, so the typed password does not stay on the screen.
    EXPECT_TRUE(tela->edSenha->text().isEmpty());

    TQuery q;
    ASSERT_TRUE(AbreSQL(q, "select * from usuarios where usu_001 = 4"));
    EXPECT_EQ(q.FieldByName("usu_003").AsString(), "a' OR '1'='1");
    // Situation 4 is the one that the login suggestions and the reload of the logged-in user ask
    // for, so a new user is active at once.
    EXPECT_EQ(q.FieldByName("sit_001").AsInteger(), 4);
    EXPECT_TRUE(q.FieldByName("b_acesso_caixa").AsBoolean());
    EXPECT_FALSE(q.FieldByName("b_funcao_garcom").AsBoolean());
    EXPECT_TRUE(VerificaSenha("   ", q.FieldByName("usu_004").AsString()));
}

TEST_F(Usuarios, EdicaoMantemLoginESenhaESegundoEditorERecusadoNaHora) {
    auto primeiro = Abre(3);
    EXPECT_TRUE(primeiro->edSenha->text().isEmpty());  // the hash is never shown
    EXPECT_TRUE(primeiro->Direitos.at("b_funcao_garcom")->isChecked());
    ASSERT_TRUE(primeiro->btEditarClick());

    // Opening the same user twice is allowed; only btEditarClick takes the row, so the conflict
    // appears there.
    auto segundo = Abre(3, "admin", "a1");
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(segundo->btEditarClick());
    // The refusal must come without waiting for the row. Both forms run in this thread, so the
    // first editor could never release it while the second was waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2));
    EXPECT_EQ(dialogs.LastMessage().rfind("Este usuário está sendo alterado em outro computador.", 0), 0u);
    EXPECT_EQ(segundo->Estado(), TfrmDetalheUsuario::TEstado::Navegando);

    primeiro->edNome->setText("JOAO S");
    primeiro->Direitos.at("b_acesso_nfe")->setChecked(true);
    ASSERT_TRUE(primeiro->btSalvarClick());  // own login, left out of the uniqueness test
    // Booleans joined to text become the words true and false, so one string compares the changed
    // name and right together with the login and the right left alone.
    EXPECT_EQ(Valor("select usu_002 || '/' || usu_003 || '/' || b_acesso_nfe || '/' || b_funcao_vendedor "
                    "from usuarios where usu_001 = 3"),
              "JOAO S/JOAO/true/true");
    std::string hash = Valor("select usu_004 from usuarios where usu_001 = 3");
    // The password box was left empty, which keeps the old password instead of storing an empty
    // one.
    EXPECT_TRUE(VerificaSenha("j1", hash));

    // The save released the row: the other editor gets it now and sets a new password.
    ASSERT_TRUE(segundo->btEditarClick());
    segundo->edSenha->setText("novo");
    ASSERT_TRUE(segundo->btSalvarClick());
    EXPECT_TRUE(VerificaSenha("novo", Valor("select usu_004 from usuarios where usu_001 = 3")));
    // A login taken meanwhile by another workstation: refused by the database, the edit goes on.
    ASSERT_TRUE(primeiro->btEditarClick());
    primeiro->edLogin->setText("gerente2");
    // The form holds row 3 while this changes row 2, so holding the row cannot prevent the clash.
    // The two spellings differ only in case and still count as the same login.
    Sql("update usuarios set usu_003 = 'GERENTE2' where usu_001 = 2");
    EXPECT_FALSE(primeiro->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Já existe usuário com o login informado!");
    primeiro->edLogin->setText("joao");
    ASSERT_TRUE(primeiro->btSalvarClick());
    // Cancelling releases it as well.
    ASSERT_TRUE(primeiro->btEditarClick());
    primeiro->btCancelarClick();
    EXPECT_TRUE(segundo->btEditarClick());
}

TEST_F(Usuarios, AdministradorSoParaAdministradorENaoEExcluidoNemCopia) {
    // The login gerente may manage users, so the identification itself passes; the refusal comes
    // from the target being an administrator while gerente is not.
    EXPECT_THROW(Abre(1), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "O usuário ADM não pode ser alterado!");
    // Refused identification: no screen either.
    Autoriza("gerente", "errada");
    // The form is built directly because Abre would queue its own answer besides the wrong
    // password prepared here.
    EXPECT_THROW(TfrmDetalheUsuario(nullptr, 3), EAbort);

    auto tela = Abre(1, "admin", "a1");
    EXPECT_FALSE(tela->btExcluirClick());
    EXPECT_EQ(dialogs.LastMessage(), "O usuário ADM não pode ser excluído!");
    ASSERT_TRUE(tela->btEditarClick());
    tela->btCopiarPermissoesClick();
    EXPECT_EQ(dialogs.LastMessage(), "O usuário ADM não pode copiar permissões!");
    EXPECT_EQ(Valor("select count(*) from usuarios where usu_001 = 1"), "1");
}

TEST_F(Usuarios, CopiaTodosOsDireitosMenosOAdministrador) {
    auto tela = Abre(3);
    ASSERT_TRUE(tela->btEditarClick());
    tela->edNome->setText("JOAO ALTERADO");
    // Answers are queued before the call that asks the question. With No the rights on the form
    // stay as they were.
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(tela->CopiaPermissoesDe(1));
    EXPECT_FALSE(tela->Direitos.at("b_acesso_nfe")->isChecked());
    dialogs.Answer(DialogResult::Yes);
    ASSERT_TRUE(tela->CopiaPermissoesDe(1));
    EXPECT_EQ(dialogs.LastMessage(), "Deseja copiar as permissões do usuário ADMINISTRADOR?");
    for (const char* c : {"b_acesso_usuarios", "b_acesso_caixa", "b_acesso_nfe", "b_cancelamento_pdv", "b_funcao_garcom"})
        EXPECT_TRUE(tela->Direitos.at(c)->isChecked()) << c;
    EXPECT_FALSE(tela->Direitos.at("b_acesso_venda_pdv")->isChecked());
    EXPECT_EQ(tela->edNome->text(), "JOAO ALTERADO");  // typed text survives the copy
    EXPECT_EQ(Valor("select b_acesso_nfe::text from usuarios where usu_001 = 3"), "false");  // not saved yet
    ASSERT_TRUE(tela->btSalvarClick());
    // The copy replaces the rights instead of merging them: b_acesso_nfe came from user 1, b_adm
    // stayed off although user 1 has it, and b_funcao_vendedor was lost because user 1 lacks it.
    EXPECT_EQ(Valor("select b_acesso_nfe || '/' || b_adm || '/' || b_funcao_vendedor from usuarios where usu_001 = 3"),
              "true/false/false");
}

TEST_F(Usuarios, ExclusaoRecusadaOfereceInativar) {
    CriaEmpresa(1, "LOJA");
    // This row refers to user 3 and is what makes the deletion below fail; user 5 has no such row
    // and can be deleted.
    Sql("insert into caixa (id_caixa, id_empresa, id_usuario) values (1, 1, 3)");
    CriaUsuario(5, "SEM USO", "semuso", "s1");
    {
        auto tela = Abre(5);
        // The first answer keeps the user and the second deletes him. The form then has no record,
        // so only a new one can be started.
        dialogs.Answer(DialogResult::No);
        EXPECT_FALSE(tela->btExcluirClick());
        dialogs.Answer(DialogResult::Yes);
        EXPECT_TRUE(tela->btExcluirClick());
        EXPECT_EQ(tela->Estado(), TfrmDetalheUsuario::TEstado::Fechado);
        EXPECT_TRUE(tela->btNovo->isEnabled());
        EXPECT_FALSE(tela->btEditar->isEnabled());
    }
    EXPECT_EQ(Valor("select count(*) from usuarios where usu_001 = 5"), "0");
    auto tela = Abre(3);
    // Two answers are needed: one confirms the deletion, the other accepts the offer to make the
    // user inactive. The call still returns false because the row was not deleted, but sit_001
    // becomes 3.
    dialogs.Answer(DialogResult::Yes);
    dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(tela->btExcluirClick());
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao excluir o registro.", 0), 0u);
    EXPECT_EQ(Valor("select sit_001 from usuarios where usu_001 = 3"), "3");
}

TEST_F(Usuarios, ListaBuscaPorNomeOuLoginComOTermoComoValor) {
    CriaUsuario(6, "ANSILVA", "ans", "x");
    TfrmConsUsuarios lista;
    auto codigos = [&] {
        std::vector<int> v;
        for (int i = 0; i < lista.cxGrid1->Model().rowCount(); ++i) {
            lista.cxGrid1->SetCurrentRow(i);
            v.push_back(lista.cxGrid1->CurrentValue("usu_001").AsInteger());
        }
        // The list is ordered by name, which would give 1, 6, 2, 3 here; sorting lets the cases
        // compare codes without regard to that order.
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(codigos(), (std::vector<int>{1, 2, 3, 6}));
    // The field campo is the index in the filter list, 0 for name and 1 for login. Searching sil
    // by name finds nothing without the partial option, as no name starts with it; with it, JOAO
    // SILVA and ANSILVA match, giving 3 and 6.
    struct Caso {
        const char* termo;
        int campo;
        bool parcial;
        std::vector<int> esperado;
    } casos[] = {
        {"JOAO", 0, false, {3}},
        {"sil", 0, false, {}},
        {"sil", 0, true, {3, 6}},
        {"ge", 1, false, {2}},
        {"a' OR '1'='1", 1, true, {}},
    };
    for (const auto& c : casos) {
        lista.edBusca->setText(c.termo);
        lista.cbCampoFiltro->setCurrentIndex(c.campo);
        lista.ckBuscaParcial->setChecked(c.parcial);
        lista.btPesquisarClick();
        EXPECT_EQ(codigos(), c.esperado) << c.termo;
    }
    EXPECT_EQ(Valor("select count(*) from usuarios"), "4");
    lista.edBusca->setText("JOAO");
    lista.ckBuscaParcial->setChecked(false);
    lista.cbCampoFiltro->setCurrentIndex(0);
    lista.btPesquisarClick();
    lista.cxGrid1->SetCurrentRow(0);
    // The grid shows the text that the query makes from b_funcao_garcom, which is true for user 3.
    EXPECT_EQ(lista.cxGrid1->CurrentValue("garcom").AsString(), "SIM");
}

TEST_F(Usuarios, RecarregaODonoDoLoginPeloId) {
    ProjetoAtual().iUsuario = 3;
    // The login changes too, so a reload that looked for the old login would find nothing; the id
    // still leads to the row.
    Sql("update usuarios set usu_002 = 'JOAO NOVO', usu_003 = 'jn' where usu_001 = 3");
    TfrmConsUsuarios::RecarregaPermissoesUsuario();
    EXPECT_EQ(ProjetoAtual().sUsuario, "JOAO NOVO");
    EXPECT_EQ(ProjetoAtual().sLoginUsuario, "jn");
}

}  // namespace
}  // namespace vantre::test
