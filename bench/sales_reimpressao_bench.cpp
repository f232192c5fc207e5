// The sale list of the reprint and cancellation screen (a day, and the whole month) and the
// returns search (the whole month, and one sale number) over a month of 10,000 closed sales with
// three lines each, their closings and cash movements (some in two shifts), a few cancelled, a
// tenth partly returned and a few fully. Goals: the list under 50 ms, the search under 100 ms.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"

#include <string>

#include "base/DateTime.h"
#include "sales/DevolucaoVenda.h"
#include "sales/uReimprimirCancelarCupom.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

// Sale n closes on day 1 + n / 345 of December 2026 (days 1 to 29).
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (93, 'BENCH REIMPRESSAO') on conflict do nothing;"
    "insert into usuarios (usu_001, usu_002, usu_003) values (9301, 'BENCH', 'reimpressao93') on conflict do nothing;"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 93, 'DINHEIRO', 1);"
    "insert into clientes (cli_001, emp_001, cli_002) select n, 93, 'CLIENTE ' || n from generate_series(1, 500) n;"
    "insert into materiais (mat_001, emp_001, mat_003, mat_008) select n, 93, 'PRODUTO ' || n, 10"
    " from generate_series(1, 3) n;"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, id_situacao)"
    " select n, 93, 9301, 0, case when n = 30 then 4 else 1 end from generate_series(1, 30) n;"
    "insert into venda (ven_001, emp_001, ven_029, ven_004, ven_024, sit_001, ven_009, numero_cupom, cli_001,"
    " usu_001_1, tipofiscal)"
    " select n, 93, n, timestamp '2026-12-01 08:00' + (n / 345) * interval '1 day' + (n % 345) * interval '2 minutes',"
    " (array['M','D','B','C','P'])[n % 5 + 1], case when n % 100 = 0 then 2 else 1 end, 30, n,"
    " case when n % 3 = 0 then n % 500 + 1 end, 9301, case when n % 4 = 0 then 'NFCE' end"
    " from generate_series(1, 10000) n;"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 93, v, i, i, 1, 10, 10, 4 from generate_series(1, 10000) v, generate_series(1, 3) i;"
    "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, sit_001)"
    " select n, 93, n, v.ven_004 + interval '30 minutes', 30, v.sit_001 from generate_series(1, 10000) n"
    " join venda v on v.emp_001 = 93 and v.ven_001 = n;"
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
    " id_encerravenda, item_encerravenda, classificacao)"
    " select n / 345 + 1, 93, n, 'E', 30, 1, n, n, 1, 'V' from generate_series(1, 10000) n;"
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
    " id_encerravenda, item_encerravenda, classificacao)"
    " select 30, 93, 20000 + n, 'E', 1, 1, n, n, 1, 'V' from generate_series(1, 10000) n where n % 50 = 0;"
    "insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, quantidade, id_caixa)"
    " select v, 93, i, 1, 30 from generate_series(1, 10000) v, generate_series(1, 3) i"
    " where v % 10 = 0 and (i = 1 or v % 70 = 0);"
    "analyze venda; analyze vendaitem; analyze encerravenda; analyze caixaitem; analyze devolucaoitem;";

// Rows that name others go before the rows they name: returns and cash movements first, then
// closings, lines and sales, then registers, products, customers and payment forms, the company
// last. Keep that order when the seed gains a table. The user row is seeded without a company, so
// it is removed by its own number.
const char* const kLimpa =
    "delete from devolucaoitem where id_empresa=93; delete from caixaitem where id_empresa=93;"
    "delete from encerravendaitem where emp_001=93; delete from encerravenda where emp_001=93;"
    "delete from vendaitem where emp_001=93; delete from venda where emp_001=93; delete from caixa where id_empresa=93;"
    "delete from materiais where emp_001=93; delete from clientes where emp_001=93;"
    "delete from formapgto where emp_001=93; delete from usuarios where usu_001=9301;"
    "delete from empresas where emp_001=93";

// Times one opening of the sale list for days `de` to `ate` of December 2026. The seeding, the
// connection and the filter stay outside the loop, so only the statement and the reading of its
// count are measured. The company is passed as an argument here, so the current project is left
// unset, unlike in Busca.
void Lista(benchmark::State& state, int de, int ate, bool cancelamento) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    FiltroVendasReimpressao f;
    f.data_inicial = EncodeDate(2026, 12, de);
    f.data_final = EncodeDate(2026, 12, ate);
    f.modo_cancelamento = cancelamento;
    TQuery q(b.c);
    // One query object is opened again in each pass, as a screen does when its filter is applied
    // again.
    for (auto _ : state) {
        AbreVendasReimpressao(q, f, 93);
        // The count is handed to the library so that the compiler cannot drop it as an unused
        // result.
        benchmark::DoNotOptimize(q.RecordCount());
    }
    // Rows of the last opening, shown beside the time: a fast figure with few or no rows means
    // that the filter missed the seed.
    state.counters["linhas"] = q.RecordCount();
}
// By the seed's n / 345 rule day 15 holds sales 4830 to 5174, which is 345 of the 10,000. The
// latest of them opens at 19:28 and closes at 19:58, so no closing slips into the next day.
void BM_ListaReimpressaoUmDia(benchmark::State& state) { Lista(state, 15, 15, false); }
// The seed ends on day 29 (10000 / 345 = 28), so days 1 to 31 take in the whole data set.
void BM_ListaReimpressaoMes(benchmark::State& state) { Lista(state, 1, 31, false); }
// Same range as the month above with only the mode changed, so the difference between the two
// figures is the cost of the mode. The seed gives situation 2 to every hundredth sale, 100 in all.
void BM_ListaCancelamentoMes(benchmark::State& state) { Lista(state, 1, 31, true); }
// The goals are to be read against the wall-clock column: the CPU column counts this process only
// and leaves out the work done by the database server.
BENCHMARK(BM_ListaReimpressaoUmDia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaReimpressaoMes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaCancelamentoMes)->Unit(benchmark::kMillisecond);

// Times the returns search over the whole month; the callers vary only the filter and its term.
void Busca(benchmark::State& state, FiltroDevolucao filtro, const char* termo) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    // The search has no company parameter, so the current project must point at the seeded company
    // before the first opening.
    ProjetoAtual().iEmp = 93;
    TQuery q(b.c);
    for (auto _ : state) {
        AbreVendasDevolucao(q, EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 31), filtro, termo);
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.counters["linhas"] = q.RecordCount();
}
void BM_BuscaDevolucaoMes(benchmark::State& state) { Busca(state, FiltroDevolucao::Cliente, ""); }
// The term is in lower case while the seed writes 'CLIENTE 12', so finding rows depends on the
// search ignoring case; the row counter tells. Taken as a prefix it fits customers 12 and 120 to
// 129.
void BM_BuscaDevolucaoCliente(benchmark::State& state) { Busca(state, FiltroDevolucao::Cliente, "cliente 12"); }
// The seed gives a sale the same value as key, number and receipt number, so 5001 means one sale
// whichever is compared. It falls on day 15 (5001 / 345 = 14), is not cancelled and has nothing
// returned.
void BM_BuscaDevolucaoNumero(benchmark::State& state) { Busca(state, FiltroDevolucao::NumeroVenda, "5001"); }
BENCHMARK(BM_BuscaDevolucaoMes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaDevolucaoCliente)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaDevolucaoNumero)->Unit(benchmark::kMillisecond);

}  // namespace
