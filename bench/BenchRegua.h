#pragma once
// A figure beside its yardstick of the same run: the step and the yardstick are timed in turn, once
// each per iteration, so that whatever else the machine does weighs on both alike. The benchmark's
// time is the step's (manual time); the counters give the medians, "passo_ms" and "regua_ms", and
// their ratio "razao".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vantre::bench {

// The median of the times measured (0 for none).
inline double Mediana(std::vector<double> ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    const size_t m = ms.size() / 2;
    return ms.size() % 2 ? ms[m] : (ms[m - 1] + ms[m]) / 2;
}

// Milliseconds that `f` takes.
template <class F>
double Cronometra(F&& f) {
    const auto inicio = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
}

inline void ReportaRegua(benchmark::State& state, const std::vector<double>& passo, const std::vector<double>& regua) {
    const double p = Mediana(passo), r = Mediana(regua);
    state.counters["passo_ms"] = p;
    state.counters["regua_ms"] = r;
    state.counters["razao"] = r > 0 ? p / r : 0;
}

// Times `passo` and `regua` in turn (use with UseManualTime()).
template <class Passo, class Regua>
void MedeComRegua(benchmark::State& state, Passo passo, Regua regua) {
    std::vector<double> p, r;
    for (auto _ : state) {
        const double ms = Cronometra(passo);
        state.SetIterationTime(ms / 1000);
        p.push_back(ms);
        r.push_back(Cronometra(regua));
    }
    ReportaRegua(state, p, r);
}

}  // namespace vantre::bench
