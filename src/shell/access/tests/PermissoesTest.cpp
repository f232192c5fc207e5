// Access rights: the plain refusal, the supervisor confirmation (the confirming user's right is
// what counts), the open cash register test.

#include <QLineEdit>

#include "TelasTeste.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/uProjeto.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// The logged-in JOAO is given no right. GERENTE and ANTIGO both hold the right to open the cash
// register, so only the inactive situation can explain why ANTIGO is refused.
class Permissoes : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        CriaUsuario(1, "CAIXA", "caixa", "c1", "b_acesso_configuracao = true");
        CriaUsuario(2, "JOAO", "joao", "j1");
        CriaUsuario(3, "GERENTE", "gerente", "g1", "b_acesso_abertura_caixa = true");
        CriaUsuario(4, "ANTIGO", "antigo", "a1", "b_acesso_abertura_caixa = true", 3);
        ProjetoAtual().iUsuario = 2;
        ProjetoAtual().sUsuario = "JOAO";
    }
    static bool Identifica(TfrmConfirmacaoSenha& t, const char* login, const char* senha) {
        t.edUsuario->setText(login);
        t.edSenha->setText(senha);
        return t.Confirma();
    }
};

}  // namespace

TEST_F(Permissoes, TheSupervisorsRightCountsAndASecondIdentificationIsOffered) {
    // The script plays three refusals and then a success inside one opening, which works because
    // Confirma closes the dialog only when it succeeds.
    dialogs.OnModal("TfrmConfirmacaoSenha", [this](ModalScreen& s) {
        auto& t = TelaDe<TfrmConfirmacaoSenha>(s);
        EXPECT_EQ(t.campo_permissao, "b_acesso_abertura_caixa");
        // Login and password are correct here; the missing right is what fails, so the message
        // names the user.
        EXPECT_FALSE(Identifica(t, "JOAO", "j1"));
        EXPECT_EQ(dialogs.LastMessage(), "Usuário JOAO não permitido!");
        EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
        EXPECT_FALSE(Identifica(t, "gerente", "errada"));
        EXPECT_EQ(dialogs.LastMessage(), "Usuário ou senha inválidos!");
        EXPECT_FALSE(Identifica(t, "antigo", "a1"));  // inactive
        EXPECT_EQ(dialogs.LastMessage(), "Usuário ou senha inválidos!");
        EXPECT_TRUE(Identifica(t, "GERENTE", "g1"));
        // Tag is 1 only after a successful Confirma, and the script turns it into the modal
        // result, 1 being QDialog::Accepted.
        return t.Tag == 1 ? 1 : 2;
    });
    // Starting from -1 proves that the call wrote the id: 3 is the user who confirmed, not the
    // logged-in user 2.
    int id = -1;
    EXPECT_TRUE(ConfirmacaoSenha("b_acesso_abertura_caixa", id));
    EXPECT_EQ(id, 3);
}

TEST_F(Permissoes, TheLoggedInUsersOwnRightDoesNotSpareTheConfirmation) {
    ProjetoAtual().iUsuario = 1;  // holds b_acesso_configuracao
    EXPECT_TRUE(PermissaoUsuario("b_acesso_configuracao"));
    int id = -1;
    EXPECT_FALSE(ConfirmacaoSenha("b_acesso_configuracao", id));  // unscripted: cancelled
    // A cancelled confirmation writes the id too, replacing -1 with 0.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(dialogs.Shown().back().Text, "TfrmConfirmacaoSenha");
}

TEST_F(Permissoes, ARefusalAndAMissingShiftShowTheirBoxAndAbortSilently) {
    EXPECT_FALSE(PermissaoUsuario("b_acesso_caixa"));
    // The check receives an answer already worked out; on false it shows the box and throws EAbort
    // to end the action.
    EXPECT_THROW(VerificaPermissaoAcesso(PermissaoUsuario("b_acesso_caixa")), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário JOAO!");
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
    EXPECT_NO_THROW(VerificaPermissaoAcesso(true));

    EXPECT_THROW(VerificaCaixaAberto(), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário JOAO!");
    // A nonzero shift id in the project record is enough to pass; this test inserts no cash
    // register row for it.
    ProjetoAtual().iIDCaixa = 7;
    EXPECT_NO_THROW(VerificaCaixaAberto());
}

TEST_F(Permissoes, OnlyTheRightColumnsCanBeAskedFor) {
    EXPECT_TRUE(ColunaPermissaoValida("B_ACESSO_CAIXA"));
    EXPECT_TRUE(ColunaPermissaoValida("b_funcao_vendedor"));
    // SQL cannot bind a column name as a value, so the name itself must be checked. Note that
    // usu_004 is a real column of the table but not a right.
    for (const char* c : {"usu_004", "b_adm; delete from usuarios", "true"}) {
        EXPECT_FALSE(ColunaPermissaoValida(c)) << c;
        EXPECT_THROW(IdentificaUsuario("gerente", "g1", c), Exception) << c;
    }
}
