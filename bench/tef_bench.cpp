// A card payment (CRT) and its confirmation (CNF) through the component against the simulated
// manager program answering at once, with the shortest wait between file checks (EsperaSleep
// 10 ms); and the reading of a 120-line response file into its properties.

#include <benchmark/benchmark.h>

#include "support/TempFolder.h"
#include "support/tef/GerenciadorTEFSimulado.h"
#include "tef/DAZaTEFD.h"

#include <fstream>

namespace {

using namespace vantre;

void BM_CRTeCNF(benchmark::State& state) {
    test::TempFolder pasta;
    test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
    gp.Iniciar();
    TDAZaTEFD t;
    t.OnExibeMsg = [](TDAZaTEFDOperacaoMensagem, const std::string&, int&) {};
    t.OnComandaECF = [](TDAZaTEFDOperacaoECF, TDAZaTEFDResp&, int& r) { r = 1; };
    t.OnComandaECFAbreVinculado = [](const std::string&, const std::string&, double, int& r) { r = 1; };
    t.OnComandaECFImprimeVia = [](TDAZaTEFDTipoRelatorio, int, const std::vector<std::string>&, int& r) { r = 1; };
    t.OnInfoECF = [](TDAZaTEFDInfoECF op, std::string& r) { r = op == TDAZaTEFDInfoECF::ineEstadoECF ? "V" : op == TDAZaTEFDInfoECF::ineSubTotal ? "50,00" : "0"; };
    t.SetEsperaSleep(10);
    t.SetEsperaSTS(1);
    t.SetAutoFinalizarCupom(false);
    t.Inicializar(TDAZaTEFDTipo::gpTefDial);
    for (auto _ : state) {
        if (!t.CRT(10, "01")) state.SkipWithError("CRT recusado");
        t.ConfirmarTransacoesPendentes(true);  // CNF, then the backup and the response file go
    }
}
BENCHMARK(BM_CRTeCNF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_LerResposta120Linhas(benchmark::State& state) {
    test::TempFolder pasta;
    const std::string arquivo = pasta.File("intpos.001");
    {
        std::ofstream f(arquivo, std::ios::binary);
        f << "000-000 = CRT\r\n001-000 = 123\r\n002-000 = 4567\r\n003-000 = 12345\r\n009-000 = 0\r\n"
             "010-000 = REDE\r\n011-000 = 10\r\n012-000 = 000123\r\n013-000 = 987654\r\n022-000 = 16122026\r\n"
             "023-000 = 093015\r\n027-000 = SIM000123\r\n028-000 = 50\r\n";
        for (int i = 1; i <= 100; ++i)
            f << "029-" << (i < 10 ? "00" : i < 100 ? "0" : "") << i << " = \"LINHA DO COMPROVANTE DE PAGAMENTO " << i
              << "\"\r\n";
        f << "030-000 = TRANSACAO APROVADA\r\n040-000 = VISA\r\n600-000 = 01234567000199\r\n601-000 = 01\r\n";
        for (int i = 1; i <= 2; ++i) f << "707-00" << i << " = 1\r\n";
        f << "999-999 = 0\r\n";
    }
    TDAZaTEFDRespTXT r;
    for (auto _ : state) {
        r.LeArquivo(arquivo);
        benchmark::DoNotOptimize(r.ImagemComprovante1aVia.size());
    }
    state.counters["linhas"] = double(r.Conteudo.Count());
}
BENCHMARK(BM_LerResposta120Linhas)->Unit(benchmark::kMicrosecond);

}  // namespace
