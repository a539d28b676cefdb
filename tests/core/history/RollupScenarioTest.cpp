// A scripted quarter hour of 5-second snapshots: a strain stretch, a memory
// red run long enough to notify, a CPU red run cut short by the Mac sleeping,
// and healthy readings after it. Every row the rollup returns is checked.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "HistoryTimes.h"
#include "SnapshotFixture.h"
#include "core/history/AlertPolicy.h"
#include "core/history/Rollup.h"

namespace lumetry {
namespace {

using testing::newYork;

// 2024-03-05 10:00:00 in New York, a whole minute of universal time.
constexpr double T0 = 1'709'650'800;
// It comes 105 s after the last tick before the sleep, well over the 30 s that count as a gap, but
// its own interval is still 5 s, so the time asleep is not counted as covered.
constexpr double wake = T0 + 705;  // first snapshot after the sleep

// One step of the script, with all that Rollup::ingest needs except the notices. The tests compute
// their expected rows from these same ticks.
struct Tick {
    double t;
    Snapshot snapshot;
    DisplayedHealth shown;
    Leads leads;
};

// Both ends are included and ticks are 5 s apart, so this is 36 ticks or 180 s. The first interval
// begins at T0 + 300, which is where the slow period is expected to start.
bool memoryRedAt(double t) { return t >= T0 + 305 && t <= T0 + 480; }
// Twelve ticks, 60 s. The last one is also the last before the sleep, so no healthy reading ends
// this run; the gap has to.
bool cpuRedAt(double t) { return t >= T0 + 545 && t <= T0 + 600; }
// Also 60 s. Strain counts towards the day's strain seconds but opens no slow period.
bool cpuStrainAt(double t) { return t >= T0 + 65 && t <= T0 + 120; }

// Depends on t alone, so a tick can be rebuilt at will. Comparing t with == is exact here because
// all times are whole seconds.
Tick tickAt(double t)
{
    Tick tick{t, testing::snapshotAt(t, 5), {}, {}};
    Snapshot& s = tick.snapshot;
    s.apps = {testing::app("proc:alpha", "Alpha", 2'000'000'000, 1.0),
              testing::app("proc:beta", "Beta", 1'000'000'000, 0.5)};
    // Both fractions are exact in binary, so the results can be compared without tolerance.
    s.cpu.busyFraction = cpuRedAt(t) ? 0.9375 : 0.25;
    // The single higher value at T0 + 450 gives the run a peak in its middle, which the closed
    // slow period must pick up together with the lead of that tick.
    s.memory.swapInBytesPerSecond = memoryRedAt(t) ? (t == T0 + 450 ? 3e7 : 2e7) : 0;
    for (Resource r : allCases<Resource>) tick.shown[r] = Health::ok;
    if (cpuStrainAt(t)) tick.shown[Resource::cpu] = Health::strain;
    if (memoryRedAt(t)) {
        tick.shown[Resource::memory] = Health::problem;
        tick.leads[Resource::memory] = Lead{"proc:alpha", "Alpha", t == T0 + 450 ? "3.0 GB" : "2.0 GB"};
    }
    if (cpuRedAt(t)) {
        tick.shown[Resource::cpu] = Health::problem;
        // Beta leads here although Alpha uses more CPU in every snapshot. The cause in the rows
        // must therefore come from the leads and not from the app ranking.
        tick.leads[Resource::cpu] = Lead{"proc:beta", "Beta", "50%"};
    }
    return tick;
}

// 120 ticks before the sleep and 40 after it. The last one falls on T0 + 900 and so opens a
// sixteenth minute, which only flush can close.
std::vector<Tick> script()
{
    std::vector<Tick> ticks;
    for (double t = T0 + 5; t <= T0 + 600; t += 5) ticks.push_back(tickAt(t));
    for (double t = wake; t <= T0 + 900; t += 5) ticks.push_back(tickAt(t));
    return ticks;
}

// Plays the whole script once through the alert policy and the rollup, and keeps the output both
// per tick and joined together. The members are initialised in the order declared, so ticks is
// ready before the constructor loops over it.
struct ScriptedRun {
    std::vector<Tick> ticks = script();
    std::map<double, RollupOutput> byTick;  // non-empty outputs by tick time
    RollupOutput all;                       // everything, in order, flush included
    RollupOutput flushed;

    ScriptedRun()
    {
        Rollup rollup(newYork, {});
        // The first red memory tick is at T0 + 305, so 120 s of red are reached at T0 + 425. The
        // CPU run lasts 55 s from first to last tick and never gets there.
        AlertPolicy policy(120, 3600);
        for (const Tick& tick : ticks) {
            std::vector<AlertNotice> notices;
            // Asked on every tick, healthy ones included, because the policy has to see when a red
            // run starts and ends.
            for (Resource r : policy.due(tick.shown, tick.snapshot.timestamp)) {
                // The wording can be fixed because memory is the only resource that becomes due in
                // this script.
                notices.push_back(AlertNotice{r, "Memory is full", "Alpha 2.0 GB"});
            }
            RollupOutput out = rollup.ingest(tick.snapshot, tick.shown, tick.leads, notices);
            // Must come before the next line, which moves the output into the map and leaves
            // nothing dependable to copy.
            append(out);
            if (!out.isEmpty()) byTick[tick.t] = std::move(out);
        }
        flushed = rollup.flush();
        append(flushed);
    }
    void append(const RollupOutput& out)
    {
        // Generic because each kind of row has its own vector type.
        const auto add = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
        add(all.samples, out.samples);
        add(all.minutes, out.minutes);
        add(all.apps, out.apps);
        add(all.days, out.days);
        add(all.episodes, out.episodes);
        add(all.alerts, out.alerts);
        add(all.cleared, out.cleared);
    }
};

// Built on the first call and then shared. It is const, so the tests can run in any order without
// affecting one another.
const ScriptedRun& run()
{
    static const ScriptedRun shared;
    return shared;
}

TEST(RollupScenarioTest, OneSamplePerSnapshot)
{
    const ScriptedRun& r = run();
    ASSERT_EQ(r.ticks.size(), 160u);
    ASSERT_EQ(r.all.samples.size(), r.ticks.size());
    for (std::size_t i = 0; i < r.ticks.size(); ++i) {
        const Tick& tick = r.ticks[i];
        const SampleRow& row = r.all.samples[i];
        std::map<HistoryMetric, double> values;
        // Dereferencing is fine only while the script makes every metric available in every
        // snapshot.
        for (HistoryMetric m : allCases<HistoryMetric>) values[m] = *value(m, tick.snapshot);
        EXPECT_EQ(row, (SampleRow{Date{tick.t}, 5, values, tick.shown})) << tick.t - T0;
    }
    // Index 89 is the ninetieth tick, 90 * 5 = 450 s after T0, the one with the peak.
    EXPECT_EQ(r.all.samples[89].values.at(HistoryMetric::swapIn), 3e7);
    EXPECT_EQ(r.all.samples[89].health.at(Resource::memory), Health::problem);
    EXPECT_TRUE(r.flushed.samples.empty()) << "every sample closed with its own snapshot";
}

TEST(RollupScenarioTest, MinutesWithCoverageStatsAndWorstHealth)
{
    const ScriptedRun& r = run();
    const std::vector<double> starts{0, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600, 660, 720, 780, 840, 900};
    // The first minute has no tick at T0 itself, hence 11 * 5 = 55. The sleep leaves one tick in
    // the minute at 600 and three (705, 710, 715) in the one at 660; the last minute holds only
    // the final tick.
    const std::vector<double> covered{55, 60, 60, 60, 60, 60, 60, 60, 60, 60, 5, 15, 60, 60, 60, 5};
    ASSERT_EQ(r.all.minutes.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const MinuteRow& m = r.all.minutes[i];
        EXPECT_EQ(m.minute, Date{T0 + starts[i]});
        EXPECT_EQ(m.covered, covered[i]) << starts[i];
        // Means over the minute's ticks (all 5 s long), lows and highs.
        std::map<HistoryMetric, std::vector<double>> seen;
        DisplayedHealth worst;
        for (const Tick& tick : r.ticks) {
            // The window includes its start and excludes its end, so a tick on a full minute
            // belongs to the minute it begins.
            if (tick.t < T0 + starts[i] || tick.t >= T0 + starts[i] + 60) continue;
            for (HistoryMetric metric : allCases<HistoryMetric>) seen[metric].push_back(*value(metric, tick.snapshot));
            for (const auto& [res, h] : tick.shown) worst[res] = std::max(worst[res], h);
        }
        ASSERT_EQ(m.stats.size(), 13u);
        for (const auto& [metric, values] : seen) {
            double sum = 0;
            for (double v : values) sum += v;
            const Stat& st = m.stats.at(metric);
            EXPECT_DOUBLE_EQ(st.avg, sum / values.size()) << rawValue(metric) << " at " << starts[i];
            EXPECT_EQ(st.low, *std::min_element(values.begin(), values.end()));
            EXPECT_EQ(st.high, *std::max_element(values.begin(), values.end()));
        }
        EXPECT_EQ(m.worst, worst) << starts[i];
    }
    // Spot checks: the minute holding the first red tick, and the sleep-cut minute.
    EXPECT_DOUBLE_EQ(r.all.minutes[5].stats.at(HistoryMetric::swapTraffic).avg, 11 * 2e7 / 12);
    // One bad tick is enough for the worst health. The tick at T0 + 300 was still fine, which is
    // why the mean above divides 11 red ticks by 12.
    EXPECT_EQ(r.all.minutes[5].worst.at(Resource::memory), Health::problem);
    // This minute holds one tick, so mean, low and high are the same.
    EXPECT_EQ(r.all.minutes[10].stats.at(HistoryMetric::cpuBusy), (Stat{0.9375, 0.9375, 0.9375}));
    // The minute cut by the sleep closes only with the first snapshot after it.
    ASSERT_EQ(r.byTick.at(wake).minutes.size(), 1u);
    EXPECT_EQ(r.byTick.at(wake).minutes[0].minute, Date{T0 + 600});
}

TEST(RollupScenarioTest, BusiestAppsOfEveryMinute)
{
    const ScriptedRun& r = run();
    // Two apps in two rankings give four rows a minute. They follow the order of the minutes, so
    // the rows of minute i start at 4 * i.
    ASSERT_EQ(r.all.apps.size(), 4 * r.all.minutes.size());
    for (std::size_t i = 0; i < r.all.minutes.size(); ++i) {
        const Date minute = r.all.minutes[i].minute;
        const std::vector<MinuteAppRow> expected{{minute, AppRank::memory, 1, "proc:alpha", "Alpha", std::nullopt, 2e9},
                                                 {minute, AppRank::memory, 2, "proc:beta", "Beta", std::nullopt, 1e9},
                                                 {minute, AppRank::cpu, 1, "proc:alpha", "Alpha", std::nullopt, 0.25},
                                                 {minute, AppRank::cpu, 2, "proc:beta", "Beta", std::nullopt, 0.125}};
        const std::vector<MinuteAppRow> got(r.all.apps.begin() + 4 * i, r.all.apps.begin() + 4 * i + 4);
        EXPECT_EQ(got, expected) << i;
    }
}

TEST(RollupScenarioTest, DayRowsAtEveryMinuteAndAtTheEnd)
{
    const ScriptedRun& r = run();
    // Each time a minute closes, the day's running totals are returned again for all five
    // resources. Later rows replace earlier ones in meaning and must not be summed.
    ASSERT_EQ(r.all.days.size(), 5u * 16);  // 15 closed minutes and the flush
    // At 10:07:00 the totals stand as before that snapshot: memory red from
    // 10:05:05 to 10:06:55 is 23 ticks.
    const RollupOutput& at0700 = r.byTick.at(T0 + 420);
    EXPECT_EQ(at0700.days[0], (DayRow{"2024-03-05", Resource::memory, 0, 115, {{"proc:alpha", "Alpha", 115}}}));
    EXPECT_EQ(at0700.days[1], (DayRow{"2024-03-05", Resource::cpu, 60, 0, {}}));
    // Totals follow from the ticks: memory 36 * 5 = 180 s of problem, CPU 12 * 5 = 60 s each of
    // strain and problem. Resources without trouble still get a row of zeros.
    const std::vector<DayRow> final{{"2024-03-05", Resource::memory, 0, 180, {{"proc:alpha", "Alpha", 180}}},
                                    {"2024-03-05", Resource::cpu, 60, 60, {{"proc:beta", "Beta", 60}}},
                                    {"2024-03-05", Resource::diskSpace, 0, 0, {}},
                                    {"2024-03-05", Resource::diskActivity, 0, 0, {}},
                                    {"2024-03-05", Resource::heat, 0, 0, {}}};
    EXPECT_EQ(r.flushed.days, final);
    // These come with the tick at T0 + 60, before the first strain at T0 + 65.
    const std::vector<DayRow> first(r.all.days.begin(), r.all.days.begin() + 5);
    for (const DayRow& row : first) EXPECT_EQ(row.strainSeconds + row.problemSeconds, 0);
}

TEST(RollupScenarioTest, SlowPeriodsOpenCloseAndEndAtTheSleep)
{
    const ScriptedRun& r = run();
    // The open row appears at T0 + 360, once the run has lasted 60 s from its start, and carries
    // the values known by then.
    const EpisodeRow memoryOpen{Resource::memory, Date{T0 + 300}, std::nullopt, 2e7, "20 MB/s", "Alpha", "2.0 GB"};
    // The peak and its lead replace the earlier values when the period closes. The end is the last
    // red tick, not the healthy one at T0 + 485 that revealed it.
    const EpisodeRow memoryClosed{Resource::memory, Date{T0 + 300}, Date{T0 + 480}, 3e7, "30 MB/s", "Alpha", "3.0 GB"};
    const EpisodeRow cpuOpen{Resource::cpu, Date{T0 + 540}, std::nullopt, 0.9375, "94%", "Beta", "50%"};
    EpisodeRow cpuClosed = cpuOpen;
    cpuClosed.end = Date{T0 + 600};
    EXPECT_EQ(r.all.episodes, (std::vector<EpisodeRow>{memoryOpen, memoryClosed, cpuOpen, cpuClosed}));
    EXPECT_EQ(r.byTick.at(T0 + 360).episodes, std::vector{memoryOpen});
    EXPECT_EQ(r.byTick.at(T0 + 485).episodes, std::vector{memoryClosed});
    EXPECT_EQ(r.byTick.at(T0 + 600).episodes, std::vector{cpuOpen});
    // The first snapshot after the sleep closes the period, but its end stays at T0 + 600, so the
    // sleep does not lengthen it.
    EXPECT_EQ(r.byTick.at(wake).episodes, std::vector{cpuClosed});
    EXPECT_TRUE(r.flushed.episodes.empty());
}

TEST(RollupScenarioTest, OneAlertAfterTwoMinutesClearedWhenMemoryRecovers)
{
    const ScriptedRun& r = run();
    // The start reaches back to the beginning of the red run, 125 s before the alert itself.
    const AlertRow alert{.id = std::nullopt,
                         .time = Date{T0 + 425},
                         .started = Date{T0 + 300},
                         .resource = Resource::memory,
                         .message = "Memory is full",
                         .cause = "Alpha 2.0 GB",
                         .cleared = std::nullopt,
                         .read = false};
    EXPECT_EQ(r.all.alerts, std::vector{alert});
    EXPECT_EQ(r.byTick.at(T0 + 425).alerts, std::vector{alert});
    // An alert is cleared at the time of the first healthy tick, 5 s later than the end of the
    // slow period.
    EXPECT_EQ(r.all.cleared, (std::vector<AlertClear>{{Resource::memory, Date{T0 + 485}}}));
    EXPECT_EQ(r.byTick.at(T0 + 485).cleared.size(), 1u);
}

TEST(RollupScenarioTest, EveryTickWritesSomething)
{
    // 5-second readings close a sample each time, so no output is empty.
    EXPECT_EQ(run().byTick.size(), run().ticks.size());
}

}  // namespace
}  // namespace lumetry
