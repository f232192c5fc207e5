/*
 * Reads the powers of one database role in a single row and turns that row into a refusal, or into
 * an empty text when there is nothing to refuse. The query and the function are tied together by
 * column position only, so a change in the select list needs the same change in the function.
 */
#include "shell/db/PoderesPapel.h"

#include <vector>

namespace vantre {

// pg_has_role(..., 'MEMBER') follows every membership, those of NOINHERIT roles too, and holds for the
// role itself; for a superuser it holds for every role.
const char* const kSqlPoderesPapel =
    "select r.rolname, bool_or(g.rolsuper), bool_or(g.rolcreaterole), bool_or(g.rolcreatedb),"
    " bool_or(g.rolreplication), bool_or(g.rolbypassrls),"
    " pg_has_role(r.oid, 'pg_read_server_files', 'MEMBER'), pg_has_role(r.oid, 'pg_write_server_files', 'MEMBER'),"
    " pg_has_role(r.oid, 'pg_execute_server_program', 'MEMBER'),"
    " string_agg('\"' || g.rolname || '\"', ', ' order by g.rolname)"
    " filter (where g.oid <> r.oid and not r.rolsuper and (g.rolsuper or g.rolcreaterole or g.rolcreatedb"
    " or g.rolreplication or g.rolbypassrls"
    " or g.rolname in ('pg_read_server_files', 'pg_write_server_files', 'pg_execute_server_program')))"
    " from pg_roles r join pg_roles g on pg_has_role(r.oid, g.oid, 'MEMBER')"
    " where r.rolname = coalesce($1::text, current_user) group by r.oid, r.rolname, r.rolsuper";

std::string MensagemPoderesPapel(const std::function<std::string(int coluna)>& coluna) {
    // Only the text "t" counts as yes; "f" and an empty text both count as no.
    auto sim = [&](int c) { return coluna(c) == "t"; };
    std::vector<std::string> poderes;
    if (sim(1)) {
        // The other powers are left out because a superuser passes every membership test, so all
        // of them would be listed.
        poderes.push_back("é superusuário");
    } else {
        // The order follows columns 2 to 8 of the query: column 2 reads nomes[0] and column 8
        // reads nomes[6].
        const char* const nomes[] = {"cria usuários",
                                     "cria bancos de dados",
                                     "inicia replicação",
                                     "ignora a segurança por linha",
                                     "lê arquivos do servidor",
                                     "grava arquivos do servidor",
                                     "executa programas no servidor"};
        for (int c = 2; c <= 8; ++c)
            if (sim(c)) poderes.push_back(nomes[c - 2]);
    }
    if (poderes.empty()) return {};
    std::string lista;
    // Joins with commas and a final "e": three powers give "a, b e c", two give "a e b".
    for (size_t i = 0; i < poderes.size(); ++i)
        lista += (i == 0 ? "" : i + 1 == poderes.size() ? " e " : ", ") + poderes[i];
    // Needs the callback to give an empty text for NULL, which is what the query returns when the
    // powers are the role's own.
    if (const std::string via = coluna(9); !via.empty()) lista += ", por ser membro de " + via;
    return "O usuário do banco de dados \"" + coluna(0) + "\" tem poderes sobre o servidor (" + lista +
           ") e o sistema não trabalha com ele. Crie o usuário próprio do sistema com \"vantre-setup banco\" e "
           "informe-o no arquivo CONF/SERVER.XML.";
}

}  // namespace vantre
