// AbreSQL of a one-row query, the program's most used procedure, on a local database.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"

#include <cstdlib>
#include <string>

#include "shell/db/Funcao_DB.h"

namespace {

// The connection is opened before the timed loop, so the figure holds the query, its one row and
// the reading of nome as text. When Connect throws, SkipWithError records the message and the
// return keeps the loop from running on a closed connection.
void BM_AbreSQLUmaLinha(benchmark::State& state) {
    vantre::TConexao c;
    vantre::bench::DefineConexaoBench(c, "postgres");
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
