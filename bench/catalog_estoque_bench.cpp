// The stock adjustment's save of 100 lines (every line a movement and a sector balance, the batch
// one transaction), and the query of "Estoque atual" (report 1) over a company with 20,000
// products, each with balances in two sectors (40,000 rows). Reports the 95th percentile as "p95_ms",
// and the report beside a plain read of its rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchConexao.h"
#include "BenchRegua.h"
#include "base/DateTime.h"
#include "catalog/LoteEstoque.h"
#include "catalog/RelatoriosEstoque.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uEstoque.h"

namespace {

using namespace vantre;

// Runs one statement at a time, so companies, sectors and products precede the rows that point at
// them. Parity splits the products: product 1 falls in category 2, product 2 in category 1, 10,000
// in each.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (94, 'BENCH ESTOQUE');"
    "insert into usuarios (usu_001, usu_002, usu_003) values (9401, 'BENCH', 'benchestoque');"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 94, 'UNIDADE', 'UN'), (2, 94, 'QUILO', 'KG');"
    "insert into categoria (cat_001, emp_001, cat_002) values (1, 94, 'LANCHES'), (2, 94, 'BEBIDAS');"
    "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 94, 'GERAL'), (2, 94, 'COZINHA');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001, id_setor)"
    " select g, 94, 'PRODUTO ' || g, g::text, 10, 4, 1 + g % 2, 1 + g % 2, 1 from generate_series(1, 20000) g;"
    "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade)"
    " select g, s, 94, g % 50 from generate_series(1, 20000) g, generate_series(1, 2) s;"
    "analyze materiais; analyze setor_estoque_material";

// Goes from the dependent rows up to the company. It also empties movimentoestoque, which the seed
// never writes but the timed adjustments do. BancoBench runs it before seeding too, so leftovers
// of an interrupted run cannot collide with the fixed keys.
const char* const kLimpa =
    "delete from movimentoestoque where id_empresa = 94; delete from setor_estoque_material where id_empresa = 94;"
    "delete from materiais where emp_001 = 94; delete from setor_estoque where id_empresa = 94;"
    "delete from categoria where emp_001 = 94; delete from unidades where emp_001 = 94;"
    "delete from usuarios where usu_001 = 9401; delete from empresas where emp_001 = 94";

// Company and user are the ones kSemeia inserts; the ids have to change together here, there and
// in kLimpa.
void Projeto94() {
    Projeto& p = ProjetoAtual();
    p.iEmp = 94;
    p.iUsuario = 9401;
    p.sUsuario = "BENCH";
}

double P95(std::vector<double> ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
}

double Ms(std::chrono::steady_clock::time_point inicio) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
}

// Nothing is undone between iterations, so each save works on top of the earlier ones; the
// clean-up waits for the destructor of b.
void BM_AjusteCemLinhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Projeto94();
    std::vector<LinhaMovimentoEstoque> linhas;
    // Products 97, 194 and so on to 9700, distinct and within the seeded 20,000, so no two lines
    // share a product. The 33 multiples of 3 carry "S", the other 67 "E".
    for (int i = 1; i <= 100; ++i) linhas.push_back({i * 97, i % 3 ? "E" : "S", 1.5, 1 + i % 2, 0});
    const TDateTime data = EncodeDate(2026, 12, 16);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        const bool ok = GravaLoteEstoque([&] { MovimentaEstoqueLote(linhas, "M", "", 9401, data); }, "bench");
        ms.push_back(Ms(inicio));
        // SkipWithError only marks the run; the return is what leaves the loop.
        if (!ok) {
            state.SkipWithError("the batch failed");
            return;
        }
    }
    state.counters["p95_ms"] = P95(ms);
}
BENCHMARK(BM_AjusteCemLinhas)->Unit(benchmark::kMillisecond)->Iterations(30);

// Beside it, in turn, its yardstick: the same rows' own columns read plainly (products and their
// sector balances, no names looked up, no order).
void BM_EstoqueAtualVinteMil(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Projeto94();
    FiltroRelatorioEstoque filtro;
    filtro.id_empresa = 94;
    filtro.id_categoria = int(state.range(0));
    std::string leitura =
        "select m.mat_001, m.mat_004, m.mat_003, m.cat_001, m.uni_001, sem.quantidade, m.mat_015, m.mat_014,"
        " sem.id_setor from materiais m join setor_estoque_material sem on sem.id_material = m.mat_001"
        " and sem.id_empresa = m.emp_001 where m.emp_001 = :emp";
    VariantArray parametros{94};
    // Argument 0 adds no condition; 1 keeps the even products, 20,000 rows. The value is pushed
    // after the company's, in the order the names appear in the text.
    if (filtro.id_categoria > 0) {
        leitura += " and m.cat_001 = :categoria";
        parametros.push_back(filtro.id_categoria);
    }
    std::vector<double> passo, regua;
    int linhas = 0, lidas = 0;
    for (auto _ : state) {
        // Building the statement, opening it, counting its rows and releasing q all fall inside
        // the timing; the yardstick opens, counts and releases in the same way.
        const double ms = vantre::bench::Cronometra([&] {
            const ConsultaRelatorioEstoque c = ConsultaRelatorio(reEstoqueAtual, filtro);
            TQuery q;
            AbreConsultaRelatorio(q, c);
            linhas = q.RecordCount();
        });
        // Expects seconds, and gets the report's share alone, which keeps the yardstick out of the
        // benchmark's time.
        state.SetIterationTime(ms / 1000);
        passo.push_back(ms);
        regua.push_back(vantre::bench::Cronometra([&] {
            TQuery q;
            AbreSQL(q, leitura, parametros);
            lidas = q.RecordCount();
        }));
    }
    // Compares the counts of the last iteration: with different rows the ratio would set unequal
    // work side by side, so the run is marked as failed.
    if (lidas != linhas) state.SkipWithError("the yardstick read other rows");
    state.counters["linhas"] = linhas;
    state.counters["p95_ms"] = P95(passo);
    vantre::bench::ReportaRegua(state, passo, regua);
}
// Every category (40,000 lines), then one of the two.
BENCHMARK(BM_EstoqueAtualVinteMil)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
