// The NFC-e receipt of a 40-item sale (the model tests' NFC-e, its QR code stored) built as tag
// text and turned into ESC/POS bytes by the Epson command set; the bytes go to a handler
// instead of a port.

#include <benchmark/benchmark.h>

#include "devices/DAZaPosPrinter.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/printing/nfce/DAZaNFeDANFeESCPOS.h"

namespace vantre {
namespace {

void Receipt40Items(benchmark::State& state) {
    TNFe nfe;
    test::MontarNFCeComItens(nfe, 40);
    nfe.procNFe.nProt = "135260000123456";
    nfe.procNFe.dhRecbto = EncodeDateTime(2026, 12, 15, 12, 30, 50);

    TDAZaPosPrinter pp;
    pp.SetModelo(ppEscPosEpson);
    pp.SetPorta("FILE:/dev/null");
    size_t bytes = 0;
    pp.OnEnviarStringDevice = [&](const std::string& s, bool& tratado) {
        bytes = s.size();
        tratado = true;
    };
    pp.Ativar();

    TDAZaNFeDANFeESCPOS danfe;
    danfe.SetPosPrinter(&pp);
    for (auto _ : state) {
        danfe.ImprimirDANFE(&nfe);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(Receipt40Items)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantre
