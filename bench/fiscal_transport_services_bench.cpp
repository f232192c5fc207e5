// The authorisation road of one NFC-e against the loopback authority, through the component's
// Enviar (sign with the QR code, validate, the envelope over HTTPS with the client certificate, the
// answer read, the protocol joined, the nfeProc saved), and the raw HTTPS round trip of the same
// envelope to the same service through the SSL facade: the component's share is their difference.
// VANTRE_BENCH_SEM_ARQUIVO=1 leaves the nfeProc unsaved, to tell the durable file write apart.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"

#include "BenchIdaEVolta.h"
#include "BenchRegua.h"

namespace {

using namespace vantre;

test::Componente& Autoridade() {
    static test::Componente c("SP", moNFCe);
    static bool pronto = [] {
        c.nfe.Configuracoes().Geral().Salvar = false;
        c.nfe.Configuracoes().Arquivos().Salvar = std::getenv("VANTRE_BENCH_SEM_ARQUIVO") == nullptr;
        c.sefaz.VerificarDuplicidade(false);
        return true;
    }();
    (void)pronto;
    return c;
}

// Beside it, in turn, its yardstick: the raw HTTPS round trip of the envelope just sent, to the
// same address and action, and the durable save of the authorised document it brought back.
void BM_EnviarNFCeSincrona(benchmark::State& state) {
    test::Componente& c = Autoridade();
    int nNF = 1;
    bool autorizada = true;
    bench::MedeComRegua(
        state,
        [&] {
            c.nfe.NotasFiscais().Clear();
            NotaFiscal& n = c.nfe.NotasFiscais().Add();
            test::MontarNFCeHomologacao(n.NFe());
            n.NFe().Ide.nNF = nNF++;
            autorizada = c.nfe.Enviar("1", false, true) && autorizada;
        },
        [&] {
            const TDFeWebService& servico = c.nfe.WebServices().Enviar();
            std::string corpo = servico.EnvelopeSoap;
            benchmark::DoNotOptimize(c.nfe.SSL().Enviar(corpo, servico.URL, servico.SoapAction));
            if (c.nfe.Configuracoes().Arquivos().Salvar) {
                // The same bytes already on disk are not written again: the file the step saved
                // goes first, so the yardstick's save is the whole durable write.
                NotaFiscal& nota = c.nfe.NotasFiscais()[0];
                std::filesystem::remove(nota.CalcularNomeArquivoCompleto());
                nota.GravarXML();
            }
        });
    if (!autorizada) state.SkipWithError("não autorizada");
}
BENCHMARK(BM_EnviarNFCeSincrona)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdaEVoltaHttps(benchmark::State& state) {
    test::Componente& c = Autoridade();
    c.nfe.NotasFiscais().Clear();
    NotaFiscal& n = c.nfe.NotasFiscais().Add();
    test::MontarNFCeHomologacao(n.NFe());
    n.NFe().Ide.nNF = 999999;
    if (!c.nfe.Enviar("1", false, true)) state.SkipWithError("não autorizada");
    bench::IdaEVoltaHttps(state, c.nfe, c.nfe.WebServices().Enviar());
}
BENCHMARK(BM_IdaEVoltaHttps)->Unit(benchmark::kMillisecond);

}  // namespace
