// A main() for benchmarks that need Qt widgets: an offscreen application around Google Benchmark.
#pragma once

#include "app/VeloraApplication.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

// Peak resident memory of the process in kilobytes.
inline long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

#define VELORA_BENCHMARK_MAIN()                                                                              \
    int main(int argc, char** argv) {                                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");                                                    \
        VeloraApplication app(argc, argv);                                                                   \
        ::benchmark::Initialize(&argc, argv);                                                                \
        ::benchmark::RunSpecifiedBenchmarks();                                                               \
        ::benchmark::Shutdown();                                                                             \
        return 0;                                                                                            \
    }
