// The hot paths of table service. Goals: a refresh of a 200-table map (its one query and the panel
// model) at most 20 ms; one line launch in order entry (the code typed, the product prepared, the
// line written with the sale's total, the lines read again) p95 at most 10 ms, and with seven other
// connections launching on the same table at most three times that. Each reports "p95_ms".
#include <benchmark/benchmark.h>


#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchConexao.h"
#include "BenchMesas.h"
#include "service/mesa/GradeMesas.h"
#include "service/mesa/MapaMesas.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControlemesalancamento.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;
using vantre::bench::kLimpaMesas;
using vantre::bench::kSemeiaMesas;
using vantre::bench::LoginMesas;
using vantre::bench::P95;

void BM_AtualizaMapa200Mesas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeiaMesas, kLimpaMesas);
    if (!b.Abre(state)) return;
    LoginMesas();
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
    vantre::bench::BancoBench b(kSemeiaMesas, kLimpaMesas);
    if (!b.Abre(state)) return;
    LoginMesas();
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
