#pragma once
// The local database of the benchmarks: VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER and
// VANTRE_PGDATABASE (each with its default), as scripts/pg.sh env prints them.

#include <cstdlib>
#include <string>

#include "shell/Conexao.h"

namespace vantre::bench {

inline std::string Env(const char* name, const char* def) {
    const char* v = std::getenv(name);
    return v && *v ? v : def;
}

// Sets the connection's values from the environment (the database defaulting to `banco`).
inline void DefineConexaoBench(TConexao& c, const char* banco) {
    c.Server = Env("VANTRE_PGHOST", "127.0.0.1");
    c.Port = Env("VANTRE_PGPORT", "5432");
    c.UserName = Env("VANTRE_PGUSER", "postgres");
    c.Database = Env("VANTRE_PGDATABASE", banco);
}

}  // namespace vantre::bench
