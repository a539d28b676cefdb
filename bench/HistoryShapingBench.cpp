// Shaping a month of minute points (43,200) into chart buckets and strips.
#include <benchmark/benchmark.h>

#include "core/history/HistoryShaping.h"

namespace {

using namespace lumetry;

// A multiple of 3,600, so the minutes counted back from it start on whole minutes and the hours on
// whole hours.
constexpr double end = 1'709'650'800;

std::vector<HistoryPoint> monthOfMinutes()
{
    std::vector<HistoryPoint> points;
    points.reserve(43'200);
    for (int i = 0; i < 43'200; ++i) {
        // Oldest first and one minute apart: i = 0 starts 2,592,000 s before the end and i =
        // 43,199 starts 60 s before it, so no point lies at the end itself.
        MinuteRow row{.minute = Date{end - 60.0 * (43'200 - i)}, .covered = 60, .stats = {}, .worst = {}};
        for (HistoryMetric m : allCases<HistoryMetric>) {
            // A sawtooth 97 minutes long, so its steps drift against the hours: i = 100 gives
            // 3,000 plus the metric's number.
            const double v = (i % 97) * 1'000.0 + static_cast<double>(m);
            row.stats[m] = Stat{v, v * 0.5, v * 2};
        }
        // Health holds for 60 points, then moves on, with each resource one step ahead of the one
        // numbered before it: i = 120 with resource 1 gives (2 + 1) % 3 = 0.
        for (Resource r : allCases<Resource>) row.worst[r] = static_cast<Health>((i / 60 + static_cast<int>(r)) % 3);
        points.push_back(HistoryPoint::from(row));
    }
    return points;
}

void BM_SeriesOfAMonth(benchmark::State& state)
{
    const std::vector<HistoryPoint> points = monthOfMinutes();
    for (auto _ : state) {
        auto buckets = HistoryShaping::series(points, HistoryMetric::memoryUsed, HistoryRange::month, Date{end});
        benchmark::DoNotOptimize(buckets);
    }
}
BENCHMARK(BM_SeriesOfAMonth)->Unit(benchmark::kMillisecond);

void BM_FiveStripsOfAMonth(benchmark::State& state)
{
    const std::vector<HistoryPoint> points = monthOfMinutes();
    for (auto _ : state) {
        for (Resource r : allCases<Resource>) {
            auto cells = HistoryShaping::strip(points, r, HistoryRange::month, Date{end});
            benchmark::DoNotOptimize(cells);
        }
    }
}
BENCHMARK(BM_FiveStripsOfAMonth)->Unit(benchmark::kMillisecond);

}  // namespace
