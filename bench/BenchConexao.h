#pragma once
// The local database of the benchmarks: VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGAPPUSER (the
// program's own role, as scripts/testenv.sh exports it; else VANTRE_PGUSER) and VANTRE_PGDATABASE
// (each with its default). The program refuses a role with power over the server.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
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
    c.UserName = Env("VANTRE_PGAPPUSER", Env("VANTRE_PGUSER", "postgres").c_str());
    c.Database = Env("VANTRE_PGDATABASE", banco);
}

// The statements of a text of ours, split at the semicolons outside quotes and dollar quotes.
inline std::vector<std::string> Comandos(const std::string& sql) {
    std::vector<std::string> r;
    std::string atual;
    char aspas = 0;
    bool dolar = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (dolar) {
            if (sql.compare(i, 2, "$$") == 0) {
                dolar = false;
                atual += "$$";
                ++i;
            } else {
                atual += c;
            }
            continue;
        }
        if (aspas) {
            if (c == aspas) aspas = 0;
            atual += c;
            continue;
        }
        if (c == '\'' || c == '"') aspas = c;
        if (sql.compare(i, 2, "$$") == 0) {
            dolar = true;
            atual += "$$";
            ++i;
            continue;
        }
        if (c == ';') {
            r.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    r.push_back(atual);
    r.erase(std::remove_if(r.begin(), r.end(),
                           [](const std::string& s) {
                               return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
                           }),
            r.end());
    return r;
}

// The table a statement inserts into or deletes from ("" for any other statement), and whether it
// deletes.
inline std::string TabelaEscrita(const std::string& comando, bool& apaga) {
    std::string s;
    for (char c : comando) s += char(std::tolower(static_cast<unsigned char>(c)));
    const size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    apaga = s.compare(i, 12, "delete from ") == 0;
    if (!apaga && s.compare(i, 12, "insert into ") != 0) return {};
    const size_t p = s.find_first_not_of(' ', i + 12);
    const size_t f = s.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.", p);
    return s.substr(p, f == std::string::npos ? std::string::npos : f - p);
}

// Runs a seed or clean-up text of ours statement by statement, each table given fresh statistics
// right after a statement wrote it (ANALYZE after an insert; after a delete VACUUM ANALYZE, which
// also drops the index entries of the deleted rows). The foreign-key checks of the next statements
// then look rows up by their key: with the statistics of a full table that was emptied (no rows on
// many pages), a check picks any index that starts with the company and reads every entry of the
// company in it, dead ones included, once per row written or deleted.
inline void ExecutaComEstatisticas(TConexao& c, const std::string& sql) {
    for (const std::string& comando : Comandos(sql)) {
        c.Executa(comando);
        bool apaga = false;
        const std::string tabela = TabelaEscrita(comando, apaga);
        if (!tabela.empty()) c.Executa((apaga ? "vacuum analyze " : "analyze ") + tabela);
    }
}

// A benchmark's own rows on the local database: `limpa` removes them (before seeding and at the
// end), `semeia` writes them, each statement followed by the statistics of the table it wrote
// (ExecutaComEstatisticas). While it lives its connection is the program's shared one.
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
            ExecutaComEstatisticas(c, limpa_);
            ExecutaComEstatisticas(c, semeia_);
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
            if (c.Connected()) ExecutaComEstatisticas(c, limpa_);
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
