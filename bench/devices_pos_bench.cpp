#include <benchmark/benchmark.h>

#include "devices/DAZaPosPrinter.h"

namespace vantre {
namespace {

// 40 tagged lines (accents, bold, columns, a centred total) and an NFC-e sized QR code, through
// code page 850 and the ESC/POS set; the bytes go to a handler instead of a port.
void Receipt40Lines(benchmark::State& state) {
    TDAZaPosPrinter pp;
    pp.SetModelo(ppEscPosEpson);
    pp.SetPorta("FILE:/dev/null");
    size_t bytes = 0;
    pp.OnEnviarStringDevice = [&](const std::string& s, bool& tratado) {
        bytes = s.size();
        tratado = true;
    };
    pp.Ativar();
    std::string texto = "</zera><ce><n>RESTAURANTE SABOR & AÇÃO</n></ce>\n</linha_dupla>\n";
    for (int i = 1; i <= 36; ++i)
        texto += "<c>" + std::to_string(i) + " x Prato do dia número " + std::to_string(i) + "</c><ad>R$ 12,50</ad>\n";
    texto += "</linha_simples>\n<e><ce>TOTAL R$ 450,00</ce></e>\n";
    texto += "<qrcode>https://www.sefaz.exemplo.gov.br/nfce/qrcode?p=35261212345678000190650010000012341000012345|2|1|1|"
             "ABCDEF0123456789ABCDEF0123456789ABCDEF01</qrcode>\n</corte_total>";
    for (auto _ : state) {
        pp.Imprimir(texto);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(Receipt40Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantre
