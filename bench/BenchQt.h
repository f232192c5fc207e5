#pragma once
// The main of a benchmark that builds screens: Qt offscreen, then the benchmarks registered.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace vantre::bench {

inline int ExecutaBenchQt(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace vantre::bench
