#pragma once
// The local database of the benchmarks: VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER and
// VANTRE_PGDATABASE (each with its default), as scripts/pg.sh env prints them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/db/Conexao.h"

namespace vantre::bench {

inline std::string Env(const char* name, const char* def) {
    const char* v = std::getenv(name);
    return v && *v ? v : def;
}

// Sets the connection's values from the environment (the database defaulting to `banco`).
inline void DefineConexaoBench(TConexao& c, const char* banco) {
    c.Server = Env("VANTRE_PGHOST", "127.0.0.1");
    c.Port = Env("VANTRE_PGPORT", "5432");
    c.UserName = Env("VANTRE_PGUSER", "postgres");
    c.Database = Env("VANTRE_PGDATABASE", banco);
}

// A benchmark's own rows on the local database: `limpa` removes them (before seeding and at the
// end), `semeia` writes them. While it lives its connection is the program's shared one.
class BancoBench {
public:
    BancoBench(std::string semeia, std::string limpa) : semeia_(std::move(semeia)), limpa_(std::move(limpa)) {}
    BancoBench(const BancoBench&) = delete;
    BancoBench& operator=(const BancoBench&) = delete;

    // False (and the benchmark skipped with the reason) when the database is not there.
    bool Abre(benchmark::State& state) {
        DefineConexaoBench(c, "vantre_template");
        try {
            c.Connect();
            c.Executa(limpa_);
            c.Executa(semeia_);
        } catch (const Exception& e) {
            state.SkipWithError(e.Message().c_str());
            return false;
        }
        DefineConexaoPadrao(&c);
        return true;
    }
    ~BancoBench() {
        DefineConexaoPadrao(nullptr);
        try {
            if (c.Connected()) c.Executa(limpa_);
        } catch (...) {
        }
    }

    TConexao c;

private:
    std::string semeia_, limpa_;
};

// Times `passo` once per iteration (manual time; `antes` runs first, untimed) and reports the 95th
// percentile as "p95_ms".
template <class Antes, class Passo>
void MedeIteracoes(benchmark::State& state, Antes antes, Passo passo);

// The 95th percentile of the times measured (0 for none).
inline double P95(std::vector<double> ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
}

template <class Antes, class Passo>
void MedeIteracoes(benchmark::State& state, Antes antes, Passo passo) {
    std::vector<double> ms;
    for (auto _ : state) {
        antes();
        const auto inicio = std::chrono::steady_clock::now();
        passo();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["p95_ms"] = P95(ms);
}

}  // namespace vantre::bench
