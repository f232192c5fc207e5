// One V&SPague card payment (CRT: "executar", the approval, its backup and the pending list)
// through the component against the loopback client stand-in; the confirmation that follows each
// payment is left out of the timing.

#include <benchmark/benchmark.h>

#include "support/TempFolder.h"
#include "support/tef/PeerVeSPague.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDVeSPague.h"

namespace {

using namespace vantre;

void BM_VeSPagueCRT(benchmark::State& state) {
    test::TempFolder pasta;
    test::PeerVeSPague peer(pasta.File("vespague"));
    peer.Iniciar();
    TDAZaTEFD t;
    t.OnExibeMsg = [](TDAZaTEFDOperacaoMensagem, const std::string&, int&) {};
    t.OnComandaECF = [](TDAZaTEFDOperacaoECF, TDAZaTEFDResp&, int& r) { r = 1; };
    t.OnComandaECFAbreVinculado = [](const std::string&, const std::string&, double, int& r) { r = 1; };
    t.OnComandaECFImprimeVia = [](TDAZaTEFDTipoRelatorio, int, const std::vector<std::string>&, int& r) { r = 1; };
    t.OnInfoECF = [](TDAZaTEFDInfoECF op, std::string& r) {
        r = op == TDAZaTEFDInfoECF::ineEstadoECF ? "V" : op == TDAZaTEFDInfoECF::ineSubTotal ? "50,00" : "0";
    };
    t.SetAutoFinalizarCupom(false);
    auto& vs = t.Gerenciador<TDAZaTEFDVeSPague>(TDAZaTEFDTipo::gpVeSPague);
    vs.Porta = std::to_string(peer.Porta());
    vs.OnExibeMenu = [](const std::string&, const std::vector<std::string>&, const std::vector<std::string>&, int&) {};
    vs.OnObtemCampo = [](const std::string&, const std::string&, char, std::string&, bool&) {};
    t.Inicializar(TDAZaTEFDTipo::gpVeSPague);
    for (auto _ : state) {
        if (!t.CRT(10, "01")) state.SkipWithError("CRT recusado");
        state.PauseTiming();
        t.ConfirmarTransacoesPendentes(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VeSPagueCRT)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace
