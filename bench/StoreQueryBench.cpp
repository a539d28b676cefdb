#include "bench/StoreBenchScratch.h"
#include "store/HistoryStore.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace lumetry {
namespace {

constexpr double now = 2e9;

// 30 days of full minutes, each with the ten busiest apps the rollup keeps
// beside it, made once for all runs.
std::string monthDatabase()
{
    static const std::string path = [] {
        const std::string file = bench::scratchDatabase("month.sqlite");
        HistoryStore store(file);
        RollupOutput out;
        for (double t = now - 30 * 86'400.0; t < now; t += 60) {
            MinuteRow minute{.minute = Date{t}, .covered = 60};
            for (HistoryMetric m : allCases<HistoryMetric>) minute.stats[m] = Stat{t + 0.25, t - 0.5, t + 1.5};
            for (Resource r : allCases<Resource>) minute.worst[r] = Health::strain;
            out.minutes.push_back(minute);
        }
        store.write(out);
        // The app rows in one statement: written row by row they would take longer than the runs.
        store.database().exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)\n"
            "INSERT INTO minute_apps SELECT minute, r.i - 1, n.i, 'app:/Applications/App ' || n.i || '.app',\n"
            "    'App ' || n.i, 'com.example.app' || n.i, 1e9 / n.i FROM minutes, n, n AS r WHERE r.i <= 2");
        return file;
    }();
    return path;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The month range read back as points: wall time, and the CPU time of every
// thread that took part.
void BM_MonthRangeQuery(benchmark::State& state)
{
    HistoryStore store(monthDatabase());
    const double before = processCpuMs();
    for (auto _ : state) {
        auto points = store.points(HistoryRange::month, Date{now});
        benchmark::DoNotOptimize(points);
        if (points.size() != 43'200) state.SkipWithError("wrong point count");
    }
    state.counters["cpu_ms"] = (processCpuMs() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MonthRangeQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumetry
