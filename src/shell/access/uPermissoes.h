#pragma once
// Who may do what: the users' right columns, the plain refusal, the supervisor confirmation, the
// open cash register test, and the identification of a user by login and password (the password
// verified against its stored hash here, never compared in SQL).

#include <optional>
#include <string>

namespace vantre {

struct UsuarioIdentificado {
    int Id = 0;
    std::string Nome;
    bool Permissao = false;  // the right asked for (false when none was asked)
};

// The active (status 4), not deleted user whose login equals `login` without regard to case and
// whose password verifies against the stored hash; with `coluna`, the value of that right too.
std::optional<UsuarioIdentificado> IdentificaUsuario(const std::string& login, const std::string& senha,
                                                     const std::string& coluna = {});

// True when the active, not deleted user `id_usuario` has the password `senha` (verified against
// its stored hash): the touch screens, where the user is picked from tiles.
bool VerificaSenhaUsuario(int id_usuario, const std::string& senha);

// True when `coluna` is one of the right columns of `usuarios`.
bool ColunaPermissaoValida(const std::string& coluna);
// The logged-in user's own value of a right column.
bool PermissaoUsuario(const std::string& coluna);

// False: "Acesso negado para o usuário %s!" (warning) and a silent abort.
void VerificaPermissaoAcesso(bool flag);
// The supervisor confirmation: an active user holding the right identifies himself. True and his
// id in `id_usuario` when confirmed; false and 0 otherwise.
bool ConfirmacaoSenha(const std::string& campo_permissao, int& id_usuario);
// No open shift in the login record: "Não existe caixa aberto para o usuário <name>!" and a
// silent abort.
void VerificaCaixaAberto();

}  // namespace vantre
