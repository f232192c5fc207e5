// The cancellation of one authorised NF-e against the loopback authority, through the component's
// EnviarEvento (the event signed on its own, the batch and the cancellation detail validated, the
// envelope over HTTPS with the client certificate, the answer read and paired, the procEventoNFe
// built and saved), and the raw HTTPS round trip of the same envelope to the same service through
// the SSL facade: the component's share is their difference. VANTRE_BENCH_SEM_ARQUIVO=1 leaves the
// procEventoNFe unsaved, to tell the durable file write apart.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"

#include "BenchIdaEVolta.h"

namespace {

using namespace vantre;

// The component with one authorised NF-e loaded; the authority registers the same cancellation
// again (no duplicity check), so every iteration does the whole road.
test::Componente& Autoridade() {
    static test::Componente c("SP", moNFe);
    static bool pronto = [] {
        c.nfe.Configuracoes().Arquivos().Salvar = std::getenv("VANTRE_BENCH_SEM_ARQUIVO") == nullptr;
        c.nfe.Configuracoes().Arquivos().PathEvento = c.pasta.File("eventos");
        NotaFiscal& n = c.nfe.NotasFiscais().Add();
        test::MontarNFeNormal(n.NFe());
        n.NFe().Ide.tpAmb = taHomologacao;
        if (!c.nfe.Enviar("1", false, true)) return false;
        c.sefaz.VerificarDuplicidade(false);
        return n.Confirmada();
    }();
    if (!pronto) throw std::runtime_error("nota não autorizada");
    return c;
}

void Cancelar(test::Componente& c) {
    TEventoNFe& eventos = c.nfe.EventoNFe();
    eventos.Evento.Clear();
    TInfEvento& ev = eventos.Evento.New().InfEvento;
    ev.tpEvento = teCancelamento;
    ev.dhEvento = Now();
    ev.detEvento.xJust = "Cliente desistiu da compra";
    c.nfe.EnviarEvento(1);
}

void BM_CancelamentoPeloEnviarEvento(benchmark::State& state) {
    test::Componente& c = Autoridade();
    for (auto _ : state) {
        Cancelar(c);
        if (c.nfe.EventoNFe().Evento[0].RetInfEvento.cStat != 135) state.SkipWithError("não registrado");
    }
}
BENCHMARK(BM_CancelamentoPeloEnviarEvento)->Unit(benchmark::kMillisecond);

void BM_IdaEVoltaHttps(benchmark::State& state) {
    test::Componente& c = Autoridade();
    Cancelar(c);
    bench::IdaEVoltaHttps(state, c.nfe, c.nfe.WebServices().EnvEvento());
}
BENCHMARK(BM_IdaEVoltaHttps)->Unit(benchmark::kMillisecond);

}  // namespace
