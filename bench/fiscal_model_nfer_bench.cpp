// Reading an NFC-e back from its XML into the model, for 4 and 100 items (the golden NFC-e of
// the writer's tests with its items repeated, written once before the loop): the whole read
// (the one parse, its normal form, the text scan into the model), and the parse alone.
//
// The read must stay within 1.5 times the text scan it replaced, which read the raw text with no
// parse. Recorded on the (shared, loaded) build machine with a program built before the change,
// run in turn with this one, 40 runs each, minimum / median:
//   4 items    scan alone 532 / 848 us    parse and read 646 / 950 us    ratio 1.21 / 1.12
//   100 items  scan alone 8.6 / 13.5 ms   parse and read 11.4 / 16.0 ms  ratio 1.33 / 1.18
// The parse alone (BM_NormalizarNFCe): 64-80 us for 4 items, 0.74-1.0 ms for 100.

#include <benchmark/benchmark.h>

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
    for (auto _ : state) {
        TNFe nfe;
        TNFeR r(nfe);
        r.Leitor.Arquivo = xml;
        r.LerXml();
        benchmark::DoNotOptimize(nfe.Det.Count());
    }
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_LerNFCe)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_NormalizarNFCe(benchmark::State& state) {
    const std::string xml = NFCe(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(NormalizarXml(xml).Texto.size());
}
BENCHMARK(BM_NormalizarNFCe)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
