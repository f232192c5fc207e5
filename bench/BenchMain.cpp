// The main of every benchmark program: the allocator set as the program sets it, Qt on the offscreen platform when the program builds screens
// (VANTRE_BENCH_QT), then the benchmarks that --benchmark_filter picks.
#include <benchmark/benchmark.h>

#include "base/Alocador.h"

#ifdef VANTRE_BENCH_QT
#include <QApplication>
#endif

int main(int argc, char** argv) {
    vantre::AjustaAlocadorDoProcesso();  // as the program sets it
#ifdef VANTRE_BENCH_QT
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
