// One EnviarDadosVenda of a 10-item CF-e through the stand-in device library (goal: under
// 5 ms), and one integrator command answered at once by the integrator peer (goal: under
// 250 ms, the integrator looks every 100 ms).

#include <benchmark/benchmark.h>
#include "support/CaminhosTeste.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchRegua.h"

#include "fiscal/sat/DAZaIntegrador.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "sat/IntegradorPeer.h"
#include "sat/NucleoSAT.h"
#include "support/TempFolder.h"

namespace {

using namespace vantre;

// Beside it, in turn, its yardstick: the same CF-e's XML (made untimed) handed straight to the
// device library, the call the component wraps.
void BM_EnviarDadosVenda10Itens(benchmark::State& state) {
    test::TempFolder pasta;
    setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
    TDAZaSAT sat;
    sat.OnGetcodigoDeAtivacao = [](std::string& c) { c = test::kCodigoAtivacaoTeste; };
    sat.SetNomeDLL(std::string(VANTRE_SAT_STANDIN_DIR) + "/SAT.so");
    sat.SetModelo(satDinamico_cdecl);
    sat.ConfigArquivos.SalvarCFe = true;
    sat.Inicializar();
    std::vector<double> passo, regua;
    int enviados = 0, pagamentos = 0;
    for (auto _ : state) {
        // Each sale starts from an empty CF-e: the one the device returned stays in the
        // component after the call and would otherwise grow by an item and a payment each time.
        sat.CFe.Clear();
        test::MontarCFeAplicacao(sat.CFe);
        while (sat.CFe.Det.Count() < 10) {
            pcnCFe::TDetCollectionItem& det = sat.CFe.Det.New();
            det.Assign(sat.CFe.Det[0]);
            det.nItem = sat.CFe.Det.Count();
        }
        sat.CFe.Pagto[0].vMP = 100;
        enviados = sat.CFe.Det.Count();
        pagamentos = sat.CFe.Pagto.Count();
        const std::string xml = sat.CFe.GerarXML(true);
        const double ms = bench::Cronometra([&] { sat.EnviarDadosVenda(); });
        state.SetIterationTime(ms / 1000);
        passo.push_back(ms);
        if (sat.Resposta.codigoDeRetorno() != 6000) state.SkipWithError("sem 6000");
        regua.push_back(bench::Cronometra([&] {
            benchmark::DoNotOptimize(sat.SAT().EnviarDadosVenda(xml));
        }));
    }
    if (enviados != 10 || pagamentos != 1) state.SkipWithError("the CF-e sent is not of 10 items and one payment");
    state.counters["itens"] = enviados;
    bench::ReportaRegua(state, passo, regua);
}
BENCHMARK(BM_EnviarDadosVenda10Itens)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ComandoIntegrador(benchmark::State& state) {
    test::TempFolder pasta;
    setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
    TDAZaIntegrador integrador;
    test::IntegradorPeer peer(pasta.File("Integrador/Input"), pasta.File("Integrador/Output"));
    for (auto _ : state) {
        integrador.Clear();
        integrador.NomeComponente = "MF-e";
        integrador.SetNomeMetodo("ConsultarMFe");
        integrador.Enviar(true);
    }
}
BENCHMARK(BM_ComandoIntegrador)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
