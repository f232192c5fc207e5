/*
 * Decides whether a user may do something, by reading right columns of usuarios and checking
 * passwords against stored hashes. A right's column name passes through ColunaVerificada before it
 * is joined into a query here, while logins and ids travel as parameters. Callers can get a right
 * as a bool and hand it to VerificaPermissaoAcesso, or open the confirmation dialog to have
 * someone identify himself. The logged-in user and his cash register come from ProjetoAtual, so
 * the login must have filled it first.
 */
#include "shell/access/uPermissoes.h"

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/PasswordHash.h"
#include "base/Text.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"

namespace vantre {

namespace {
// Entries must stay in lower case: ColunaPermissaoValida lowers only the name it is given, so an
// entry with a capital would match nothing. A new right column has to be added here before the
// queries below accept it.
const char* const kColunasPermissao[] = {
    "b_acesso_venda_balcao", "b_acesso_venda_comanda", "b_acesso_venda_delivery", "b_acesso_venda_mesa",
    "b_acesso_venda_pdv", "b_acesso_venda_touch", "b_acesso_venda_cnoturna", "b_funcao_garcom",
    "b_funcao_entregador", "b_funcao_vendedor", "b_acesso_caixa", "b_alteracao_estoque", "b_acesso_produtos",
    "b_acesso_clientes", "b_acesso_usuarios", "b_acesso_configuracao", "b_acesso_cpagar_creceber",
    "b_acesso_mov_caixa", "b_acesso_abertura_caixa", "b_acesso_devolucao", "b_acesso_promocao", "b_acesso_nfe",
    "b_permite_transferencia_estoque", "b_permite_visualizar_todos_caixas", "b_permite_acesso_gerador_relatorio",
    "b_permite_preco_custo", "b_permite_relatorio", "b_reabrir_mesa_comanda", "b_transferencia_mesa",
    "b_permite_transferencia_item", "b_permite_fechamento_mesa_comanda", "b_permite_prefechamento_mesa_comanda",
    "b_cancelamento_mesa", "b_permite_juntar_mesa_comanda", "b_permite_pag_antecipado_mesa_comanda",
    "b_permite_quantidade_mesa_comanda", "b_permite_desconto_item_mesa_comanda",
    "b_permite_reimpressao_mesa_comanda", "b_cancelamento_delivery", "b_cancelamento_pdv",
    "b_cancelamento_balcao", "b_alteracao_precou_venda", "b_libera_venda_conta_atraso", "b_adm"};
}  // namespace

bool ColunaPermissaoValida(const std::string& coluna) {
    const std::string c = LowerCase(coluna);
    for (const char* k : kColunasPermissao)
        if (c == k) return true;
    return false;
}

static std::string ColunaVerificada(const std::string& coluna) {
    // SQL parameters can stand for values but not for column names, so the name itself goes into
    // the query text; a name outside the list throws before that text is built.
    if (!ColunaPermissaoValida(coluna)) throw Exception("Permissão desconhecida: " + coluna);
    return LowerCase(coluna);
}

std::optional<UsuarioIdentificado> IdentificaUsuario(const std::string& login, const std::string& senha,
                                                     const std::string& coluna) {
    // Without a right to check, the literal false fills the PERMISSAO column, so the read further
    // down works in both cases; "B_ADM" becomes "USU.b_adm".
    const std::string direito = coluna.empty() ? std::string("false") : "USU." + ColunaVerificada(coluna);
    TQuery q;
    q.SQL.Add(" SELECT USU.USU_001, USU.USU_002, USU.USU_004, " + direito + " AS PERMISSAO ");
    q.SQL.Add(" FROM USUARIOS USU ");
    q.SQL.Add(" WHERE upper(USU.USU_003) = upper(:USUARIO) ");
    q.SQL.Add("   AND USU.SIT_001 = 4 ");
    q.SQL.Add("   AND USU.DAT_001_3 IS NULL ");
    q.ParamByName("USUARIO") = login;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // The query may return several rows, so a wrong password moves on to the next one instead
        // of ending the search.
        if (!VerificaSenha(senha, q.FieldByName("usu_004").AsString())) continue;
        return UsuarioIdentificado{q.FieldByName("usu_001").AsInteger(), q.FieldByName("usu_002").AsString(),
                                   q.FieldByName("permissao").AsBoolean()};
    }
    return std::nullopt;
}

bool VerificaSenhaUsuario(int id_usuario, const std::string& senha) {
    std::string hash;
    if (!BuscaValorString(hash, "select usu_004 from usuarios where usu_001 = :usu and sit_001 = 4 and dat_001_3 is null",
                          {id_usuario}, "", false))
        return false;
    return VerificaSenha(senha, hash);
}

bool PermissaoUsuario(const std::string& coluna) {
    bool valor = false;
    BuscaValorBoolean(valor, "select " + ColunaVerificada(coluna) + " from usuarios where usu_001 = :usu",
                      {ProjetoAtual().iUsuario}, "", false);
    return valor;
}

void VerificaPermissaoAcesso(bool flag) {
    if (flag) return;
    MessageBox(Format("Acesso negado para o usuário %s!", {ProjetoAtual().sUsuario}), "Atenção", DialogIcon::Warning);
    Abort();
}

bool ConfirmacaoSenha(const std::string& campo_permissao, int& id_usuario) {
    TfrmConfirmacaoSenha tela(nullptr, campo_permissao);
    ExibeModal(tela, "TfrmConfirmacaoSenha");
    // The id is copied even when the dialog was not confirmed; Tag 1 alone means success.
    id_usuario = tela.id_usuario_retorno;
    return tela.Tag == 1;
}

void VerificaCaixaAberto() {
    if (ProjetoAtual().iIDCaixa != 0) return;
    MessageBox("Não existe caixa aberto para o usuário " + ProjetoAtual().sUsuario + "!", "Atenção",
               DialogIcon::Information);
    Abort();
}

}  // namespace vantre
