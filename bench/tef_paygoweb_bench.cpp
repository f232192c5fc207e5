// The results of an approved PayGo Web card payment (receipts of some 40 lines, instalments,
// the card fields) read from the stand-in library, every id of the information table asked once
// (ObterDadosDaTransacao), and then decoded into the manager's response as the manager does.

#include <benchmark/benchmark.h>

#include "support/TempFolder.h"
#include "support/tef/PGWebSimulada.h"
#include "tef/DAZaTEFDPayGoWeb.h"
#include "tef/DAZaTEFPGWebAPI.h"

#include <string>

namespace {

using namespace vantre;

// Carries one sale through to its results, outside the timing, so the loops only read them. The
// folder is declared before api and is therefore destroyed after it, still there while the library
// is released.
struct Preparado {
    test::TempFolder pasta;
    TDAZaTEFPGWebAPI api;
    Preparado() {
        test::PGWebSimulada sim(pasta.File("TEF/PGWeb"));
        std::string recibo;
        // The doubled backslashes put the characters \r\n into the script as text. A real line
        // break would split the receipt, because the script takes one command per line.
        for (int i = 0; i < 40; ++i) recibo += "LINHA " + std::to_string(i) + " DO COMPROVANTE COM TEXTO\\r\\n";
        sim.Roteiro("transacao 33\nresultado 82 " + recibo + "\nresultado 84 " + recibo + "\nresultado 83 " + recibo +
                    "\nresultado 60 3\nresultado 193 4111111111111111\nfim_transacao\n");
        // The handlers are set before Inicializar and answer nothing; the log handler marks its
        // entry as handled.
        api.OnExibeMenu = [](const std::string&, const std::vector<std::string>&, int&, bool&) {};
        api.OnObtemCampo = [](const TDAZaTEFPGWebAPIDefinicaoCampo&, std::string&, bool&, bool&) {};
        api.OnExibeMensagem = [](const std::string&, TDAZaTEFPGWebAPITerminalMensagem, int) {};
        api.OnAguardaPinPad = [](TDAZaTEFPGWebAPIOperacaoPinPad, bool&) {};
        api.OnGravarLog = [](const std::string&, bool& tratado) { tratado = true; };
        api.SetPathLib(test::PastaPGWebLibSimulada());
        api.Inicializar();
        api.IniciarTransacao(PWOPER_SALE);
        api.ParametrosAdicionais().Clear();
        // A refused sale would leave no results worth measuring, so the constructor throws before
        // any loop starts.
        if (!api.ExecutarTransacao()) throw std::runtime_error("transação recusada");
    }
};

void BM_ObterDadosDaTransacao(benchmark::State& state) {
    Preparado p;
    for (auto _ : state) {
        p.api.ObterDadosDaTransacao();
        benchmark::DoNotOptimize(p.api.DadosDaTransacao().Itens().size());
    }
}
BENCHMARK(BM_ObterDadosDaTransacao)->Unit(benchmark::kMicrosecond);

void BM_ObterDadosEDecodificar(benchmark::State& state) {
    Preparado p;
    for (auto _ : state) {
        p.api.ObterDadosDaTransacao();
        // A new response in each pass keeps the fields of the last one from piling up. As the loop
        // also repeats the reading timed by BM_ObterDadosDaTransacao, the difference between the
        // two figures is the decoding.
        TDAZaTEFDRespPayGoWeb r;
        for (const auto& [id, valor] : p.api.DadosDaTransacao().Itens()) r.Conteudo.GravaInformacao(id, 0, valor);
        r.ConteudoToProperty();
        benchmark::DoNotOptimize(r.QtdLinhasComprovante);
    }
}
BENCHMARK(BM_ObterDadosEDecodificar)->Unit(benchmark::kMicrosecond);

}  // namespace
