// The portrait DANFE of a 50-item NF-e (the model tests' normal-regime note, its item repeated)
// from the document to the PDF file: the layout built and filled, laid out into pages and drawn.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"

namespace vantre {
namespace {

void PortraitDANFe50Items(benchmark::State& state) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    nfe.Ide.nNF = 45;
    while (nfe.Det.Count() < 50) {
        TDetCollectionItem& det = nfe.Det.New();
        det.Assign(nfe.Det[0]);
        det.Prod.nItem = nfe.Det.Count();
    }
    nfe.infNFe.ID = "NFe" + GerarChaveAcesso(nfe.Ide.cUF, nfe.Ide.dEmi, nfe.Emit.CNPJCPF, 55, 1, 45, 1, nfe.Ide.cNF);
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = "135260000654321";

    const std::string pasta = (std::filesystem::temp_directory_path() / "vantre-danfe-bench").string();
    TDAZaNFeDANFeRL danfe;
    danfe.SetPathPDF(pasta);
    for (auto _ : state) {
        danfe.ImprimirDANFEPDF(&nfe);
        benchmark::DoNotOptimize(danfe.ArquivoPDF());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(danfe.ArquivoPDF()));
    std::filesystem::remove_all(pasta);
}
BENCHMARK(PortraitDANFe50Items)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantre
