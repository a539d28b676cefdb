#include "bench/StoreBenchScratch.h"
#include "store/HistoryStore.h"

#include <benchmark/benchmark.h>

namespace lumetry {
namespace {

constexpr double now = 2e9;

// The month range read back from a store holding 30 days of full minutes.
void BM_MonthRangeQuery(benchmark::State& state)
{
    HistoryStore store(bench::scratchDatabase("month.sqlite"));
    RollupOutput out;
    for (double t = now - 30 * 86'400.0; t < now; t += 60) {
        MinuteRow minute{.minute = Date{t}, .covered = 60};
        for (HistoryMetric m : allCases<HistoryMetric>) minute.stats[m] = Stat{t + 0.25, t - 0.5, t + 1.5};
        for (Resource r : allCases<Resource>) minute.worst[r] = Health::strain;
        out.minutes.push_back(minute);
    }
    store.write(out);
    for (auto _ : state) {
        auto points = store.points(HistoryRange::month, Date{now});
        benchmark::DoNotOptimize(points);
        if (points.size() != 43'200) state.SkipWithError("wrong point count");
    }
}
BENCHMARK(BM_MonthRangeQuery)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetry
