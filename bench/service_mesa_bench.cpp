// The hot paths of table service. Goals: a refresh of a 200-table map (its one query and the panel
// model) at most 20 ms; one line launch in order entry (the code typed, the product prepared, the
// line written with the sale's total, the lines read again) p95 at most 10 ms, and with seven other
// connections launching on the same table at most three times that. Each reports "p95_ms".
#include <benchmark/benchmark.h>

#include <QApplication>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchConexao.h"
#include "service/GradeMesas.h"
#include "service/MapaMesas.h"
#include "service/VendaMesa.h"
#include "service/uControlemesalancamento.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

// Company 93: 200 tables, 150 of them with a sale (open, pre-billed or waiting for the release)
// of 6 lines, 60 open tabs, a waiter, the product of code 789 and the open table 201.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (93, 'BENCH MESAS');"
    "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_mesa, b_funcao_garcom) values"
    " (9301, 'GARCOM BENCH', 'garcombench93', true, true);"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9301, 93, 9301, 0);"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 93, 'UNIDADE', 'UN');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, mat_021)"
    " values (1, 93, 'X-BURGUER', 789, 20, 1, 2), (2, 93, 'REFRIGERANTE', 12, 6, 1, 3);"
    "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001)"
    " select n, 93, 'MESA ' || n, n, case when n % 40 = 0 then 19 else 4 end from generate_series(1, 201) n;"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_015, ven_025, ven_026, cli_001)"
    " select n, 93, n, case when n <= 150 then 'M' else 'C' end,"
    " case when n % 10 = 0 then 21 when n % 15 = 0 then 1 else 8 end, case when n % 15 = 0 then 1 else 0 end,"
    " case when n <= 150 then n end, case when n > 150 then n end, null from generate_series(1, 210) n;"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 93, v, i, 1 + i % 2, 1, 10, 10, 4 from generate_series(1, 210) v, generate_series(1, 6) i;"
    "update venda set ven_009 = 60 where emp_001 = 93;"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_025) values (999, 93, 999, 'M', 8, 201);";

const char* const kLimpa =
    "delete from venda where emp_001=93; delete from mesa where emp_001=93; delete from materiais where emp_001=93;"
    "delete from unidades where emp_001=93; delete from caixa where id_empresa=93;"
    "delete from usuarios where usu_001=9301; delete from empresas where emp_001=93";

void Login() {
    Projeto& p = ProjetoAtual();
    p.iEmp = 93;
    p.iUsuario = 9301;
    p.sUsuario = "GARCOM BENCH";
    p.iIDCaixa = 9301;
}

double P95(std::vector<double> ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
}

void BM_AtualizaMapa200Mesas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    TMapaMesas mapa(b.c);
    TGradeMesas grade;
    grade.resize(1366, 700);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        grade.SetLinhas(mapa.Abre(93, "M"));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["paineis"] = double(grade.Paineis().size());
    state.counters["p95_ms"] = P95(ms);
}
BENCHMARK(BM_AtualizaMapa200Mesas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Launches on table 201 as order entry does, `outras` other connections launching on the same
// table back to back meanwhile (processes of their own). The table's lines are cleared every 40
// launches of this screen (every 4 while the others launch too), as a table of a few dozen lines.
void Lancamentos(benchmark::State& state, int outras) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    std::vector<pid_t> filhos;
    for (int i = 0; i < outras; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            TConexao propria;
            vantre::bench::DefineConexaoBench(propria, "vantre_template");
            propria.Connect();
            DefineConexaoPadrao(&propria);
            ItemMesa item;
            item.id_material = 2;
            item.quantidade = 1;
            item.valor_unit = item.valor_total = 6;
            // What order entry does for each line, back to back: the line written, the account
            // read again.
            TMapaMesas conta(propria);
            for (;;) {
                LancaItemMesa(propria, 93, 999, "M", item, 0, false);
                conta.Abre(93, "M", 201);
            }
        }
        filhos.push_back(pid);
    }
    std::vector<double> ms;
    {
        TfrmControlemesalancamento tela(nullptr, "M", 201);
        for (auto _ : state) {
            const auto inicio = std::chrono::steady_clock::now();
            tela.edProdutoExit("789");
            tela.btInserirClick();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            state.SetIterationTime(s);
            ms.push_back(s * 1000);
            if (ms.size() % (outras ? 4 : 40) == 0) {
                state.PauseTiming();
                b.c.Executa("begin; select 1 from venda where emp_001 = 93 and ven_001 = 999 for update;"
                            " delete from vendaitem where emp_001 = 93 and ven_001 = 999; commit");
                tela.AtualizaVenda();
                state.ResumeTiming();
            }
        }
    }
    for (pid_t p : filhos) kill(p, SIGKILL);
    for (pid_t p : filhos) waitpid(p, nullptr, 0);
    state.counters["p95_ms"] = P95(ms);
}

void BM_LancamentoItemMesa(benchmark::State& state) { Lancamentos(state, 0); }
BENCHMARK(BM_LancamentoItemMesa)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LancamentoItemMesaOitoConexoes(benchmark::State& state) { Lancamentos(state, 7); }
BENCHMARK(BM_LancamentoItemMesaOitoConexoes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
