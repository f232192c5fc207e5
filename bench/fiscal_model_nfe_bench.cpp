// Building an NFC-e in memory and writing its XML, for 4 and 100 items (the golden NFC-e of the
// writer's tests with its items repeated).

#include <benchmark/benchmark.h>

#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"

namespace {

using namespace vantre;

void BM_MontarNFCe(benchmark::State& state) {
    for (auto _ : state) {
        TNFe nfe;
        test::MontarNFCeComItens(nfe, int(state.range(0)));
        benchmark::DoNotOptimize(nfe.Det.Count());
    }
}
BENCHMARK(BM_MontarNFCe)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_EscreverNFCe(benchmark::State& state) {
    TNFe nfe;
    test::MontarNFCeComItens(nfe, int(state.range(0)));
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    for (auto _ : state) {
        const bool ok = w.GerarXml();
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.size());
    }
    state.counters["bytes"] = double(w.Gerador.ArquivoFormatoXML.size());
}
BENCHMARK(BM_EscreverNFCe)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
