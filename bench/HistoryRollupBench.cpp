// One rollup step of a live tick: a 5-second snapshot with 300 apps, five
// displayed healths and leads, as the history queue sees it.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "core/history/Rollup.h"

namespace {

using namespace lumetry;

constexpr int appCount = 300;
constexpr double start = 1'709'650'800;  // a whole minute

Snapshot makeSnapshot()
{
    Snapshot s;
    s.timestamp = Date{start};
    s.interval = 5;
    s.memory = MemoryReading{16'000'000'000, 12'000'000'000, 1'000'000'000, 2'000'000'000, 3e6, 4e6, 2};
    s.cpu = CPUReading{0.6, 8};
    s.disk = DiskReading{80'000'000'000, 500'000'000'000, 2e7, 1e7};
    s.thermal = ThermalLevel::fair;
    for (int i = 0; i < appCount; ++i) {
        AppUsage a;
        a.id = "proc:app-number-" + std::to_string(i);
        a.name = "App number " + std::to_string(i);
        a.processCount = 1 + i % 4;
        a.footprintBytes = 10'000'000ull * static_cast<std::uint64_t>(1 + (i * 37) % 300);
        a.cpuCores = 0.01 * ((i * 13) % 100);
        if (i % 3 == 0) a.bundleIdentifier = "org.example.app" + std::to_string(i);
        s.apps.push_back(std::move(a));
    }
    return s;
}

const DisplayedHealth displayed{{Resource::memory, Health::problem},
                                {Resource::cpu, Health::strain},
                                {Resource::diskSpace, Health::ok},
                                {Resource::diskActivity, Health::ok},
                                {Resource::heat, Health::strain}};

Leads makeLeads()
{
    Leads leads;
    for (Resource r : allCases<Resource>) leads[r] = Lead{"proc:app-number-7", "App number 7", "2.9 GB"};
    return leads;
}

// Average over a stream: eleven plain steps and one minute-closing step per minute.
void BM_RollupStep(benchmark::State& state)
{
    Rollup rollup(*Calendar::named("America/New_York"), {});
    Snapshot s = makeSnapshot();
    const Leads leads = makeLeads();
    for (auto _ : state) {
        s.timestamp += 5;
        RollupOutput out = rollup.ingest(s, displayed, leads, {});
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RollupStep)->Unit(benchmark::kMicrosecond);

// Only the steps that close a minute: ranking its apps and emitting its day rows.
void BM_RollupMinuteClosingStep(benchmark::State& state)
{
    Rollup rollup(*Calendar::named("America/New_York"), {});
    Snapshot s = makeSnapshot();
    const Leads leads = makeLeads();
    for (int i = 0; i < 11; ++i) {
        s.timestamp += 5;
        rollup.ingest(s, displayed, leads, {});
    }
    for (auto _ : state) {
        s.timestamp += 5;  // the first tick of a new minute
        const auto begin = std::chrono::steady_clock::now();
        RollupOutput out = rollup.ingest(s, displayed, leads, {});
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out);
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        for (int i = 0; i < 11; ++i) {
            s.timestamp += 5;
            rollup.ingest(s, displayed, leads, {});
        }
    }
}
BENCHMARK(BM_RollupMinuteClosingStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
