// The sale total (fn_calcula_total_venda) on a 50-line sale, and a line insert followed by the
// total, as the order screens run them after every change of a table's lines.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "shell/db/Funcao_DB.h"

namespace {

using namespace vantre;

// Company 91 with sale 1 of 50 lines; removed at the end.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (91, 'BENCH') on conflict do nothing;"
    "insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 91, 'M', 8);"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 91, 1, n, n, 1, 10 + n, 10 + n, case when n % 10 = 0 then 2 else 4 end"
    " from generate_series(1, 50) n";

const char* const kLimpa =
    "delete from venda where emp_001=91; delete from empresas where emp_001=91";

void BM_TotalVenda50Linhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    TQuery q(b.c);
    for (auto _ : state) {
        // The function's result has no alias, so it is read by position with Value(0).
        AbreSQL(q, "select fn_calcula_total_venda(:idvenda,:idempresa);", {1, 91});
        benchmark::DoNotOptimize(q.Value(0).AsFloat());
    }
}
BENCHMARK(BM_TotalVenda50Linhas)->Unit(benchmark::kMillisecond);

// Each iteration must start from the same 50 lines: the line added here is deleted again before
// the next one. Without the delete the sale would grow and the total would take longer the more
// iterations the library chose to run.
void BM_InsereLinhaComTotal(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    TQuery q(b.c);
    for (auto _ : state) {
        // The new line agrees with itself, quantity 2 at 5.5 making 11, and its ite_001 comes back
        // in item, which the delete below needs to find it.
        const auto item = InsereComProximoId(b.c, "vendaitem", "ite_001", {{"emp_001", 91}, {"ven_001", 1}},
                                             {{"mat_001", 7}, {"ite_002", 2.0}, {"ite_003", 5.5}, {"ite_005", 11.0}});
        AbreSQL(q, "select fn_calcula_total_venda(:idvenda,:idempresa);", {1, 91});
        benchmark::DoNotOptimize(q.Value(0).AsFloat());
        // The delete is housekeeping and stays outside the measured time, which covers the insert
        // and the total alone.
        state.PauseTiming();
        ExecutaSQLParametros("delete from vendaitem where emp_001=91 and ven_001=1 and ite_001=:item",
                             {Variant(static_cast<long long>(item))}, b.c);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsereLinhaComTotal)->Unit(benchmark::kMillisecond);

}  // namespace
