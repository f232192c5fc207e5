#include <benchmark/benchmark.h>

#include <string>

#include "ecf/componente/DAZaECF.h"
#include "support/TempFolder.h"
#include "support/ecf/ComponenteECFTeste.h"

namespace vantre {
namespace {

constexpr int kItens = 20;

// A coupon of 20 items, its subtotal, one payment and the close, on the recording driver whose
// every step goes as a command through the driver base's transport to the null port, which
// answers at once. Through the component: the frame of each step (label, checks, rounding, the
// rate look-up, the code page, the events left empty, the footer assembly); straight to the
// driver: the same printer steps with the arguments already as the printer takes them. The
// difference per item is the component's own cost.
void Cupom(benchmark::State& state, bool peloComponente, bool comLog) {
    test::TempFolder tmp;
    test::ComponenteECFTeste t;
    TDAZaECF& ecf = t.ecf;
    test::TDAZaECFGravador& d = t.Driver();
    d.PelaPorta = true;
    if (comLog) ecf.SetArqLOG(tmp.File("ecf.log"));
    ecf.Ativar();
    ecf.CarregaAliquotas();
    ecf.CarregaFormasPagamento();
    for (auto _ : state) {
        d.Chamadas.clear();
        if (peloComponente) {
            ecf.AbreCupom();
            for (int i = 0; i < kItens; ++i)
                ecf.VendeItem("789", "Pão de queijo", "18", 3, 1.5, 0, "UN", "%", "D");
            ecf.SubtotalizaCupom(0, "Obrigado|Volte sempre");
            ecf.EfetuaPagamento("01", 100, "");
            ecf.FechaCupom();
        } else {
            d.AbreCupom();
            for (int i = 0; i < kItens; ++i) d.VendeItem("789", "Pao de queijo", "01", 3, 1.5, 0, "UN", "%", "D", -1);
            d.SubtotalizaCupom(0, "Obrigado\nVolte sempre");
            d.EfetuaPagamento("01", 100, "", false, 0);
            d.FechaCupom("Obrigado\nVolte sempre", 0);
        }
        benchmark::DoNotOptimize(d.Chamadas.data());
    }
    state.counters["por_item"] =
        benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ecf.Desativar();
}
BENCHMARK_CAPTURE(Cupom, componente_sem_log, true, false)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_CAPTURE(Cupom, driver_sem_log, false, false)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_CAPTURE(Cupom, componente_com_log, true, true)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_CAPTURE(Cupom, driver_com_log, false, true)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace vantre
