/*
 * Feeds timed snapshots and a displayed health map into an EpisodeTracker and checks the rows that
 * ingest returns. A row without an end appears once a run of problem health covers 60 s. A row
 * with an end appears when such a run stops through calm health, a gap over 30 s, a clock set back
 * or an unavailable resource. The tracker carries state from call to call, so separate scenarios
 * use separate trackers and the order of the calls matters.
 */
#include "core/history/EpisodeTracker.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"
#include "SnapshotFixture.h"

namespace lumetry {
namespace {

using testing::t0;

using testing::snapshotAt;

const DisplayedHealth cpuRed{{Resource::cpu, Health::problem}};
const DisplayedHealth cpuCalm{{Resource::cpu, Health::ok}};

// Holds one tracker, so that successive calls of at build up a single run. A busy share of 0.95 is
// the default, which is where the "95%" peak comes from.
struct Feed {
    EpisodeTracker tracker;
    std::vector<EpisodeRow> at(double t, const DisplayedHealth& shown, const Leads& leads = {}, double interval = 5,
                               double busy = 0.95)
    {
        Snapshot s = snapshotAt(t, interval);
        s.cpu.busyFraction = busy;
        return tracker.ingest(s, shown, leads);
    }
};

TEST(EpisodeTrackerTest, OpensAtSixtySecondsOfRed)
{
    for (const double step : {5.0, 2.0}) {
        Feed feed;
        int ticks = 0;
        std::vector<EpisodeRow> rows;
        // A snapshot accounts for the interval before it, so the first one at t0 starts the run at
        // t0 - step. With a step of 5 s the twelfth snapshot, at t0 + 55, completes 60 s; with 2 s
        // it is the thirtieth, at t0 + 58. The 120 s bound ends the loop even if no row comes.
        for (double t = t0; rows.empty() && t < t0 + 120; t += step) {
            rows = feed.at(t, cpuRed, {}, step);
            ++ticks;
            if (!rows.empty()) {
                EXPECT_EQ(t, t0 + 60 - step) << step;
            }
        }
        EXPECT_EQ(ticks, step == 5 ? 12 : 30);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].start, Date{t0 - step});
        EXPECT_EQ(rows[0].end, std::nullopt);
        EXPECT_EQ(rows[0].peakText, "95%");
    }
}

TEST(EpisodeTrackerTest, ShortRunLeavesNothingAndEndIsTheLastRedSnapshot)
{
    Feed shortRun;
    // Ten snapshots from t0 to t0 + 45 cover only 50 s, so the run never opens and the calm
    // snapshot has nothing to close.
    for (double t = t0; t < t0 + 50; t += 5) EXPECT_TRUE(shortRun.at(t, cpuRed).empty());
    EXPECT_TRUE(shortRun.at(t0 + 50, cpuCalm).empty());

    Feed feed;
    // The opening row comes back inside this loop and is dropped here. What is checked below is
    // the closing row, whose end is the last red snapshot at t0 + 100 and not the calm one at t0 +
    // 105.
    for (double t = t0; t <= t0 + 100; t += 5) feed.at(t, cpuRed);
    const auto rows = feed.at(t0 + 105, cpuCalm);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].start, Date{t0 - 5});
    EXPECT_EQ(rows[0].end, Date{t0 + 100});
}

TEST(EpisodeTrackerTest, GapOverThirtySecondsEndsTheRun)
{
    for (const double gap : {30.0, 30.5}) {
        Feed feed;
        for (double t = t0; t <= t0 + 60; t += 5) feed.at(t, cpuRed);
        // The gap is counted from the last snapshot at t0 + 60. Exactly 30 s still continues the
        // run, so the limit itself is allowed and only 30.5 s closes it.
        const auto rows = feed.at(t0 + 60 + gap, cpuRed);
        if (gap == 30) {
            EXPECT_TRUE(rows.empty());
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].end, Date{t0 + 60});
            // Still red after the gap: a new run with its own start.
            for (double t = t0 + 95.5; t < t0 + 160; t += 5) {
                // The snapshot after the gap stands at t0 + 90.5 and covers 5 s, which puts the
                // new start at t0 + 85.5 and not at the end of the old run.
                for (const EpisodeRow& r : feed.at(t, cpuRed)) EXPECT_EQ(r.start, Date{t0 + 85.5});
            }
        }
    }
}

TEST(EpisodeTrackerTest, ClockSetBackEndsTheRunLikeAGap)
{
    Feed feed;
    for (double t = t0; t <= t0 + 60; t += 5) feed.at(t, cpuRed);
    // Two hours back is a negative step, not a long one, so a test for gaps over 30 s alone would
    // miss it. The end stays at the last red snapshot before the jump.
    const auto rows = feed.at(t0 - 7'200, cpuRed);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].start, Date{t0 - 5});
    EXPECT_EQ(rows[0].end, Date{t0 + 60});
}

TEST(EpisodeTrackerTest, PeakAndTopValueFollowTheWorstReading)
{
    // Disk space: lower free space is worse.
    EpisodeTracker tracker;
    const DisplayedHealth full{{Resource::diskSpace, Health::problem}};
    // The lowest reading, 2e9, falls while B leads, and A's own lowest is 3e9. The peak of the run
    // and the value shown for the top app therefore come from different snapshots.
    const double frees[] = {5e9, 3e9, 4e9, 2e9, 6e9};
    const char* leaders[] = {"proc:a", "proc:a", "proc:b", "proc:b", "proc:a"};
    double t = t0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5; ++i, t += 5) {
            Snapshot s = snapshotAt(t);
            s.disk.freeBytes = static_cast<std::uint64_t>(frees[i]);
            const std::string id = leaders[i];
            // The lead's value text is the index of the reading, so topValue reveals which
            // snapshot it was taken from.
            tracker.ingest(s, full, {{Resource::diskSpace, Lead{id, id == "proc:a" ? "A" : "B", std::to_string(i)}}});
        }
    }
    // A resource missing from the health map counts as not red, so an empty map closes the run.
    const auto rows = tracker.ingest(snapshotAt(t), {}, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].peak, 2e9);
    EXPECT_EQ(rows[0].peakText, "2.0 GB");
    EXPECT_EQ(rows[0].topApp, "A") << "A led 45 s, B 30 s";
    EXPECT_EQ(rows[0].topValue, "1") << "A's lowest free space was 3 GB at value 1";
}

TEST(EpisodeTrackerTest, EqualSecondsGoToTheNameSortingFirst)
{
    Feed feed;
    double t = t0;
    // Fourteen snapshots of 5 s give each lead 35 s. The ids sort the other way round from the
    // names, so "Abe" can only win if the tie is broken by name and not by id.
    for (int i = 0; i < 14; ++i, t += 5) {
        const bool first = i % 2 == 0;
        feed.at(t, cpuRed, {{Resource::cpu, Lead{first ? "proc:1" : "proc:2", first ? "Zed" : "Abe", "9%"}}});
    }
    const auto rows = feed.at(t, cpuCalm);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].topApp, "Abe");
    EXPECT_EQ(rows[0].topValue, "9%");
}

TEST(EpisodeTrackerTest, RunWithoutLeadsHasNoTopApp)
{
    Feed feed;
    for (double t = t0; t <= t0 + 60; t += 5) feed.at(t, cpuRed);
    const auto rows = feed.at(t0 + 65, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].topApp, std::nullopt);
    EXPECT_EQ(rows[0].topValue, std::nullopt);
}

TEST(EpisodeTrackerTest, GapRowsComeFirstThenResourceOrder)
{
    EpisodeTracker tracker;
    const DisplayedHealth both{{Resource::memory, Health::problem}, {Resource::heat, Health::problem}};
    double t = t0;
    for (; t <= t0 + 60; t += 5) {
        Snapshot s = snapshotAt(t);
        // Heat worsens halfway through the run, so the closing row must carry the later, worse
        // level as its peak.
        s.thermal = t < t0 + 30 ? ThermalLevel::serious : ThermalLevel::critical;
        s.memory.swapInBytesPerSecond = 2e7;
        tracker.ingest(s, both, {});
    }
    // After a gap both start again; 60 s later both open, memory first.
    t += 40;
    // The last snapshot was at t0 + 60 and this one is at t0 + 105, a gap of 45 s. This one call
    // closes both old runs and begins two new ones.
    const auto afterGap = tracker.ingest(snapshotAt(t), both, {});
    ASSERT_EQ(afterGap.size(), 2u);
    EXPECT_EQ(afterGap[0].resource, Resource::memory);
    EXPECT_EQ(afterGap[0].peakText, "20 MB/s");
    EXPECT_EQ(afterGap[1].resource, Resource::heat);
    EXPECT_EQ(afterGap[1].peakText, "Very hot");
    std::vector<EpisodeRow> opened;
    // The snapshot after the gap already covers 5 s, so eleven more bring the new runs to 60 s and
    // the last call opens both.
    for (int i = 0; i < 11; ++i) opened = tracker.ingest(snapshotAt(t += 5), both, {});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].resource, Resource::memory);
    // The new run starts its peak afresh; nothing of the critical level before the gap is carried
    // over.
    EXPECT_EQ(opened[1].peakText, "Normal");
}

TEST(EpisodeTrackerTest, UnavailableResourceIsNotRed)
{
    Feed feed;
    for (double t = t0; t <= t0 + 60; t += 5) feed.at(t, cpuRed);
    Snapshot s = snapshotAt(t0 + 65);
    s.unavailable = {Resource::cpu};
    // The displayed health still says problem, but the snapshot lists the resource as unavailable,
    // and that takes precedence and closes the run.
    EXPECT_EQ(feed.tracker.ingest(s, cpuRed, {}).size(), 1u);
}

TEST(EpisodeTrackerTest, PeakTexts)
{
    EXPECT_EQ(EpisodeTracker::peakText(Resource::cpu, 0.934), "93%");
    // Negative free space is shown as zero.
    EXPECT_EQ(EpisodeTracker::peakText(Resource::diskSpace, -5), "0 MB");
    EXPECT_EQ(EpisodeTracker::peakText(Resource::diskActivity, 123'456'789), "123 MB/s");
    EXPECT_EQ(EpisodeTracker::peakText(Resource::heat, 2), "Hot");
    // A heat number that matches no level falls back to "Normal".
    EXPECT_EQ(EpisodeTracker::peakText(Resource::heat, 7), "Normal");
}

}  // namespace
}  // namespace lumetry
