/*
 * Checks how a log turns ticks into alert rows and clears. Each ingest() takes a snapshot, the
 * displayed health and the notices due at that tick, and returns new rows and the alerts that
 * ended. The log carries two things from tick to tick: when a resource's red run began, and
 * whether an alert is open for it. The order of calls therefore matters within a test, and each
 * case starts with a new log.
 */
#include "core/history/AlertLog.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"
#include "SnapshotFixture.h"

namespace lumetry {
namespace {

using testing::t0;

using testing::snapshotAt;

const DisplayedHealth memoryRed{{Resource::memory, Health::problem}};
const AlertNotice memoryNotice{Resource::memory, "Memory is full", "Safari 2.1 GB"};

TEST(AlertLogTest, NoticeBecomesARowStartedAtTheRunsStart)
{
    AlertLog log;
    log.ingest(snapshotAt(t0, 4), memoryRed, {});
    log.ingest(snapshotAt(t0 + 5), memoryRed, {});
    // The run began at the first red tick less its interval, t0 - 4, although the notice came only
    // at t0 + 10.
    const auto result = log.ingest(snapshotAt(t0 + 10), memoryRed, {memoryNotice});
    EXPECT_TRUE(result.cleared.empty());
    EXPECT_EQ(result.alerts, (std::vector<AlertRow>{{.id = std::nullopt,
                                                     .time = Date{t0 + 10},
                                                     .started = Date{t0 - 4},
                                                     .resource = Resource::memory,
                                                     .message = "Memory is full",
                                                     .cause = "Safari 2.1 GB",
                                                     .cleared = std::nullopt,
                                                     .read = false}}));
}

TEST(AlertLogTest, NoticeWithoutARunStartsAtThisTick)
{
    AlertLog log;
    const auto result = log.ingest(snapshotAt(t0, 3), {}, {memoryNotice});
    ASSERT_EQ(result.alerts.size(), 1u);
    // No run is known, so the start is this tick less its own interval: t0 - 3.
    EXPECT_EQ(result.alerts[0].started, Date{t0 - 3});
}

TEST(AlertLogTest, LeavingRedClearsOnlyOpenAlerts)
{
    AlertLog log;
    log.ingest(snapshotAt(t0), {{Resource::memory, Health::problem}, {Resource::cpu, Health::problem}}, {memoryNotice});
    // Memory is absent from the map, which ends its run just as ok does for cpu. Only memory had a
    // notice, so only memory is cleared, at the time of this tick.
    const auto result = log.ingest(snapshotAt(t0 + 5), {{Resource::cpu, Health::ok}}, {});
    EXPECT_EQ(result.cleared, (std::vector<AlertClear>{{Resource::memory, Date{t0 + 5}}}));
    EXPECT_TRUE(log.ingest(snapshotAt(t0 + 10), {}, {}).cleared.empty());
}

TEST(AlertLogTest, UnavailableCountsAsNotRed)
{
    AlertLog log;
    log.ingest(snapshotAt(t0), memoryRed, {memoryNotice});
    Snapshot s = snapshotAt(t0 + 5);
    // The displayed health still says problem; being unavailable overrides it.
    s.unavailable = {Resource::memory};
    EXPECT_EQ(log.ingest(s, memoryRed, {}).cleared, (std::vector<AlertClear>{{Resource::memory, Date{t0 + 5}}}));
}

TEST(AlertLogTest, GapClearsAtTheLastRedTickFirst)
{
    // One jump forward and one back: both count as a gap.
    for (const double jump : {31.0, -600.0}) {
        AlertLog log;
        log.ingest(snapshotAt(t0), memoryRed, {memoryNotice});
        log.ingest(snapshotAt(t0 + 5), memoryRed, {});
        const double after = t0 + 5 + jump;
        // The snapshot's interval is only 2 s, so the gap is seen from the times of the ticks. The
        // clear is dated t0 + 5, since nothing is known of the time between.
        const auto result = log.ingest(snapshotAt(after, 2), memoryRed, {});
        EXPECT_EQ(result.cleared, (std::vector<AlertClear>{{Resource::memory, Date{t0 + 5}}})) << jump;
        // Still red: a new run, and no alert open for it until the next notice.
        EXPECT_TRUE(log.ingest(snapshotAt(after + 5), {}, {}).cleared.empty());
    }
}

TEST(AlertLogTest, CloseOpenUsesTheLastRedTick)
{
    AlertLog log;
    log.ingest(snapshotAt(t0), memoryRed, {memoryNotice});
    log.ingest(snapshotAt(t0 + 5), memoryRed, {});
    EXPECT_EQ(log.closeOpen(), (std::vector<AlertClear>{{Resource::memory, Date{t0 + 5}}}));
    // The first call closed the alert, so a second has nothing to return.
    EXPECT_TRUE(log.closeOpen().empty());
}

}  // namespace
}  // namespace lumetry
