#pragma once
// What the closing benchmarks share: a program folder of their own with the cashier's company,
// user and shift logged in, and the counter closing screen without a window.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/ProgramFolder.h"
#include "sales/EncerraVenda.h"
#include "shell/db/uProjeto.h"

namespace vantre::bench {

// A fresh program folder /tmp/vantre-bench-<nome>-XXXXXX and the logged-in company, user and shift.
// The folder; empty, with the benchmark skipped, when it cannot be made.
inline std::string PreparaCaixaBench(benchmark::State& state, const char* nome, int id_empresa, int id_usuario,
                                     int id_caixa) {
    std::string pasta = std::string("/tmp/vantre-bench-") + nome + "-XXXXXX";
    if (!mkdtemp(pasta.data())) {
        state.SkipWithError("no temporary folder");
        return {};
    }
    ProgramFolder::Set(pasta);
    ProjetoAtual().iEmp = id_empresa;
    ProjetoAtual().iUsuario = id_usuario;
    ProjetoAtual().iIDCaixa = id_caixa;
    return pasta;
}

// The program folder back as it was, and the benchmark's folder removed.
inline void TerminaCaixaBench(const std::string& pasta) {
    ProgramFolder::Reset();
    std::error_code erro;
    std::filesystem::remove_all(pasta, erro);
}

// The counter closing screen's state, with its own arithmetic.
class TelaBalcaoBench : public TelaEncerramento {
public:
    DadosFechamento d;
    DadosFechamento& Dados() override { return d; }
    void CalculaValorPago() override { CalculaTotaisFechamento(d); }
};

}  // namespace vantre::bench
