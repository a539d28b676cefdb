// The desktop-entry lookup that each reading of the machine runs after its
// processes are read: which entry each process belongs to. The entries come
// from the data folders of the environment ($XDG_DATA_HOME, $XDG_DATA_DIRS),
// except for the lookups during a reading again, which make their own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
    const auto apps = std::make_shared<lumetry::InstalledApps>(lumetry::DesktopRoots::current());
    lumetry::ProcessEntries entries(files, "/proc", apps, 0);
    std::vector<lumetry::ProcessSample> samples = processes.read(std::nullopt);
    entries.assign(samples);
    std::size_t named = 0;
    for (const auto& s : samples) named += s.entry.has_value();
    for (auto _ : state) {
        entries.assign(samples);
        benchmark::DoNotOptimize(samples);
    }
    state.counters["entries"] = static_cast<double>(apps->snapshot().entries->size());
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
        lumetry::ProcessEntries entries(files, "/proc",
                                        std::make_shared<lumetry::InstalledApps>(lumetry::DesktopRoots::current()));
        entries.assign(samples);
        benchmark::DoNotOptimize(samples);
    }
    report(state, read.size());
}
BENCHMARK(BM_DesktopEntryLookupFirst)->Unit(benchmark::kMillisecond);

// An app named or given its icon by id on a screen, where the name cache
// doesn't have it yet: the id looked up in the entries as last read.
void BM_InstalledAppById(benchmark::State& state)
{
    lumetry::InstalledApps apps(lumetry::DesktopRoots::current());
    apps.refresh();
    for (auto _ : state) benchmark::DoNotOptimize(apps.byId("org.example.NotInstalled"));
}
BENCHMARK(BM_InstalledAppById)->Unit(benchmark::kMicrosecond);

// The first reading of the entries, on the thread that reads the machine.
void BM_InstalledAppsFirstReading(benchmark::State& state)
{
    for (auto _ : state) {
        lumetry::InstalledApps apps(lumetry::DesktopRoots::current());
        benchmark::DoNotOptimize(apps.refresh());
    }
}
BENCHMARK(BM_InstalledAppsFirstReading)->Unit(benchmark::kMillisecond);

// A scratch data folder of 2,000 entries, removed at the end.
struct ScratchEntries {
    std::filesystem::path root;
    ScratchEntries()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumetry-entries-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root = pattern;
        std::filesystem::create_directories(root / "applications");
        for (int i = 0; i < 2000; ++i)
            std::ofstream(root / "applications" / ("org.example.App" + std::to_string(i) + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=App " << i << "\nName[de]=Programm " << i << "\nIcon=app-"
                << i << "\nCategories=Utility;\nExec=/opt/example/app-" << i << " %U\n";
    }
    ~ScratchEntries()
    {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
};

// The longest a lookup by id waits on the main thread while another thread
// reads those entries again and again, as the reading thread does when their
// folder changes (range 1), or while nothing reads them (range 0: what the
// machine's own scheduling costs alone), and how many lookups wait over 1 ms.
void BM_InstalledAppLookupDuringReading(benchmark::State& state)
{
    const ScratchEntries scratch;
    lumetry::InstalledApps apps(lumetry::DesktopRoots{.dataDirs = {scratch.root.string()}});
    apps.refresh();
    std::atomic<bool> stop{false};
    std::atomic<int> readings{0};
    std::thread reading([&] {
        if (state.range(0) == 0) return;
        const std::string folder = (scratch.root / "applications").string();
        for (long stamp = 1'000'000'000; !stop; ++stamp) {
            // A time of its own each round, long past: a change to read again.
            const timespec times[2] = {{stamp, 0}, {stamp, 0}};
            ::utimensat(AT_FDCWD, folder.c_str(), times, 0);
            if (apps.refresh()) ++readings;
        }
    });
    double longest = 0;
    long overOneMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(apps.byId("org.example.App1234"));
        const double waited =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        longest = std::max(longest, waited);
        overOneMs += waited > 1000;
    }
    stop = true;
    reading.join();
    state.counters["longest_wait_us"] = longest;
    state.counters["waits_over_1ms"] = static_cast<double>(overOneMs);
    state.counters["readings"] = readings.load();
}
BENCHMARK(BM_InstalledAppLookupDuringReading)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace
