#pragma once
// What power a database role has over the server: the one query that reads it and the message that
// refuses such a role. The program's connections run it on their own role right after connecting;
// "vantre-setup banco" runs it on the roles it makes, after taking their powers away.

#include <functional>
#include <string>

namespace vantre {

// One row for the role named by $1 (the session's own role when $1 is NULL), none when there is no
// such role. Columns: 0 the role's name; 1..5 whether it, or any role it is a member of (directly or
// through other roles, inherited or not: it may SET ROLE to any of them), is a superuser, creates
// roles, creates databases, starts replication, bypasses row security; 6..8 whether it is a member of
// pg_read_server_files, pg_write_server_files, pg_execute_server_program; 9 the roles other than
// itself that carry one of those powers, in double quotes, joined by ", " (NULL: none).
extern const char* const kSqlPoderesPapel;

// The refusal's text for the row of kSqlPoderesPapel, each column given as the server's text ("t",
// "f", the names); empty when the role has no power over the server.
std::string MensagemPoderesPapel(const std::function<std::string(int coluna)>& coluna);

}  // namespace vantre
