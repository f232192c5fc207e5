/*
 * Prepares and undoes the state the screen tests share: the login record is reset at both ends,
 * while the tables are emptied at the start only. The other methods seed users and companies and
 * script the password confirmation screen.
 */
#include "TelasTeste.h"

#include <QLineEdit>

#include "base/Installation.h"
#include "base/PasswordHash.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre::test {

void TelasTeste::SetUp() {
    BancoTeste::SetUp();
    Installation::Create();
    ProjetoAtual() = Projeto{};
    Sql("delete from caixa; delete from usuarios; delete from empresas; delete from cidades; delete from estados; "
        "delete from log_versao");
}

void TelasTeste::TearDown() {
    ProjetoAtual() = Projeto{};
    BancoTeste::TearDown();
}

void TelasTeste::CriaUsuario(int id, const std::string& nome, const std::string& login, const std::string& senha,
                             const std::string& direitos, int situacao) {
    ExecutaSQLParametros("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001) values (:a, :b, :c, :d, :e)",
                         VariantArray{id, nome, login, senha.empty() ? std::string() : GeraHashSenha(senha), situacao});
    // The rights are pasted into the statement as they come, so they must form a valid SET list of
    // columns of usuarios.
    if (!direitos.empty()) Sql("update usuarios set " + direitos + " where usu_001 = " + std::to_string(id));
}

void TelasTeste::CriaEmpresa(int id, const std::string& nome) {
    ExecutaSQLParametros("insert into empresas (emp_001, emp_002, emp_003, identificador) values (:a, :b, :b2, 'VANTRE')",
                         VariantArray{id, nome, nome});
}

// The script keeps the two pointers, not copies, so the texts must outlive the dialog; string
// literals do.
void TelasTeste::Supervisor(const char* login, const char* senha) {
    dialogs.OnModal("TfrmConfirmacaoSenha", [login, senha](ModalScreen& s) {
        auto& t = TelaDe<TfrmConfirmacaoSenha>(s);
        t.edUsuario->setText(login);
        t.edSenha->setText(senha);
        t.Confirma();
        // A Tag other than 1 after Confirma gives 2, so the modal call ends either way.
        return t.Tag == 1 ? 1 : 2;
    });
}

}  // namespace vantre::test
