#include "bench/StoreBenchScratch.h"
#include "store/HistoryStore.h"

#include <benchmark/benchmark.h>

namespace lumetry {
namespace {

constexpr double now = 2e9;

// Samples every 5 s and minutes with ten apps from `from` up to `to`.
RollupOutput rows(double from, double to, double minutesFrom, double minutesTo)
{
    RollupOutput out;
    for (double t = from; t < to; t += 5) {
        SampleRow row{.time = Date{t}, .span = 5};
        for (HistoryMetric m : allCases<HistoryMetric>) row.values[m] = t;
        out.samples.push_back(row);
    }
    for (double t = minutesFrom; t < minutesTo; t += 60) {
        MinuteRow minute{.minute = Date{t}, .covered = 60};
        for (HistoryMetric m : allCases<HistoryMetric>) minute.stats[m] = Stat{1, 0.5, 2};
        out.minutes.push_back(minute);
        for (AppRank rank : allCases<AppRank>)
            for (int p = 1; p <= 5; ++p)
                out.apps.push_back(MinuteAppRow{
                    .minute = Date{t}, .rank = rank, .position = p, .appID = "proc:x", .name = "x", .value = 1});
    }
    return out;
}

// The hourly prune of a store holding a full day of samples and 30 days of
// minutes: each run removes the hour that fell out of both windows.
void BM_HourlyPruneOfFullDay(benchmark::State& state)
{
    HistoryStore store(bench::scratchDatabase("prune.sqlite"));
    const double sampleCut = now - 86'400;
    const double minuteCut = now - 30 * 86'400.0;
    store.write(rows(sampleCut, now, minuteCut, now));
    for (auto _ : state) {
        state.PauseTiming();
        store.write(rows(sampleCut - 3'600, sampleCut, minuteCut - 3'600, minuteCut));
        state.ResumeTiming();
        store.prune(Date{now}, 30);
    }
}
BENCHMARK(BM_HourlyPruneOfFullDay)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace lumetry
