// The products-sold report (report 0 of the sales reports) over May 2026, a month of 1,000 closed
// sales of 20 lines each (20,000 lines; a tenth of the sales paid in two shifts), from the query to
// the laid-out pages; and the accumulated financial chart over the 13 months to May 2026, each month
// as busy, with received receivables beside the closings. Reports the 95th percentile as "p95_ms".
#include <benchmark/benchmark.h>

#include "BenchConexao.h"
#include "base/DateTime.h"
#include "finance/RelatoriosVendas.h"
#include "finance/uGraficoVendas.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (95, 'BENCH RELATORIOS');"
    "insert into usuarios (usu_001, usu_002, usu_003) values (95, 'BENCH', 'bench95');"
    "insert into categoria (cat_001, emp_001, cat_002) select c, 95, 'CATEGORIA ' || c from generate_series(1, 10) c;"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001)"
    " select p, 95, 'PRODUTO ' || p, lpad(p::text, 5, '0'), 5 + p % 40, 2 + p % 15, 1 + p % 10"
    " from generate_series(1, 200) p;"
    // Two shifts a month, 13 months from May 2025.
    "insert into caixa (id_caixa, id_empresa, id_usuario, data_abertura, id_situacao)"
    " select s, 95, 95, timestamp '2025-05-01 08:00' + ((s - 1) / 2) * interval '1 month' + ((s - 1) % 2) * interval"
    " '15 days', 1 from generate_series(1, 26) s;"
    // 1,000 sales a month, spread over its days.
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009)"
    " select v, 95, v, (array['B','M','C','D','P'])[1 + v % 5], 1, timestamp '2025-05-01 10:00' + ((v - 1) / 1000) *"
    " interval '1 month' + ((v - 1) % 1000) * interval '40 minutes', 0 from generate_series(1, 13000) v;"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 95, v, i, 1 + (v * 7 + i * 13) % 200, 1 + i % 3, 10, 10 * (1 + i % 3), case when i = 20 and v % 9 = 0 then"
    " 2 else 4 end from generate_series(1, 13000) v, generate_series(1, 20) i;"
    "update venda set ven_009 = t.total from (select ven_001, sum(ite_005) as total from vendaitem where emp_001 = 95"
    " and sit_001 = 4 group by 1) t where venda.emp_001 = 95 and venda.ven_001 = t.ven_001;"
    "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, sit_001)"
    " select ven_001, 95, ven_001, ven_004, ven_009, 1 from venda where emp_001 = 95;"
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, id_formapgto, id_venda, classificacao)"
    " select 1 + 2 * ((ven_001 - 1) / 1000) + (case when extract(day from ven_004) >= 16 then 1 else 0 end), 95,"
    " ven_001, 'E', ven_009, ven_004, 1, ven_001, 'V' from venda where emp_001 = 95;"
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, id_formapgto, id_venda, classificacao)"
    " select 2 + 2 * ((ven_001 - 1) / 1000), 95, 100000 + ven_001, 'E', 1, ven_004, 1, ven_001, 'V' from venda"
    " where emp_001 = 95 and ven_001 % 10 = 0;"
    "insert into creceber (id_empresa, data, data_vencimento, valor, valor_pago, id_situacao)"
    " select 95, timestamp '2025-05-01 12:00' + r * interval '2 hours', timestamp '2025-05-10' + r * interval '2 hours',"
    " 50, 50, 7 from generate_series(1, 4000) r;"
    "analyze venda; analyze vendaitem; analyze caixaitem; analyze encerravenda; analyze creceber; analyze materiais;"
    " analyze caixa";

// Rows that refer to others go first: sale lines before sales, products before their categories,
// and the company last. The conditions keep to company 95 and user 95, so a new table in the seed
// needs its own delete here, placed before the tables it refers to.
const char* const kLimpa =
    "delete from caixaitem where id_empresa = 95; delete from encerravenda where emp_001 = 95;"
    " delete from vendaitem where emp_001 = 95; delete from venda where emp_001 = 95;"
    " delete from creceber where id_empresa = 95; delete from caixa where id_empresa = 95;"
    " delete from materiais where emp_001 = 95; delete from categoria where emp_001 = 95;"
    " delete from usuarios where usu_001 = 95; delete from empresas where emp_001 = 95";

// Shared frame of both benchmarks: it opens the seeded database, selects the company and hands f
// to MedeIteracoes as the measured work. f receives the state so that it can set counters and
// report an error itself.
template <class F>
void Mede(benchmark::State& state, F&& f) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    // When the database can't be opened, the function leaves before the current company is changed
    // or f is run.
    if (!b.Abre(state)) return;
    // The company is shared project state and has to be set before f runs: the report filter and
    // the chart call below carry dates but no company.
    ProjetoAtual().iEmp = 95;
    // The first function, the preparation, is empty because the report and the chart just read;
    // nothing has to be put back between iterations, unlike a benchmark that pays or settles
    // accounts.
    vantre::bench::MedeIteracoes(state, [] {}, [&] { f(state); });
}

void BM_RelatorioProdutosVendidosMes(benchmark::State& state) {
    Mede(state, [](benchmark::State& s) {
        FiltroRelatorioVendas f;
        f.inicio = EncodeDate(2026, 5, 1);
        f.fim = EncodeDate(2026, 5, 31);
        // A new report for each iteration, so pages of the previous one can't add to the count,
        // and its construction is part of the measured work.
        TPreparedReport r;
        // An empty result is reported as an error, since a report without lines would otherwise
        // pass for a very fast one. The seed's last sale of the month is on 29 May at 04:00,
        // inside the period asked for.
        if (!PreparaRelatorioVenda(rvProdutosVendidos, f, r)) s.SkipWithError("sem linhas");
        s.counters["paginas"] = double(r.Pages.size());
    });
}

void BM_GraficoFinanceiro13Meses(benchmark::State& state) {
    Mede(state, [](benchmark::State& s) {
        TQuery q;
        if (!AbreGraficoFinanceiro(q, EncodeDate(2025, 5, 1), EncodeDate(2026, 5, 31))) s.SkipWithError("sem linhas");
        // Counts the rows the query returned; each iteration overwrites the value, so the last one
        // is what is shown.
        s.counters["meses"] = q.RecordCount();
    });
}

// With manual time the library counts the seconds reported for each iteration instead of its own
// clock, which keeps the seeding out of the result.
BENCHMARK(BM_RelatorioProdutosVendidosMes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GraficoFinanceiro13Meses)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
