// One full reading of the live machine, as the live loop takes it every 2 s:
// every group plus every process, identities already cached and usage files
// already open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "probe/SystemReader.h"
#include "probe/linux/LinuxSystemSource.h"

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

// Readings as far apart as the live loop's with the window open, so that as
// many processes have done something in between as at rest; the wait is not
// timed. Readings back to back above find nearly every process unchanged.
void BM_SystemReadTwoSecondsApart(benchmark::State& state)
{
    lumetry::SystemReader reader;
    std::size_t processes = reader.read().processes.size();
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.ResumeTiming();
        auto sample = reader.read();
        processes = sample.processes.size();
        benchmark::DoNotOptimize(sample);
    }
    report(state, processes);
}
BENCHMARK(BM_SystemReadTwoSecondsApart)->Unit(benchmark::kMillisecond)->Iterations(16);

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

// What a reading costs apart from its processes: memory, CPU, disk, heat,
// power and the boot time, the same whatever runs.
void BM_MachineWideFiles(benchmark::State& state)
{
    lumetry::LinuxSystemSource source;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.memory());
        benchmark::DoNotOptimize(source.cpuTicks());
        benchmark::DoNotOptimize(source.diskTotals());
        benchmark::DoNotOptimize(source.thermalState());
        benchmark::DoNotOptimize(source.lowPowerMode());
        benchmark::DoNotOptimize(source.bootTime());
        benchmark::DoNotOptimize(source.battery());
    }
}
BENCHMARK(BM_MachineWideFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
