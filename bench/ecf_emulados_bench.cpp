/*
 * Two benchmarks send the same 100-item coupon through a TDAZaECF component, one with the model
 * ecfECFVirtual tied to a TDAZaECFVirtual object, the other with ecfNaoFiscal writing to a file as
 * its port. Model, port and links are set before Ativar, because the coupon loop needs an active
 * component. Activation and Desativar sit outside that loop, so neither counts in the measured
 * time.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "base/Dialogs.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFVirtual.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// A whole coupon of 100 items (open, items, subtotal, payment, close) through the component; the
// time per item counts the coupon's own operations spread over its items.
void CupomDeCemItens(TDAZaECF& ecf, benchmark::State& state) {
    for (auto _ : state) {
        ecf.AbreCupom();
        for (int i = 0; i < 100; ++i) ecf.VendeItem(std::to_string(i + 1), "ITEM DE TESTE", "FF", 1, 1.5);
        ecf.SubtotalizaCupom();
        // The payment equals the items exactly: 100 x 1 x 1.5 = 150. A change of quantity or price
        // above must change it too.
        ecf.EfetuaPagamento("01", 150);
        ecf.FechaCupom();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    // The rate flag divides the items by the time and the invert flag turns that round: 10 coupons
    // in 0.5 s are 2,000 items per second, shown as 0.0005 s per item.
    state.counters["s_por_item"] =
        benchmark::Counter(double(state.iterations()) * 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

void VirtualEmDisco(benchmark::State& state) {
    test::TempFolder pasta;
    // Declared before ecf, so it is destroyed after the component linked to it.
    TDAZaECFVirtual v;
    TDAZaECF ecf;
    v.SetECF(&ecf);
    ecf.SetModelo(ecfECFVirtual);
    ecf.Ativar();
    CupomDeCemItens(ecf, state);
    ecf.Desativar();
}
BENCHMARK(VirtualEmDisco)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void NaoFiscalEmArquivo(benchmark::State& state) {
    test::TempFolder pasta;
    test::ScriptedDialogs dialogos;
    dialogos.Answer(DialogResult::Yes);
    TDAZaECF ecf;
    ecf.SetModelo(ecfNaoFiscal);
    ecf.SetPorta(pasta.File("impressora.txt"));
    ecf.SetIntervaloAposComando(0);
    ecf.Ativar();
    CupomDeCemItens(ecf, state);
    ecf.Desativar();
}
BENCHMARK(NaoFiscalEmArquivo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace vantre
