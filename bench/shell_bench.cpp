// AbreSQL of a one-row query, the program's most used procedure, on a local database.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "shell/Funcao_DB.h"

namespace {

std::string Env(const char* name, const char* def) {
    const char* v = std::getenv(name);
    return v && *v ? v : def;
}

void BM_AbreSQLUmaLinha(benchmark::State& state) {
    vantre::TConexao c;
    c.Server = Env("VANTRE_PGHOST", "127.0.0.1");
    c.Port = Env("VANTRE_PGPORT", "5432");
    c.UserName = Env("VANTRE_PGUSER", "postgres");
    c.Database = Env("VANTRE_PGDATABASE", "postgres");
    try {
        c.Connect();
    } catch (const vantre::Exception& e) {
        state.SkipWithError(e.Message().c_str());
        return;
    }
    vantre::TQuery q(c);
    for (auto _ : state) {
        const bool tem = vantre::AbreSQL(q, "select 1::int as id, 'Cuiabá'::varchar(60) as nome, 12.5::numeric(15,2) "
                                            "as taxa, now()::timestamp(0) as data");
        benchmark::DoNotOptimize(tem);
        benchmark::DoNotOptimize(q.FieldByName("nome").AsString());
    }
}
BENCHMARK(BM_AbreSQLUmaLinha);

}  // namespace

BENCHMARK_MAIN();
