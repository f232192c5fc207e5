// The login screen: the company list, the checks of Entrar, the user lookup with the password
// verified against its hash, and the first-password flow.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TelasTeste.h"
#include "base/PasswordHash.h"
#include "shell/access/uLogin.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Each test starts with one company and four users whose differences matter: ordinary logins in
// capitals and in small letters, a password with blanks at both ends, and two users who must be
// refused although their passwords are right.
class Login : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        CriaEmpresa(1, "RESTAURANTE UM");
        CriaUsuario(1, "ADMINISTRADOR", "ADMIN", "adm#2026");
        CriaUsuario(2, "MARIA", "maria", " senha ");
        // The final 3 leaves this user inactive, so even the right password x1 must be refused.
        CriaUsuario(3, "INATIVO", "inativo", "x1", {}, 3);
        CriaUsuario(4, "APAGADO", "apagado", "x2");
        // Here dat_001_3 is the ground for refusal, so that it is tested apart from the inactive
        // user above.
        Sql("update usuarios set dat_001_3 = now() where usu_001 = 4");
    }
    // Calls the handler itself instead of clicking the button, so the outcome comes back as a bool
    // and no event loop is needed.
    bool Entra(TfrmLogin& t, const std::string& login, const std::string& senha) {
        t.edUsuario->setText(QString::fromStdString(login));
        t.edSenha->setText(QString::fromStdString(senha));
        return t.btnEntrarClick();
    }
};

}  // namespace

// Index 0 of the list is the placeholder, so companies begin at index 1. One company is
// preselected and the list hidden; two give a count of 3 with the placeholder still chosen.
TEST_F(Login, OneCompanyIsChosenAndItsListHiddenTwoAreOffered) {
    TfrmLogin um;
    um.FormShow();
    EXPECT_EQ(um.cbEmpresa->currentIndex(), 1);
    EXPECT_TRUE(um.cbEmpresa->isHidden());
    EXPECT_TRUE(um.lbEmpresa->isHidden());
    EXPECT_EQ(um.cbEmpresa->itemText(0).toStdString(), "SELECIONE...");
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and accepts whatever version follows.
    EXPECT_EQ(um.lbVersao->text().toStdString().rfind("Versão ", 0), 0u);

    CriaEmpresa(2, "BAR DOIS");
    TfrmLogin dois;
    dois.FormShow();
    EXPECT_EQ(dois.cbEmpresa->count(), 3);
    EXPECT_EQ(dois.cbEmpresa->currentIndex(), 0);
    EXPECT_FALSE(dois.cbEmpresa->isHidden());
}

TEST_F(Login, EntrarRefusesWithThePartTextsAndTheScreenStaysOpen) {
    CriaEmpresa(2, "BAR DOIS");
    // The field empresa is an index into the combo box, not a company id: 0 is the placeholder and
    // 1 a real company.
    struct Caso {
        const char* login;
        const char* senha;
        int empresa;
        const char* mensagem;
    } casos[] = {
        {"   ", "x", 1, "Favor informar o Usuário."},
        {"maria", "", 1, "Favor informar a Senha."},
        {"maria", " senha ", 0, "Favor selecionar a Empresa."},
        {"admin", "adm#2026", 0, "Favor selecionar a Empresa."},  // only "ADMIN" as typed enters without one
        {"maria", "senha", 1, "Usuário não permitido."},            // the password is not trimmed
        {"ADMIN", "qualquer", 1, "Usuário não permitido."},         // no login takes any password
        {"admin", "errada", 1, "Usuário não permitido."},
        {"inativo", "x1", 1, "Usuário não permitido."},
        {"apagado", "x2", 1, "Usuário não permitido."},
        {"ninguem", "x", 1, "Usuário não permitido."},
    };
    // A new form for each case keeps typed text from leaking into the next one, and clearing the
    // dialogs ties the last message to this attempt.
    for (const Caso& c : casos) {
        TfrmLogin t;
        t.FormShow();
        t.cbEmpresa->setCurrentIndex(c.empresa);
        dialogs.Clear();
        EXPECT_FALSE(Entra(t, c.login, c.senha)) << c.login;
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem) << c.login << "/" << c.senha;
        EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
        // QDialog starts with result 0 and accept() would make it 1, so 0 shows that the screen
        // was not accepted.
        EXPECT_EQ(t.result(), 0);
        EXPECT_EQ(ProjetoAtual().iUsuario, 0);
    }
}

TEST_F(Login, TheRightPasswordFillsTheLoginRecordWithTheTrimmedLogin) {
    CriaEmpresa(2, "BAR DOIS");
    TfrmLogin t;
    t.FormShow();
    t.cbEmpresa->setCurrentIndex(2);
    // The user was created as maria: blanks and case of the login are ignored in the lookup, but
    // the password must carry its blanks.
    ASSERT_TRUE(Entra(t, "  MARIA ", " senha "));
    const Projeto& p = ProjetoAtual();
    EXPECT_EQ(p.iUsuario, 2);
    EXPECT_EQ(p.sUsuario, "MARIA");
    EXPECT_EQ(p.sLoginUsuario, "MARIA");
    EXPECT_EQ(p.iEmp, 2);
    EXPECT_EQ(p.sEmp, "BAR DOIS");
    EXPECT_EQ(t.Identificador, "VANTRE");
    EXPECT_EQ(p.sInfoDevSistema1.rfind("Vantre", 0), 0u);
    EXPECT_EQ(t.result(), int(QDialog::Accepted));
}

TEST_F(Login, AdminWithoutACompanyEntersWithItsOwnPasswordAndKeepsTheCompany) {
    CriaEmpresa(2, "BAR DOIS");
    TfrmLogin t;
    t.FormShow();
    // With two companies nothing is preselected. ADMIN in capitals passes the company check but
    // still has to give its own password, and iEmp stays 0.
    ASSERT_EQ(t.cbEmpresa->currentIndex(), 0);
    EXPECT_TRUE(Entra(t, "ADMIN", "adm#2026"));
    EXPECT_EQ(ProjetoAtual().iEmp, 0);
    EXPECT_EQ(ProjetoAtual().iUsuario, 1);
}

TEST_F(Login, AUserWithoutPasswordSetsOneAndItIsStoredAsAHash) {
    CriaUsuario(5, "NOVO", "novo", "");
    // This script runs while btnEntrarClick is still waiting for the dialog, so the new password
    // is stored before the first Entra returns.
    dialogs.OnModal("TfrmNovaSenha", [](ModalScreen& s) {
        return Real(s, [](QWidget* w) {  // shown as the program shows it, the password typed
            auto* t = qobject_cast<TfrmNovaSenha*>(w);
            ASSERT_NE(t, nullptr);
            t->edNovaSenha->setText("   ");
            EXPECT_FALSE(t->Confirmar());
            DigitaEm(t->edNovaSenha, "minha nova");
            t->findChild<QPushButton*>("act_confirmar")->click();
        });
    });
    TfrmLogin t;
    t.FormShow();
    // Setting the password does not log the user in: this attempt still fails, and the same form
    // must be submitted again with the new password.
    EXPECT_FALSE(Entra(t, "novo", "qualquer"));
    EXPECT_EQ(dialogs.Messages().front(), "É necessário informar uma senha.");
    EXPECT_EQ(dialogs.LastMessage(), "Favor tente entrar no Sistema com sua Nova Senha.");
    std::string hash;
    BuscaValorString(hash, "select usu_004 from usuarios where usu_001 = 5", "", false);
    EXPECT_EQ(hash.find("minha nova"), std::string::npos);
    EXPECT_TRUE(VerificaSenha("minha nova", hash));
    EXPECT_TRUE(Entra(t, "novo", "minha nova"));

    CriaUsuario(6, "OUTRO", "outro", "");
    // The script above served one opening, so this dialog has no answer waiting and the user
    // remains without a password.
    TfrmLogin t2;
    t2.FormShow();
    EXPECT_FALSE(Entra(t2, "outro", "x"));  // the dialog cancelled
    EXPECT_EQ(dialogs.LastMessage(), "É necessário informar uma senha para entrar no Sistema.");
}
