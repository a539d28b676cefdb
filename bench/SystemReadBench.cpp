// One full reading of the live machine, as the live loop takes it every 2 s:
// every group plus every process, identities already cached and usage files
// already open.
#include <benchmark/benchmark.h>

#include "probe/SystemReader.h"

namespace {

void report(benchmark::State& state, std::size_t processes)
{
    state.counters["processes"] = static_cast<double>(processes);
    // Time of one reading divided by the processes it read.
    state.counters["per_process"] = benchmark::Counter(
        static_cast<double>(processes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SystemRead(benchmark::State& state)
{
    lumetry::SystemReader reader;
    std::size_t processes = reader.read().processes.size();
    for (auto _ : state) {
        auto sample = reader.read();
        processes = sample.processes.size();
        benchmark::DoNotOptimize(sample);
    }
    report(state, processes);
}
BENCHMARK(BM_SystemRead)->Unit(benchmark::kMillisecond);

// The first reading of a new reader also fetches every identity.
void BM_SystemReadFirst(benchmark::State& state)
{
    std::size_t processes = 0;
    for (auto _ : state) {
        lumetry::SystemReader reader;
        auto sample = reader.read();
        processes = sample.processes.size();
        benchmark::DoNotOptimize(sample);
    }
    report(state, processes);
}
BENCHMARK(BM_SystemReadFirst)->Unit(benchmark::kMillisecond);

}  // namespace
