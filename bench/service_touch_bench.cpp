// The hot paths of touch table service. Goals: a refresh of the touch map of 200 tables with the
// line counts (the query, the tiles, the selected account's lines) at most 20 ms; an order of 10
// lines with options written with the sale's total at most 50 ms. Each reports "p95_ms".
#include <benchmark/benchmark.h>


#include <chrono>
#include <string>
#include <vector>

#include "BenchConexao.h"
#include "BenchMesas.h"
#include "service/mesa/VendaMesa.h"
#include "service/touch/uVendaTouch.h"

namespace {

using namespace vantre;
using vantre::bench::P95;

// The extra rows are appended to the shared seed, which must therefore end with a semicolon. The
// two options together cost 4.00, the amount the order below adds to a line.
const std::string kSemeia = std::string(vantre::bench::kSemeiaMesas) +
                            "insert into opcional (id_opcional, id_empresa, descricao, valor) values"
                            " (1, 93, 'BACON', 2.50), (2, 93, 'OVO', 1.50);";
// The reverse of the seed: options chosen on lines go first, then the options, then what the
// shared cleanup removes.
const std::string kLimpa = "delete from vendaitemopcional where id_empresa=93; delete from opcional where"
                           " id_empresa=93;" + std::string(vantre::bench::kLimpaMesas);

void BM_MapaTouch200Mesas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    vantre::bench::LoginMesas();
    TfrmVendaTouch tela(nullptr);
    tela.resize(1024, 768);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        tela.Atualiza();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        // The library takes seconds and keeps only the total, so each time is also stored in
        // milliseconds for the percentile.
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["tiles"] = double(tela.Tiles().size());
    state.counters["p95_ms"] = P95(ms);
}
BENCHMARK(BM_MapaTouch200Mesas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Times the writing of one order on sale 999. The order is built once, outside the timing, and
// sent again in each pass.
void BM_PedidoTouch10Linhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    vantre::bench::LoginMesas();
    std::vector<ItemPedidoMesa> pedido;
    for (int i = 0; i < 10; ++i) {
        ItemPedidoMesa item;
        item.id_material = 1 + i % 2;
        item.quantidade = 1;
        // Even lines are product 1 at 20 and odd ones product 2 at 6, matching the id chosen
        // above.
        item.valor_unit = i % 2 ? 6 : 20;
        item.valor_total = item.valor_unit;
        item.id_garcom = 9301;
        item.cod_impressora = 2;
        if (i < 2) {
            item.opcionais = {1, 2};
            // The options enter the line's total but not its unit price: the first two lines come
            // to 24 and 10, and the whole order to 138.
            item.valor_total += 4;
        }
        pedido.push_back(item);
    }
    // Lines the screen would already have loaded; the list is fixed, so reading it is not part of
    // the figure.
    const std::vector<LinhaAgrupavel> carregadas = {{1, 1, 20, 0, ""}};
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        GravaPedidoMesa(b.c, 93, 999, pedido, carregadas, true);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
        // A table of a few dozen lines.
        if (ms.size() % 5 == 0) {
            state.PauseTiming();
            b.c.Executa("delete from vendaitem where emp_001 = 93 and ven_001 = 999");
            state.ResumeTiming();
        }
    }
    state.counters["p95_ms"] = P95(ms);
}
BENCHMARK(BM_PedidoTouch10Linhas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
