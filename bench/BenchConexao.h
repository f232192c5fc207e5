#pragma once
// The local database of the benchmarks: VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER and
// VANTRE_PGDATABASE (each with its default), as scripts/pg.sh env prints them.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "shell/db/Conexao.h"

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

// A benchmark's own rows on the local database: `limpa` removes them (before seeding and at the
// end), `semeia` writes them. While it lives its connection is the program's shared one.
class BancoBench {
public:
    BancoBench(std::string semeia, std::string limpa) : semeia_(std::move(semeia)), limpa_(std::move(limpa)) {}
    BancoBench(const BancoBench&) = delete;
    BancoBench& operator=(const BancoBench&) = delete;

    // False (and the benchmark skipped with the reason) when the database is not there.
    bool Abre(benchmark::State& state) {
        DefineConexaoBench(c, "vantre_template");
        try {
            c.Connect();
            c.Executa(limpa_);
            c.Executa(semeia_);
        } catch (const Exception& e) {
            state.SkipWithError(e.Message().c_str());
            return false;
        }
        DefineConexaoPadrao(&c);
        return true;
    }
    ~BancoBench() {
        DefineConexaoPadrao(nullptr);
        try {
            if (c.Connected()) c.Executa(limpa_);
        } catch (...) {
        }
    }

    TConexao c;

private:
    std::string semeia_, limpa_;
};

}  // namespace vantre::bench
