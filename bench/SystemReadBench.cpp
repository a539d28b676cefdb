// One full reading of the live machine, as the live loop takes it every 2 s:
// every group plus every process, identities already cached and usage files
// already open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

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

// `count` sleep processes, gone with this value: a crowded machine whose
// extra processes do nothing between readings.
class Sleepers {
public:
    explicit Sleepers(int count)
    {
        char program[] = "sleep", seconds[] = "900";  // left over after a crash, they end on their own
        char* argv[] = {program, seconds, nullptr};
        for (int i = 0; i < count; ++i) {
            pid_t pid = 0;
            if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) break;
            pids_.push_back(pid);
        }
    }
    ~Sleepers()
    {
        for (pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    std::size_t size() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

// As above with 3,000 more processes asleep.
void BM_SystemReadTwoSecondsApartAmongSleepers(benchmark::State& state)
{
    const Sleepers sleepers(static_cast<int>(state.range(0)));
    if (sleepers.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("could not start them all");
    BM_SystemReadTwoSecondsApart(state);
}
BENCHMARK(BM_SystemReadTwoSecondsApartAmongSleepers)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(16);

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
// power, the boot time and the start clock, the same whatever runs.
void BM_MachineWideFiles(benchmark::State& state)
{
    lumetry::LinuxSystemSource source;
    for (auto _ : state) {
        source.beginReading();
        benchmark::DoNotOptimize(source.startClock());
        benchmark::DoNotOptimize(source.memory());
        benchmark::DoNotOptimize(source.cpuTicks());
        benchmark::DoNotOptimize(source.diskTotals());
        benchmark::DoNotOptimize(source.thermalState());
        benchmark::DoNotOptimize(source.lowPowerMode());
        benchmark::DoNotOptimize(source.bootTime());
        benchmark::DoNotOptimize(source.battery());
        source.endReading();
    }
}
BENCHMARK(BM_MachineWideFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
