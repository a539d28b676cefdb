/*
 * Feeds hand-made snapshots to a MinuteRollup and checks the samples, minute rows and ranked app
 * rows it hands back. Rows come out of the ingest call that closes them, or out of flush for
 * whatever is still open, so each test depends on which call it reads. A sample closes once it has
 * gathered enough seconds or when the clock jumps; a minute closes when a snapshot lands in
 * another one. The two run independently, and every test starts with a fresh rollup because open
 * rows carry over between calls.
 */
#include "core/history/MinuteRollup.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"
#include "SnapshotFixture.h"

namespace lumetry {
namespace {

using testing::t0;

using testing::app;
using testing::snapshotAt;

// Names two resources only. Health maps in the results hold just the resources that some tick
// reported, so the expected maps below have no entries for the others.
const DisplayedHealth healthy{{Resource::memory, Health::ok}, {Resource::cpu, Health::ok}};

// One 5 s interval is enough to close a sample, so it comes back from the same call that delivered
// the snapshot and carries that snapshot's time.
TEST(MinuteRollupTest, FiveSecondReadingsCloseOneSampleEach)
{
    MinuteRollup rollup;
    for (int i = 0; i < 3; ++i) {
        const MinuteRollupOutput out = rollup.ingest(snapshotAt(t0 + 5 * i), healthy);
        ASSERT_EQ(out.samples.size(), 1u);
        EXPECT_EQ(out.samples[0].time, Date{t0 + 5 * i});
        EXPECT_EQ(out.samples[0].span, 5);
    }
}

// The open sample holds 2 s, then 4 s, and closes at 6 s. Its span exceeds the 4 s between first
// and last timestamp because each interval reaches back from its own snapshot.
TEST(MinuteRollupTest, TwoSecondReadingsCloseOnTheThird)
{
    MinuteRollup rollup;
    EXPECT_TRUE(rollup.ingest(snapshotAt(t0, 2), healthy).samples.empty());
    EXPECT_TRUE(rollup.ingest(snapshotAt(t0 + 2, 2), healthy).samples.empty());
    const auto out = rollup.ingest(snapshotAt(t0 + 4, 2), healthy);
    ASSERT_EQ(out.samples.size(), 1u);
    EXPECT_EQ(out.samples[0].span, 6);
    EXPECT_EQ(out.samples[0].time, Date{t0 + 4});
}

TEST(MinuteRollupTest, SampleClosesAtExactlyFourAndAHalfSeconds)
{
    MinuteRollup rollup;
    EXPECT_TRUE(rollup.ingest(snapshotAt(t0, 4.4999), healthy).samples.empty());
    // A second rollup is needed: the first still holds 4.4999 s, so any further reading there
    // would close the sample by its sum and not by the exact limit.
    MinuteRollup exact;
    EXPECT_EQ(exact.ingest(snapshotAt(t0, 4.5), healthy).samples.size(), 1u);
}

// Compares timestamps, not intervals. After 40 s the old sample closes with only its 2 s; after
// exactly 30 s both readings join into 4 s, still too short to close, and come out with flush.
TEST(MinuteRollupTest, GapOverThirtySecondsClosesTheSampleEarly)
{
    for (const double gap : {40.0, 30.0}) {
        MinuteRollup rollup;
        rollup.ingest(snapshotAt(t0, 2), healthy);
        const auto out = rollup.ingest(snapshotAt(t0 + gap, 2), healthy);
        if (gap > 30) {
            ASSERT_EQ(out.samples.size(), 1u) << gap;
            EXPECT_EQ(out.samples[0].span, 2);
            EXPECT_EQ(out.samples[0].time, Date{t0});
            EXPECT_EQ(rollup.flush().samples.at(0).span, 2) << "the new snapshot opened its own";
        } else {
            EXPECT_TRUE(out.samples.empty()) << "exactly 30 s is no gap";
            EXPECT_EQ(rollup.flush().samples.at(0).span, 4);
        }
    }
}

// The step is -3,600 s, so a check for differences above 30 s alone would not notice it. The old
// sample keeps its own time and span, and the earlier snapshot is not merged into it.
TEST(MinuteRollupTest, ClockSetBackClosesTheSampleLikeAGap)
{
    MinuteRollup rollup;
    rollup.ingest(snapshotAt(t0, 2), healthy);
    const auto out = rollup.ingest(snapshotAt(t0 - 3'600, 2), healthy);
    ASSERT_EQ(out.samples.size(), 1u);
    EXPECT_EQ(out.samples[0].time, Date{t0});
    EXPECT_EQ(out.samples[0].span, 2);
}

TEST(MinuteRollupTest, NewMinuteClosesThePreviousWithItsApps)
{
    MinuteRollup rollup;
    const double minute = 1'700'000'040;  // hh:mm:00
    Snapshot a = snapshotAt(minute + 58);
    a.apps = {app("proc:a", "A", 1'000, 0.5)};
    rollup.ingest(a, healthy);
    // The interval of b runs from second 58 to second 63, yet it is not split at the boundary: all
    // 5 s go to the minute that holds the timestamp.
    Snapshot b = snapshotAt(minute + 63);
    b.apps = {app("proc:a", "A", 3'000, 1.0)};
    const auto out = rollup.ingest(b, healthy);
    ASSERT_EQ(out.minutes.size(), 1u);
    EXPECT_EQ(out.minutes[0].minute, Date{minute});
    EXPECT_EQ(out.minutes[0].covered, 5);
    // This sample belongs to b. The one of a had already closed in its own ingest call.
    EXPECT_EQ(out.samples.size(), 1u);
    // The CPU value is a share of the whole machine: 0.5 of a core spread over four cores gives
    // 0.125.
    EXPECT_EQ(out.apps,
              (std::vector<MinuteAppRow>{{Date{minute}, AppRank::memory, 1, "proc:a", "A", std::nullopt, 1'000},
                                         {Date{minute}, AppRank::cpu, 1, "proc:a", "A", std::nullopt, 0.125}}));
    const auto rest = rollup.flush();
    ASSERT_EQ(rest.minutes.size(), 1u);
    EXPECT_EQ(rest.minutes[0].minute, Date{minute + 60});
    EXPECT_EQ(rest.apps.at(0).value, 3'000) << "the 5 s of b count towards its own minute";
}

// The first interval starts 6 s before the minute, so eight readings of 8 s add up to 64 s.
// Coverage stops at 60, but the app mean must divide by the same 64 s it summed over: 64,000 / 64
// = 1,000, where dividing by 60 would give about 1,067.
TEST(MinuteRollupTest, CoveredIsCappedButAppMeansUseTheWholeSum)
{
    MinuteRollup rollup;
    const double minute = 1'700'000'040;
    for (double t : {2.0, 10.0, 18.0, 26.0, 34.0, 42.0, 50.0, 58.0}) {
        Snapshot s = snapshotAt(minute + t, 8);
        s.apps = {app("proc:a", "A", 1'000, 0)};
        rollup.ingest(s, healthy);
    }
    const auto out = rollup.flush();  // 64 s of readings
    ASSERT_EQ(out.minutes.size(), 1u);
    EXPECT_EQ(out.minutes[0].covered, 60);
    ASSERT_EQ(out.apps.size(), 1u) << "no CPU row for an app without CPU";
    EXPECT_EQ(out.apps[0].value, 1'000);
}

// Weights are the intervals, 2 s and 6 s. The busy fraction averages to (0.2 + 3.0) / 8 = 0.4.
// Memory in use is a level, so the sample takes the last value, 300, while the minute row averages
// it to (200 + 1,800) / 8 = 250.
TEST(MinuteRollupTest, WeightedStatsAndSampleLevels)
{
    MinuteRollup rollup;
    Snapshot a = snapshotAt(t0, 2);
    a.cpu.busyFraction = 0.1;
    a.memory.usedBytes = 100;
    Snapshot b = snapshotAt(t0 + 6, 6);
    b.cpu.busyFraction = 0.5;
    b.memory.usedBytes = 300;
    rollup.ingest(a, healthy);
    const auto out = rollup.ingest(b, {{Resource::cpu, Health::strain}});
    ASSERT_EQ(out.samples.size(), 1u);
    const SampleRow& s = out.samples[0];
    EXPECT_DOUBLE_EQ(s.values.at(HistoryMetric::cpuBusy), (0.1 * 2 + 0.5 * 6) / 8);
    EXPECT_EQ(s.values.at(HistoryMetric::memoryUsed), 300) << "a level keeps its last value";
    // The second tick says nothing about memory, so the ok from the first one stays in the sample.
    EXPECT_EQ(s.health, (std::map<Resource, Health>{{Resource::memory, Health::ok}, {Resource::cpu, Health::strain}}));
    const MinuteRow m = rollup.flush().minutes.at(0);
    EXPECT_EQ(m.stats.at(HistoryMetric::memoryUsed), (Stat{(100.0 * 2 + 300 * 6) / 8, 100, 300}));
    EXPECT_EQ(m.stats.size(), allCases<HistoryMetric>.size());
}

// A level needs a current value, so it is left out when the last snapshot lacks it. A rate is
// averaged over the time it was readable: swap-in is 100 * 2 / 2 = 100, not 100 * 2 / 5 = 40.
TEST(MinuteRollupTest, UnavailableInTheLastSnapshotDropsLevelsButKeepsRates)
{
    MinuteRollup rollup;
    Snapshot a = snapshotAt(t0, 2);
    a.memory.swapInBytesPerSecond = 100;
    Snapshot b = snapshotAt(t0 + 3, 3);
    b.unavailable = {Resource::memory};
    rollup.ingest(a, {{Resource::memory, Health::problem}});
    const auto out = rollup.ingest(b, {{Resource::memory, Health::ok}});
    const SampleRow& s = out.samples.at(0);
    EXPECT_FALSE(s.values.contains(HistoryMetric::memoryUsed));
    EXPECT_FALSE(s.values.contains(HistoryMetric::pressure));
    EXPECT_EQ(s.values.at(HistoryMetric::swapIn), 100);
    EXPECT_EQ(s.values.at(HistoryMetric::cpuBusy), 0.2);
    EXPECT_EQ(s.health.at(Resource::memory), Health::problem) << "unavailable tick adds no health";
    const MinuteRow m = rollup.flush().minutes.at(0);
    // Only a contributes to the memory mean; b had no reading and so adds no weight.
    EXPECT_EQ(m.stats.at(HistoryMetric::memoryUsed).avg, 8'000'000'000);
}

// The interval counts as 0 s. Whatever is weighted by time (rates, minute statistics, app totals)
// therefore has no weight to divide by and is absent, while levels and health need no duration and
// are still recorded.
TEST(MinuteRollupTest, NegativeIntervalAddsNoTimeButStillLevelsAndHealth)
{
    MinuteRollup rollup;
    Snapshot s = snapshotAt(t0, -2);
    s.cpu.busyFraction = 0.9;
    s.apps = {app("proc:a", "A", 1'000, 1)};
    rollup.ingest(s, {{Resource::heat, Health::strain}});
    const auto out = rollup.flush();
    ASSERT_EQ(out.samples.size(), 1u);
    EXPECT_EQ(out.samples[0].span, 0);
    EXPECT_FALSE(out.samples[0].values.contains(HistoryMetric::cpuBusy));
    EXPECT_EQ(out.samples[0].values.at(HistoryMetric::diskFree), 100'000'000'000);
    ASSERT_EQ(out.minutes.size(), 1u);
    EXPECT_EQ(out.minutes[0].covered, 0);
    EXPECT_TRUE(out.minutes[0].stats.empty());
    EXPECT_EQ(out.minutes[0].worst.at(Resource::heat), Health::strain);
    EXPECT_TRUE(out.apps.empty());
    EXPECT_EQ(rollup.flush(), MinuteRollupOutput{}) << "a second flush returns nothing";
}

// Memory totals rank B 900, F 700, then D and the two E at 500 each, so C and G drop out. Among
// the equals the name puts D first and the id puts e1 before e2.
TEST(MinuteRollupTest, TopFiveOrderedByTotalThenNameThenId)
{
    MinuteRollup rollup;
    Snapshot s = snapshotAt(t0, 5);
    s.cpu.coreCount = 0;  // counts as one core
    s.apps = {app("proc:g", "G", 100, 0),  app("proc:f", "F", 700, 0.1), app("proc:e2", "E", 500, 0),
              app("proc:e1", "E", 500, 0), app("proc:d", "D", 500, 0),   app("proc:b", "B", 900, 0.2),
              app("proc:c", "C", 200, 0)};
    s.apps[0].bundleIdentifier = "com.example.g";
    rollup.ingest(s, healthy);
    // With a zero interval this snapshot adds nothing to any total, which shows that the latest
    // name wins even when it brings no time.
    Snapshot next = snapshotAt(t0 + 5, 0);
    next.apps = {app("proc:b", "B renamed", 0, 0)};
    rollup.ingest(next, healthy);
    const auto out = rollup.flush();
    std::vector<std::string> memory, cpu;
    for (const MinuteAppRow& row : out.apps) {
        (row.rank == AppRank::memory ? memory : cpu).push_back(row.appID);
        if (row.appID == "proc:b") {
            EXPECT_EQ(row.name, "B renamed");
        }
    }
    EXPECT_EQ(memory, (std::vector<std::string>{"proc:b", "proc:f", "proc:d", "proc:e1", "proc:e2"}));
    EXPECT_EQ(cpu, (std::vector<std::string>{"proc:b", "proc:f"}));
    // The five memory rows come before the CPU rows, so index 5 is the first CPU row and its
    // position starts again at 1.
    EXPECT_EQ(out.apps[5].value, 0.2);
    EXPECT_EQ(out.apps[5].position, 1);
    EXPECT_EQ(out.apps[4].position, 5);
}

// Within one minute a later snapshot without an identifier must not erase the one already known,
// unlike the name, where the newest counts.
TEST(MinuteRollupTest, BundleIdentifierSurvivesAnAbsentOne)
{
    MinuteRollup rollup;
    Snapshot a = snapshotAt(t0, 2);
    a.apps = {app("app:/A.app", "A", 10, 0)};
    a.apps[0].bundleIdentifier = "com.example.a";
    Snapshot b = snapshotAt(t0 + 2, 2);
    b.apps = {app("app:/A.app", "A", 10, 0)};
    rollup.ingest(a, healthy);
    rollup.ingest(b, healthy);
    const auto out = rollup.flush();
    EXPECT_EQ(out.samples.at(0).span, 4);
    EXPECT_EQ(out.apps.at(0).bundleIdentifier, "com.example.a");
}

TEST(MinuteRollupTest, EachMinuteStartsItsAppTotalsAfresh)
{
    MinuteRollup rollup;
    const double minute = 1'700'000'040;
    Snapshot a = snapshotAt(minute + 30, 5);
    a.apps = {app("app:/A.app", "A", 10, 0.5), app("proc:gone", "Gone", 20, 0)};
    a.apps[0].bundleIdentifier = "com.example.a";
    rollup.ingest(a, healthy);
    Snapshot b = snapshotAt(minute + 65, 5);
    b.apps = {app("app:/A.app", "A", 30, 0)};
    const auto first = rollup.ingest(b, healthy);
    // Two memory rows, plus one CPU row for the only app that used any CPU.
    EXPECT_EQ(first.apps.size(), 3u);
    const auto second = rollup.flush();
    EXPECT_EQ(second.apps,
              (std::vector<MinuteAppRow>{{Date{minute + 60}, AppRank::memory, 1, "app:/A.app", "A", std::nullopt, 30}}))
        << "no identifier, no CPU and no app of the minute before";
}

}  // namespace
}  // namespace lumetry
