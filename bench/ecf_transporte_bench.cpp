#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "devices/DAZaDevice.h"
#include "support/PtyPeer.h"
#include "support/SerialLinesStandIn.h"
#include "support/TempFolder.h"
#include "support/ecf/DAZaECFTeste.h"
#include "support/ecf/DonoECFTeste.h"

namespace vantre {
namespace {

// One command of the test protocol and its 20-byte reply through the whole transport (on-line
// check, frame written, reply read in slices and checked, three log lines to a file), with no
// pause after the command. The far end answers at once.
void ComandoIdaEVolta(benchmark::State& state) {
    test::TempFolder tmp;
    test::PtyPeer peer;
    const std::string resposta = test::QuadroTesteECF("OK|" + std::string(14, '7'));  // 20 bytes
    peer.Expect(test::QuadroTesteECF("NS")).Send(test::QuadroTesteECF("OK|SN1"));
    peer.RespondForever(test::QuadroTesteECF("ST"), resposta);
    peer.Start();
    auto linhas = std::make_shared<test::SerialLinesStandIn>();
    linhas->SetDSR(true);
    test::TDonoECFTeste dono;
    auto& d = dono.Cria<test::TDAZaECFTeste>();
    dono.Dispositivo.SetPorta(peer.Path());
    dono.Dispositivo.Serial().SetLines(linhas);
    d.SetIntervaloAposComando(0);
    d.SetArqLOG(tmp.File("ecf.log"));
    d.Ativar();
    for (auto _ : state) {
        d.SetComandoLOG("Estado");
        benchmark::DoNotOptimize(d.EnviaComando("ST"));
    }
    state.counters["bytes_resposta"] = double(resposta.size());
    d.Desativar();
}
BENCHMARK(ComandoIdaEVolta)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace vantre
