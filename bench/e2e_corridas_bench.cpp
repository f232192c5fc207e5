/*
 * Starts a separate test program through the shell, once per benchmark, and reads its output line
 * by line. The figures it prints become the benchmark's counters, while its exit status decides
 * whether the run counts as failed. The measured time is therefore mostly the length the program
 * was told to run.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/CaminhosTeste.h"

namespace {

// Runs the test `filtro` of the randomised runs' program for the run's length and turns the
// figures of its "[ corrida ]" line ("name=n ...") into counters.
void Corrida(benchmark::State& state, const char* filtro) {
    // Unset or empty gives 60. Passing through atoi puts a plain number in the command: "90s"
    // becomes 90, and text without leading digits 0.
    const char* s = std::getenv("VANTRE_CORRIDA_SEGUNDOS");
    const std::string segundos = s && *s ? std::to_string(std::atoi(s)) : "60";
    const std::string comando = "cd '" + vantre::test::NaPastaBuild("") + "' && VANTRE_CORRIDA_SEGUNDOS=" + segundos +
                                " bin/vantre_e2e_corridas_tests --gtest_brief=1 --gtest_filter='" + filtro + "' 2>&1";
    for (auto _ : state) {
        FILE* saida = popen(comando.c_str(), "r");
        if (!saida) {
            state.SkipWithError("o programa das corridas não pôde ser iniciado");
            return;
        }
        std::string texto, figuras;
        char linha[4096];
        while (std::fgets(linha, sizeof linha, saida)) {
            texto += linha;
            const std::string l = linha;
            // Keeps what follows the first colon; a later line of this kind replaces the earlier
            // one.
            if (l.rfind("[ corrida ]", 0) == 0) figuras = l.substr(l.find(':') + 1);
        }
        // Waits for the program to end; a failed cd also arrives here as non-zero.
        const int rc = pclose(saida);
        std::istringstream pares(figuras);
        for (std::string par; pares >> par;)
            if (const auto igual = par.find('='); igual != std::string::npos)
                state.counters[par.substr(0, igual)] = std::atof(par.substr(igual + 1).c_str());
        if (rc != 0) {
            // Only the last 6000 bytes are shown.
            std::printf("%s", texto.substr(texto.size() > 6000 ? texto.size() - 6000 : 0).c_str());
            state.SkipWithError("uma regra foi quebrada (veja a saída do teste)");
        } else {
            std::printf("[ corrida ]%s", figuras.c_str());
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(Corrida, mesas, "CorridaMesas.*")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Corrida, balcao_nfce, "CorridaBalcaoNFCe.*")->Iterations(1)->Unit(benchmark::kSecond);
