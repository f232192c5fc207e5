// The SAT request executor on the stand-in device library: one Transmitir of a 10-item sale
// (request read, CF-e built and sent, file kept, logs, reply), and the per-call set-up alone
// (SAT component created and configured, the library loaded, the device's status read).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/Comunicador.h"
#include "fiscal/emission/RequisicoesSAT.h"
#include "fiscal/emission/untConstSAT.h"
#include "sat/NucleoSAT.h"
#include "support/TempFolder.h"

namespace {

using namespace vantre;

struct Estacao {
    test::TempFolder pasta;
    Estacao() {
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        Installation::Create();
        const std::string cfg = ArquivoConfiguracao();
        CriaArquivoConfiguracao(cfg, "1");
        GravaTextoXML("EDSWHCNPJ", "11444777000161", cfg);
        GravaTextoXML("EDCAMINHODLLSAT", std::string(VANTRE_SAT_STANDIN_DIR) + "/SAT.so", cfg);
        GravaTextoXML("EDSATCODATIVACAO", test::kCodigoAtivacaoTeste, cfg);
        GravaTextoXML("EDASSSWH", "ASSINATURA", cfg);
        IniciaConstSAT();
    }
};

std::string Pedido10Itens() {
    AutorizarCFe r;
    r.addGeral(1, "P", "");
    r.addEmitente("11222333000181", "111111111111", "", 3);
    for (int i = 1; i <= 10; ++i) {
        TProdutoCFe p;
        p.codigo = std::to_string(i);
        p.descricao = "PRODUTO " + std::to_string(i);
        p.NCM = "21069090";
        p.CFOP = "5102";
        p.unidade = "UN";
        p.quantidade = 2;
        p.unitario = 5;
        p.ICMS_Origem = "0";
        p.ICMS_CSTCSOSN = "00";
        p.ICMS_Perc = 18;
        p.ICMS_Valor = 1.8;
        p.PIS_CST = "01";
        p.COFINS_CST = "01";
        r.addProduto(p);
    }
    r.addTotais(0, 0, 0, 100);
    r.addFormasPagto(1, 100, 0);
    return r.gerarJson();
}

void BM_TransmitirVenda10Itens(benchmark::State& state) {
    Estacao e;
    const std::string pedido = Pedido10Itens();
    for (auto _ : state) {
        const std::string r = TNotaFiscal::Transmitir(opAutorizar, pedido);
        if (r.find("\"codigoDeRetorno\":6000") == std::string::npos) state.SkipWithError("sem 6000");
    }
}
BENCHMARK(BM_TransmitirVenda10Itens)->Unit(benchmark::kMillisecond);

void BM_PreparoPorChamada(benchmark::State& state) {
    Estacao e;
    for (auto _ : state) {
        TNotaFiscal nf;
        benchmark::DoNotOptimize(nf.dataSAT());
    }
}
BENCHMARK(BM_PreparoPorChamada)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
