// The desktop-entry lookup that each reading of the machine runs after its
// processes are read: which entry each process belongs to. The entries come
// from the data folders of the environment ($XDG_DATA_HOME, $XDG_DATA_DIRS).
#include <benchmark/benchmark.h>

#include "probe/FileSource.h"
#include "probe/linux/InstalledApps.h"
#include "probe/linux/ProcessEntries.h"
#include "probe/linux/ProcessReader.h"

namespace {

void report(benchmark::State& state, std::size_t processes)
{
    state.counters["processes"] = static_cast<double>(processes);
    state.counters["per_process"] = benchmark::Counter(
        static_cast<double>(processes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// As each reading runs it: every process already known. The folders are
// looked at on each call here; the live loop looks at most every 5 s.
void BM_DesktopEntryLookup(benchmark::State& state)
{
    lumetry::FileSource files;
    lumetry::ProcessReader processes(files);
    lumetry::ProcessEntries entries(files, "/proc", lumetry::DesktopRoots::current(), 0);
    std::vector<lumetry::ProcessSample> samples = processes.read(std::nullopt);
    entries.assign(samples);
    std::size_t named = 0;
    for (const auto& s : samples) named += s.entry.has_value();
    for (auto _ : state) {
        entries.assign(samples);
        benchmark::DoNotOptimize(samples);
    }
    state.counters["entries"] = static_cast<double>(entries.entries().size());
    state.counters["named"] = static_cast<double>(named);
    report(state, samples.size());
}
BENCHMARK(BM_DesktopEntryLookup)->Unit(benchmark::kMicrosecond);

// The first lookup of a new reader: every process's cgroup and environment
// read, and every entry of the applications folders.
void BM_DesktopEntryLookupFirst(benchmark::State& state)
{
    lumetry::FileSource files;
    lumetry::ProcessReader processes(files);
    const std::vector<lumetry::ProcessSample> read = processes.read(std::nullopt);
    for (auto _ : state) {
        std::vector<lumetry::ProcessSample> samples = read;
        lumetry::ProcessEntries entries(files, "/proc", lumetry::DesktopRoots::current());
        entries.assign(samples);
        benchmark::DoNotOptimize(samples);
    }
    report(state, read.size());
}
BENCHMARK(BM_DesktopEntryLookupFirst)->Unit(benchmark::kMillisecond);

// An app named or given its icon by id on a screen, where the name cache
// doesn't have it yet: the folders looked at, then the id looked up.
void BM_InstalledAppById(benchmark::State& state)
{
    lumetry::InstalledApps apps(lumetry::DesktopRoots::current());
    apps.byId("");
    for (auto _ : state) benchmark::DoNotOptimize(apps.byId("org.example.NotInstalled"));
}
BENCHMARK(BM_InstalledAppById)->Unit(benchmark::kMicrosecond);

// The first such lookup of a run: every entry of the applications folders read.
void BM_InstalledAppByIdFirst(benchmark::State& state)
{
    for (auto _ : state) {
        lumetry::InstalledApps apps(lumetry::DesktopRoots::current());
        benchmark::DoNotOptimize(apps.byId("org.example.NotInstalled"));
    }
}
BENCHMARK(BM_InstalledAppByIdFirst)->Unit(benchmark::kMillisecond);

}  // namespace
