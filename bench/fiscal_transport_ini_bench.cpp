// The NF-e's INI form of a 100-item NFC-e through the document list: GerarNFeIni, and LoadFromIni
// (the read and the XML generation that closes it), measured against one GerarXML of the same
// document in the same run. Goals: writing within 2x, reading within 4x that generation.

#include <benchmark/benchmark.h>

#include <chrono>

#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"

namespace {

using namespace vantre;

constexpr int kItens = 100;

// A component whose list holds the 100-item document, generated once (it has its access key).
TDAZaNFe& Componente() {
    static TDAZaNFe* nfe = [] {
        auto* n = new TDAZaNFe;
        n->Configuracoes().Geral().SetModeloDF(moNFCe);
        n->Configuracoes().WebServices().SetUF("SP");
        NotaFiscal& nota = n->NotasFiscais().Add();
        test::MontarNFCeComItens(nota.NFe(), kItens);
        nota.GerarXML();
        return n;
    }();
    return *nfe;
}

void BM_GerarXML(benchmark::State& state) {
    NotaFiscal& nota = Componente().NotasFiscais()[0];
    for (auto _ : state) benchmark::DoNotOptimize(nota.GerarXML());
}
BENCHMARK(BM_GerarXML)->Unit(benchmark::kMicrosecond);

void BM_GerarNFeIni(benchmark::State& state) {
    NotaFiscal& nota = Componente().NotasFiscais()[0];
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string ini = nota.GerarNFeIni();
        bytes = ini.size();
        benchmark::DoNotOptimize(ini.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_GerarNFeIni)->Unit(benchmark::kMicrosecond);

void BM_LerArqIni(benchmark::State& state) {
    TDAZaNFe& nfe = Componente();
    const std::string ini = nfe.NotasFiscais()[0].GerarNFeIni();
    for (auto _ : state) {
        nfe.NotasFiscais().LoadFromIni(ini);
        state.PauseTiming();
        nfe.NotasFiscais().Clear();
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        test::MontarNFCeComItens(nota.NFe(), kItens);
        nota.GerarXML();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LerArqIni)->Unit(benchmark::kMicrosecond);

// The three steps interleaved in each iteration, so a loaded machine weighs on all alike; the
// counters are the ratios to the XML generation.
void BM_Razoes(benchmark::State& state) {
    TDAZaNFe& nfe = Componente();
    auto agora = [] { return std::chrono::steady_clock::now(); };
    auto us = [](auto a, auto b) { return std::chrono::duration<double, std::micro>(b - a).count(); };
    double xml = 0, escrita = 0, leitura = 0;
    for (auto _ : state) {
        NotaFiscal& nota = nfe.NotasFiscais()[0];
        const auto t0 = agora();
        nota.GerarXML();
        const auto t1 = agora();
        const std::string ini = nota.GerarNFeIni();
        const auto t2 = agora();
        nfe.NotasFiscais().LoadFromIni(ini);
        const auto t3 = agora();
        xml += us(t0, t1);
        escrita += us(t1, t2);
        leitura += us(t2, t3);
        state.PauseTiming();
        nfe.NotasFiscais().Clear();
        NotaFiscal& nova = nfe.NotasFiscais().Add();
        test::MontarNFCeComItens(nova.NFe(), kItens);
        nova.GerarXML();
        state.ResumeTiming();
    }
    state.counters["escrita/xml"] = escrita / xml;
    state.counters["leitura/xml"] = leitura / xml;
}
BENCHMARK(BM_Razoes)->Unit(benchmark::kMicrosecond);

}  // namespace
