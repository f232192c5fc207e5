// The NFC-e receipt of a 4-item sale (the model tests' NFC-e, its QR code stored, authorised) on
// the 80 mm report roll: the report form built, filled, laid out and written as PDF, into a file
// in the PDF folder and into a stream.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCeFortes.h"

namespace vantre {
namespace {

TNFe& Nota() {
    static TNFe nfe;
    if (nfe.Det.Count() == 0) {
        test::MontarNFCeComItens(nfe, 4);
        nfe.infNFe.ID = "NFe35261211222333000181650010000010011123456785";
        nfe.procNFe.cStat = 100;
        nfe.procNFe.nProt = "135260000123456";
        nfe.procNFe.dhRecbto = EncodeDateTime(2026, 12, 15, 12, 30, 50);
    }
    return nfe;
}

void Receipt4ItemsToPdfFile(benchmark::State& state) {
    const std::string pasta = (std::filesystem::temp_directory_path() / "vantre_bench_pdf").string();
    TDAZaNFeDANFCeFortes danfe;
    danfe.MostraPreview = false;
    danfe.SetPathPDF(pasta + "/");
    for (auto _ : state) {
        danfe.ImprimirDANFEPDF(&Nota());
        benchmark::DoNotOptimize(danfe.ArquivoPDF());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(danfe.ArquivoPDF()));
    std::filesystem::remove_all(pasta);
}
BENCHMARK(Receipt4ItemsToPdfFile)->Unit(benchmark::kMillisecond);

void Receipt4ItemsToPdfStream(benchmark::State& state) {
    TDAZaNFeDANFCeFortes danfe;
    size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream fluxo;
        danfe.ImprimirDANFEPDF(fluxo, &Nota());
        bytes = fluxo.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(Receipt4ItemsToPdfStream)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantre
