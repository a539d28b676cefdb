/*
 * Drives Rollup with snapshots, shown health, leads and notices, and checks which rows each ingest
 * or flush returns; a last test covers the retention cutoffs. Samples, minutes, day totals, slow
 * periods and alerts each have their own moment of closing, so the tests pick times that set off
 * one and leave others open. The evening constant lies two minutes before local midnight, so a few
 * seconds are enough to cross a minute or a day.
 */
#include "core/history/Rollup.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"
#include "SnapshotFixture.h"
#include "core/history/Retention.h"

namespace lumetry {
namespace {

using testing::newYork;

using testing::snapshotAt;

// 2024-03-05 23:58:00 in New York.
constexpr double lateEvening = 1'709'701'080;

// Two readings of 2 s make 4 s, too little for a sample, and both fall in one minute, so nothing
// is due.
TEST(RollupTest, QuietTickReturnsNothing)
{
    Rollup rollup(newYork, {});
    EXPECT_TRUE(rollup.flush().isEmpty()) << "a rollup that never took a snapshot";
    EXPECT_TRUE(rollup.ingest(snapshotAt(lateEvening + 2, 2), {}, {}, {}).isEmpty());
    EXPECT_TRUE(rollup.ingest(snapshotAt(lateEvening + 4, 2), {}, {}, {}).isEmpty());
}

TEST(RollupTest, NewMinuteBringsItsRowsAppsAndTheDay)
{
    Rollup rollup(newYork, {});
    Snapshot a = snapshotAt(lateEvening + 50, 2);
    a.apps = {testing::app("proc:a", "A", 100, 0.5)};
    rollup.ingest(a, {{Resource::cpu, Health::strain}}, {}, {});
    const RollupOutput out = rollup.ingest(snapshotAt(lateEvening + 61, 2), {}, {}, {});
    // A new minute does not close the sample, which has only 4 s and runs on across the boundary.
    EXPECT_EQ(out.samples.size(), 0u);
    ASSERT_EQ(out.minutes.size(), 1u);
    EXPECT_EQ(out.apps.size(), 2u);
    ASSERT_EQ(out.days.size(), 5u);
    EXPECT_EQ(out.days[1], (DayRow{"2024-03-05", Resource::cpu, 2, 0, {}}));
}

// The snapshots lie at 23:59:40 and 00:00:01, 21 s apart and so no gap. The day rows returned are
// those of the finished day; the new snapshot's 2 s, though partly before midnight, all go to 6
// March and show up with flush.
TEST(RollupTest, FirstSnapshotAfterMidnightReturnsThePreviousDay)
{
    Rollup rollup(newYork, {});
    const DisplayedHealth red{{Resource::memory, Health::problem}};
    const Leads leads{{Resource::memory, Lead{"proc:a", "A", "1.0 GB"}}};
    rollup.ingest(snapshotAt(lateEvening + 100, 2), red, leads, {});
    const RollupOutput out = rollup.ingest(snapshotAt(lateEvening + 121, 2), red, leads, {});
    ASSERT_EQ(out.days.size(), 5u);
    EXPECT_EQ(out.days[0], (DayRow{"2024-03-05", Resource::memory, 0, 2, {{"proc:a", "A", 2}}}));
    const RollupOutput flushed = rollup.flush();
    ASSERT_EQ(flushed.days.size(), 5u);
    EXPECT_EQ(flushed.days[0], (DayRow{"2024-03-06", Resource::memory, 0, 2, {{"proc:a", "A", 2}}}));
}

TEST(RollupTest, GapClosesPeriodsAndAlertsBesidesTheSample)
{
    Rollup rollup(newYork, {});
    const DisplayedHealth red{{Resource::heat, Health::problem}};
    const AlertNotice notice{Resource::heat, "Your Mac is hot", std::nullopt};
    double t = lateEvening - 600;
    // Fourteen ticks make 70 s of red, long enough for a slow period. Afterwards t is 5 s past the
    // last snapshot, so t - 5 is the last red time and the next snapshot follows after 45 s.
    for (int i = 0; i < 14; ++i, t += 5)
        rollup.ingest(snapshotAt(t), red, {}, i == 13 ? std::vector{notice} : std::vector<AlertNotice>{});
    const RollupOutput out = rollup.ingest(snapshotAt(t + 40, 2), {}, {}, {});
    ASSERT_EQ(out.episodes.size(), 1u);
    EXPECT_EQ(out.episodes[0].end, Date{t - 5});
    // After a gap nobody knows when the trouble ended, so the alert is cleared at the last red
    // reading and not at the time of the new snapshot.
    EXPECT_EQ(out.cleared, (std::vector<AlertClear>{{Resource::heat, Date{t - 5}}}));
}

// Flush closes the slow period and clears the alert at the last reading. The alert row itself is
// absent because flush takes no notices. Thirteen ticks of 5 s give the 65 problem seconds.
TEST(RollupTest, FlushEndsOpenThingsButSendsNoAlerts)
{
    Rollup rollup(newYork, {});
    const DisplayedHealth red{{Resource::cpu, Health::problem}};
    const AlertNotice notice{Resource::cpu, "CPU is maxed out", "Xcode 180%"};
    double t = lateEvening - 600;
    for (int i = 0; i < 13; ++i, t += 5) rollup.ingest(snapshotAt(t), red, {}, {notice});
    const RollupOutput out = rollup.flush();
    EXPECT_TRUE(out.alerts.empty());
    EXPECT_EQ(out.cleared, (std::vector<AlertClear>{{Resource::cpu, Date{t - 5}}}));
    ASSERT_EQ(out.episodes.size(), 1u);
    EXPECT_EQ(out.episodes[0].end, Date{t - 5});
    EXPECT_EQ(out.days.at(1).problemSeconds, 65);
    EXPECT_EQ(out.minutes.size(), 1u);
    // Afterwards it starts afresh without a gap test, the day goes on.
    const RollupOutput again = rollup.ingest(snapshotAt(t + 100), red, {}, {});
    EXPECT_TRUE(again.episodes.empty());
    EXPECT_TRUE(again.cleared.empty());
    // Day totals outlive a flush: 65 + 5 = 70. Starting them again would lose what the day had
    // gathered so far.
    EXPECT_EQ(rollup.flush().days.at(1).problemSeconds, 70);
}

// The first cutoff lies one day back, the second as many days back as asked for: 30 with the
// default, 7 in the second check.
TEST(RetentionTest, CutoffsOfAPrune)
{
    EXPECT_EQ(Retention::cutoffs(Date{10'000'000}, Retention::defaultDays),
              (Retention::Cutoffs{Date{10'000'000 - 86'400}, Date{10'000'000 - 30 * 86'400}}));
    EXPECT_EQ(Retention::cutoffs(Date{10'000'000}, 7).minutes, Date{10'000'000 - 7 * 86'400});
}

}  // namespace
}  // namespace lumetry
