// The CF-e of a sale written as the application's form and as the full form, for 4 and 100
// items, and a 100-item authorised CF-e read back; beside them the NF-e writer and reader on an
// NFC-e of 4 and 100 items (the golden NFC-e of the NF-e tests with its items repeated), the
// yardstick the CF-e figures are held to.

#include <benchmark/benchmark.h>

#include "fiscal/model/pcnNFeR.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/tests/CFeExemplos.h"

namespace {

using namespace vantre;

// The full sale of the CF-e tests with its three items repeated up to `itens`.
void Repetir(TCFe& cfe, int itens) {
    while (cfe.Det.Count() < itens) {
        pcnCFe::TDetCollectionItem& det = cfe.Det.New();
        det.Assign(cfe.Det[0]);
        det.nItem = cfe.Det.Count();
    }
}

void MontarNFCe(TNFe& nfe, int itens) {
    test::MontarNFCeSimples(nfe);
    while (nfe.Det.Count() < itens) {
        TDetCollectionItem& det = nfe.Det.New();
        det.Assign(nfe.Det[nfe.Det.Count() % 2]);
        det.Prod.nItem = nfe.Det.Count();
    }
}

void BM_CFeAplicacao(benchmark::State& state) {
    TCFe cfe;
    test::MontarCFeCompleto(cfe, 0.08);
    Repetir(cfe, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(cfe.GerarXML(true).size());
    state.counters["bytes"] = double(cfe.XMLOriginal().size());
}
BENCHMARK(BM_CFeAplicacao)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_CFeCompleto(benchmark::State& state) {
    TCFe cfe;
    test::MontarCFeCompleto(cfe, 0.08);
    Repetir(cfe, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(cfe.GerarXML(false).size());
    state.counters["bytes"] = double(cfe.XMLOriginal().size());
}
BENCHMARK(BM_CFeCompleto)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_CFeLerAutorizado(benchmark::State& state) {
    TCFe origem;
    test::MontarCFeCompleto(origem, 0.08);
    Repetir(origem, int(state.range(0)));
    const std::string xml = origem.GerarXML(false);
    for (auto _ : state) {
        TCFe cfe;
        cfe.SetXMLString(xml);
        benchmark::DoNotOptimize(cfe.Det.Count());
    }
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_CFeLerAutorizado)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_NFCeEscrever(benchmark::State& state) {
    TNFe nfe;
    MontarNFCe(nfe, int(state.range(0)));
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.GerarXml());
        benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.size());
    }
    state.counters["bytes"] = double(w.Gerador.ArquivoFormatoXML.size());
}
BENCHMARK(BM_NFCeEscrever)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_NFCeLer(benchmark::State& state) {
    TNFe origem;
    MontarNFCe(origem, int(state.range(0)));
    TNFeW w(origem);
    test::ConfigurarEscritor(w);
    w.GerarXml();
    const std::string xml = w.Gerador.ArquivoFormatoXML;
    for (auto _ : state) {
        TNFe nfe;
        TNFeR r(nfe);
        r.Leitor.Arquivo = xml;
        r.LerXml();
        benchmark::DoNotOptimize(nfe.Det.Count());
    }
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_NFCeLer)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
