/*
 * Times handing one tick's rows to the history store, in a light and a heavy case: a lone sample,
 * and a sample together with the minute, app and day rows that come with a closing minute. Both
 * cases start from an emptied scratch database and move their clock on after each write, so the
 * store gains history as the run goes on. The rows are built inside the timed loop and count
 * towards the result.
 */
#include "bench/StoreBenchScratch.h"
#include "store/HistoryStore.h"

#include <benchmark/benchmark.h>

namespace lumetry {
namespace {

SampleRow sample(double t)
{
    SampleRow row{.time = Date{t}, .span = 5};
    for (HistoryMetric m : allCases<HistoryMetric>) row.values[m] = 1e9 + t;
    for (Resource r : allCases<Resource>) row.health[r] = Health::strain;
    return row;
}

// A tick that closes a minute: its sample, the minute, ten busiest apps and five day rows.
RollupOutput minuteTick(double t)
{
    RollupOutput out{.samples = {sample(t)}};
    // The minute ends where the sample is stamped: a tick at 1,000,000,000 closes the minute that
    // began at 999,999,940.
    MinuteRow minute{.minute = Date{t - 60}, .covered = 60};
    for (HistoryMetric m : allCases<HistoryMetric>) minute.stats[m] = Stat{1, 0.5, 2};
    for (Resource r : allCases<Resource>) minute.worst[r] = Health::ok;
    out.minutes.push_back(minute);
    // Positions start at 1 within each rank. The app is the same throughout, so only rank and
    // position tell one tick's app rows apart.
    for (AppRank rank : allCases<AppRank>)
        for (int p = 1; p <= 5; ++p)
            out.apps.push_back(MinuteAppRow{.minute = Date{t - 60},
                                            .rank = rank,
                                            .position = p,
                                            .appID = "app:/Applications/Some App.app",
                                            .name = "Some App",
                                            .bundleIdentifier = "com.example.app",
                                            .value = 1e9});
    // The day is fixed while t moves on, so every tick brings the same day and resource pairs with
    // a new strainSeconds.
    for (Resource r : allCases<Resource>)
        out.days.push_back(DayRow{.day = "2024-03-05",
                                  .resource = r,
                                  .strainSeconds = t,
                                  .problemSeconds = 10,
                                  .causes = {Cause{"pid:1", "a", 5}, Cause{"pid:2", "b", 5}}});
    return out;
}

void BM_TickWriteSampleOnly(benchmark::State& state)
{
    HistoryStore store(bench::scratchDatabase("tick-sample.sqlite"));
    double t = 1e9;
    for (auto _ : state) {
        store.write(RollupOutput{.samples = {sample(t)}});
        // Matches the sample's span of 5, so consecutive samples adjoin without gap or overlap.
        t += 5;
    }
}
BENCHMARK(BM_TickWriteSampleOnly)->Unit(benchmark::kMicrosecond);

void BM_TickWriteClosingMinute(benchmark::State& state)
{
    HistoryStore store(bench::scratchDatabase("tick-minute.sqlite"));
    double t = 1e9;
    for (auto _ : state) {
        store.write(minuteTick(t));
        // One whole minute, so each tick's minute begins where the previous one ended.
        t += 60;
    }
}
BENCHMARK(BM_TickWriteClosingMinute)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumetry
