// Reading an NFC-e back from its XML into the model, for 4 and 100 items (the golden NFC-e of
// the writer's tests with its items repeated, written once before the loop): the whole read (the
// one parse, its normal form, the reading of its elements into the model) beside its yardstick,
// the parse alone of the same text in the same run. Goal: the read within 2 times the parse.

#include <benchmark/benchmark.h>

#include "BenchRegua.h"

#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnNFeR.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"

namespace {

using namespace vantre;

std::string NFCe(int itens) {
    TNFe nfe;
    test::MontarNFCeSimples(nfe);
    while (nfe.Det.Count() < itens) {
        TDetCollectionItem& det = nfe.Det.New();
        det.Assign(nfe.Det[nfe.Det.Count() % 2]);
        det.Prod.nItem = nfe.Det.Count();
    }
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

void BM_LerNFCe(benchmark::State& state) {
    const std::string xml = NFCe(int(state.range(0)));
    vantre::bench::MedeComRegua(
        state,
        [&] {
            TNFe nfe;
            TNFeR r(nfe);
            r.Leitor.Arquivo = xml;
            r.LerXml();
            benchmark::DoNotOptimize(nfe.Det.Count());
        },
        [&] { benchmark::DoNotOptimize(NormalizarXml(xml).Texto.size()); });
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_LerNFCe)->Arg(4)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NormalizarNFCe(benchmark::State& state) {
    const std::string xml = NFCe(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(NormalizarXml(xml).Texto.size());
}
BENCHMARK(BM_NormalizarNFCe)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
