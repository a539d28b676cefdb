/*
 * Checks the per-day totals of strain and problem seconds for each resource, with the leading
 * causes. ingest() adds a snapshot's interval to the current day and returns rows when a minute
 * closes or a day ends. Before that, daysToResume() names the days whose stored rows are still
 * needed, and the caller answers each with resume() or, if they can't be read, postpone(). Rows
 * given to the constructor serve as already resumed. The tally keeps its state between calls, so
 * the expected sums depend on every earlier tick in a test.
 */
#include "core/history/DayTally.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"
#include "SnapshotFixture.h"

namespace lumetry {
namespace {

using testing::newYork;

using testing::snapshotAt;

// 2024-03-05 00:30 in New York.
constexpr double march5 = 1'709'616'600;

// Relies on one row per resource, in the order of the enum's values; at() throws if the list is
// short. The reference points into the vector passed in, so when that is a temporary, copy the row
// or use it within the same expression.
const DayRow& rowOf(const std::vector<DayRow>& rows, Resource r) { return rows.at(static_cast<std::size_t>(r)); }

TEST(DayTallyTest, MinuteCloseReturnsTotalsBeforeThisSnapshot)
{
    DayTally tally(newYork, {});
    const DisplayedHealth red{{Resource::cpu, Health::problem}};
    EXPECT_TRUE(tally.ingest(snapshotAt(march5), red, {}, true).empty()) << "the first snapshot emits nothing";
    EXPECT_TRUE(tally.ingest(snapshotAt(march5 + 5), red, {}, false).empty());
    // The rows are taken before this snapshot is added: two ticks of 5 s give 10. The third tick
    // shows up only in the totals read afterwards, as 15.
    const auto rows = tally.ingest(snapshotAt(march5 + 10), red, {}, true);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rowOf(rows, Resource::cpu).problemSeconds, 10);
    EXPECT_EQ(rowOf(rows, Resource::cpu).day, "2024-03-05");
    EXPECT_EQ(rowOf(rows, Resource::memory), (DayRow{"2024-03-05", Resource::memory, 0, 0, {}}));
    EXPECT_EQ(rowOf(tally.rows("2024-03-05"), Resource::cpu).problemSeconds, 15);
}

TEST(DayTallyTest, OnlyShownStrainAndProblemOfAvailableResourcesCount)
{
    DayTally tally(newYork, {});
    Snapshot s = snapshotAt(march5, 5);
    s.unavailable = {Resource::diskActivity};
    // Every resource here has a lead, yet none may end up as a cause: memory is ok, disk activity
    // is unavailable, and cpu is only strained, which adds strain seconds but no cause.
    const Leads leads{{Resource::memory, Lead{"proc:a", "A", "1 GB"}},
                      {Resource::diskActivity, Lead{"proc:b", "B", "9 MB/s"}},
                      {Resource::cpu, Lead{"proc:c", "C", "90%"}}};
    tally.ingest(
        s, {{Resource::memory, Health::ok}, {Resource::cpu, Health::strain}, {Resource::diskActivity, Health::problem}},
        leads, false);
    // A negative interval must add nothing, or it would take time off the total.
    Snapshot negative = snapshotAt(march5 + 5, -3);
    tally.ingest(negative, {{Resource::heat, Health::problem}}, {}, false);
    const auto rows = tally.rows("2024-03-05");
    EXPECT_EQ(rowOf(rows, Resource::memory), (DayRow{"2024-03-05", Resource::memory, 0, 0, {}}));
    EXPECT_EQ(rowOf(rows, Resource::cpu), (DayRow{"2024-03-05", Resource::cpu, 5, 0, {}}));
    EXPECT_EQ(rowOf(rows, Resource::diskActivity).problemSeconds, 0);
    EXPECT_TRUE(rowOf(rows, Resource::diskActivity).causes.empty());
    EXPECT_EQ(rowOf(rows, Resource::heat).problemSeconds, 0);
}

TEST(DayTallyTest, CausesKeepTheNewestNameAndTheFiveLargest)
{
    DayTally tally(newYork, {});
    const DisplayedHealth red{{Resource::memory, Health::problem}};
    double t = march5;
    // Moves the clock by the same number of seconds as the snapshot's interval, so the ticks
    // follow each other without a gap.
    const auto tick = [&](const std::string& id, const std::string& name, double seconds) {
        t += seconds;
        tally.ingest(snapshotAt(t, seconds), red, {{Resource::memory, Lead{id, name, "x"}}}, false);
    };
    tick("proc:a", "Alpha", 30);
    tick("proc:a", "Alpha 2", 10);
    tick("proc:z", "Beta", 20);
    tick("proc:y", "Beta", 20);
    tick("proc:c", "Aardvark", 20);
    tick("proc:d", "D", 25);
    tick("proc:e", "E", 5);
    tally.ingest(snapshotAt(t + 5, 5), red, {}, false);  // no lead: seconds but no cause
    const DayRow row = rowOf(tally.rows("2024-03-05"), Resource::memory);
    // The ticks with a lead add up to 130 s, and the one without adds 5.
    EXPECT_EQ(row.problemSeconds, 135);
    // The two ticks of proc:a are joined by id: 30 + 10 = 40, under the later name. The three
    // causes with 20 s are ordered by name, then by id, so Aardvark precedes both Betas and proc:y
    // precedes proc:z. E, with 5 s, is the sixth and falls out.
    EXPECT_EQ(row.causes, (std::vector<Cause>{{"proc:a", "Alpha 2", 40},
                                              {"proc:d", "D", 25},
                                              {"proc:c", "Aardvark", 20},
                                              {"proc:y", "Beta", 20},
                                              {"proc:z", "Beta", 20}}));
}

TEST(DayTallyTest, MidnightEmitsTheFinishedDayAndStartsTheNext)
{
    DayTally tally(newYork, {});
    const DisplayedHealth red{{Resource::heat, Health::problem}};
    const double beforeMidnight = march5 + 23 * 3600 + 25 * 60;  // 23:55
    tally.ingest(snapshotAt(beforeMidnight), red, {}, false);
    tally.ingest(snapshotAt(beforeMidnight + 5), red, {}, false);
    // Now 00:01 on 6 March. The finished day comes out although no minute close is passed.
    const auto rows = tally.ingest(snapshotAt(beforeMidnight + 360), red, {}, false);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rowOf(rows, Resource::heat).day, "2024-03-05");
    EXPECT_EQ(rowOf(rows, Resource::heat).problemSeconds, 10);
    EXPECT_EQ(tally.current(), "2024-03-06");
    // Only the snapshot's own 5 s interval counts, not the 355 s since the tick before.
    EXPECT_EQ(rowOf(tally.rows("2024-03-06"), Resource::heat).problemSeconds, 5);
    EXPECT_EQ(rowOf(tally.rows("2024-03-05"), Resource::heat).problemSeconds, 0) << "forgotten";
}

TEST(DayTallyTest, ClockSetBackAcrossMidnightKeepsCountingIntoTheCurrentDay)
{
    DayTally tally(newYork, {});
    const DisplayedHealth red{{Resource::cpu, Health::problem}};
    tally.ingest(snapshotAt(march5 + 3600), red, {}, false);
    tally.ingest(snapshotAt(march5 + 3605), red, {}, false);
    // Back to 4 March 23:59: no rows of 4 March, which would replace stored ones.
    const auto rows = tally.ingest(snapshotAt(march5 - 60), red, {}, true);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rowOf(rows, Resource::cpu).day, "2024-03-05");
    EXPECT_EQ(rowOf(rows, Resource::cpu).problemSeconds, 10);
    const auto later = tally.ingest(snapshotAt(march5 - 55), red, {}, true);
    EXPECT_EQ(rowOf(later, Resource::cpu).day, "2024-03-05");
    // The tick that returned 10 was added after its rows were taken, so it appears here: 10 + 5 =
    // 15.
    EXPECT_EQ(rowOf(later, Resource::cpu).problemSeconds, 15);
    EXPECT_EQ(tally.current(), "2024-03-05");
}

TEST(DayTallyTest, SeedsContinueTodayAndAreNeverStartedOverByAnEarlierDay)
{
    const std::vector<DayRow> seed{
        {"2024-03-05", Resource::memory, 100, 50, {{"proc:a", "A", 40}, {"proc:b", "B", 10}}}};
    DayTally tally(newYork, seed);
    const DisplayedHealth red{{Resource::memory, Health::problem}};
    // 23:30 on 4 March, before the seeded day. The 5 s still go to 5 March: 50 + 5 = 55 problem
    // seconds, and 10 + 5 = 15 for proc:b.
    tally.ingest(snapshotAt(march5 - 3600), red, {{Resource::memory, Lead{"proc:b", "B", ""}}}, false);
    const DayRow row = rowOf(tally.rows("2024-03-05"), Resource::memory);
    EXPECT_EQ(row.strainSeconds, 100);
    EXPECT_EQ(row.problemSeconds, 55);
    EXPECT_EQ(row.causes, (std::vector<Cause>{{"proc:a", "A", 40}, {"proc:b", "B", 15}}));
}

// A day this run reaches without holding it asks for its stored rows once and
// goes on from them: across midnight into a day an earlier run recorded, and
// on the first snapshot. A day it holds (the current one, a seeded one, one
// the clock was set back into) asks nothing, healthy or not.
TEST(DayTallyTest, ADayReachedWithoutItsRowsGoesOnFromTheStoredOnes)
{
    const DayRow stored{"2024-03-05", Resource::cpu, 84, 40'005, {{"proc:a", "A", 40'000}, {"proc:b", "B", 5}}};
    const DisplayedHealth red{{Resource::cpu, Health::problem}};
    const Leads leadB{{Resource::cpu, Lead{"proc:b", "B2", ""}}};
    const double beforeMidnight = march5 - 30 * 60 - 10;  // 4 March 23:59:50

    using Days = std::vector<std::string>;
    DayTally tally(newYork, {});
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight}), Days{"2024-03-04"});
    // An empty answer counts too: the day is held from now on and isn't asked for again.
    EXPECT_TRUE(tally.resume("2024-03-04", {}).empty());
    tally.ingest(snapshotAt(beforeMidnight), {}, {}, false);
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight + 5}), Days{}) << "a healthy day already held";
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight + 15}), Days{"2024-03-05"});
    // The row of 4 March in this answer belongs to another day and is ignored, as the zeros of the
    // finished day show below.
    EXPECT_TRUE(tally.resume("2024-03-05", {stored, {"2024-03-04", Resource::cpu, 1, 1, {}}}).empty());
    // The interval is not split at midnight: all 15 s go to 5 March, the day of the snapshot's
    // time, though 10 of them lie before it.
    const auto finished = tally.ingest(snapshotAt(beforeMidnight + 15, 15), red, leadB, false);
    EXPECT_EQ(rowOf(finished, Resource::cpu), (DayRow{"2024-03-04", Resource::cpu, 0, 0, {}}));
    const auto rows = tally.ingest(snapshotAt(beforeMidnight + 20), red, leadB, true);
    // Stored plus counted: 40,005 + 15 = 40,020, and 5 + 15 = 20 for proc:b under its newer name.
    // The 5 s of this tick are not in yet.
    EXPECT_EQ(rowOf(rows, Resource::cpu),
              (DayRow{"2024-03-05", Resource::cpu, 84, 40'020, {{"proc:a", "A", 40'000}, {"proc:b", "B2", 20}}}));

    EXPECT_EQ(tally.daysToResume(Date{march5 - 3600}), Days{}) << "set back: counted into the current day";
    DayTally seeded(newYork, {stored});
    // A seeded day is held from the start, so even the first snapshot asks for nothing.
    EXPECT_EQ(seeded.daysToResume(Date{march5}), Days{});
}

// A day whose stored rows couldn't be read (the database was busy) is counted
// from zero meanwhile, but none of its rows comes out before the stored ones
// are added, neither as minutes close nor when the day ends: the store keeps
// the larger totals, so this run's alone would hide the earlier run's. It is
// asked for again until read; then the stored totals add to what was counted,
// and a day that ended meanwhile hands back its rows to be written.
TEST(DayTallyTest, APostponedDayHoldsItsRowsUntilTheStoredOnesAreAdded)
{
    using Days = std::vector<std::string>;
    const DisplayedHealth red{{Resource::cpu, Health::problem}};
    const Leads leadB{{Resource::cpu, Lead{"proc:b", "B2", ""}}};
    const double beforeMidnight = march5 - 30 * 60 - 10;  // 4 March 23:59:50

    DayTally tally(newYork, {});
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight - 60}), Days{"2024-03-04"});
    tally.postpone("2024-03-04");
    EXPECT_TRUE(tally.ingest(snapshotAt(beforeMidnight - 60), red, leadB, false).empty());
    // The count stands at 5 + 55 = 60 s, but the closing minute returns no rows while the day
    // waits.
    EXPECT_TRUE(tally.ingest(snapshotAt(beforeMidnight - 5, 55), red, leadB, true).empty()) << "a minute closed";
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight}), Days{"2024-03-04"}) << "asked again";

    // Past midnight, and still busy: the new day waits too.
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight + 15}), (Days{"2024-03-04", "2024-03-05"}));
    tally.postpone("2024-03-04");
    tally.postpone("2024-03-05");
    // Two things are held back at once: the ended day keeps its 60 s, and the new day starts with
    // 15 s.
    EXPECT_TRUE(tally.ingest(snapshotAt(beforeMidnight + 15, 15), red, leadB, false).empty()) << "the 4th ended";
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight + 20}), (Days{"2024-03-04", "2024-03-05"}));

    const auto ended =
        tally.resume("2024-03-04", {{"2024-03-04", Resource::cpu, 7, 100, {{"proc:a", "A", 90}, {"proc:b", "B", 10}}},
                                    {"2024-03-05", Resource::cpu, 1, 1, {}}});
    ASSERT_EQ(ended.size(), 5u);
    // 100 stored + 60 counted = 160, and 10 + 60 = 70 for proc:b, which takes the name seen in
    // this run. The strain seconds come from the store alone.
    EXPECT_EQ(rowOf(ended, Resource::cpu),
              (DayRow{"2024-03-04", Resource::cpu, 7, 160, {{"proc:a", "A", 90}, {"proc:b", "B2", 70}}}));
    EXPECT_EQ(rowOf(ended, Resource::memory), (DayRow{"2024-03-04", Resource::memory, 0, 0, {}}));
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight + 20}), Days{"2024-03-05"});

    EXPECT_TRUE(tally.resume("2024-03-05", {{"2024-03-05", Resource::cpu, 0, 1'000, {{"proc:a", "A", 1'000}}}}).empty())
        << "the current day's rows come as its minutes close";
    EXPECT_EQ(tally.daysToResume(Date{beforeMidnight + 20}), Days{});
    const auto rows = tally.ingest(snapshotAt(beforeMidnight + 20), red, leadB, true);
    // 1,000 + 15 = 1,015. The row for this day passed along with the answer for 4 March left no
    // trace, or there would be a strain second here.
    EXPECT_EQ(rowOf(rows, Resource::cpu),
              (DayRow{"2024-03-05", Resource::cpu, 0, 1'015, {{"proc:a", "A", 1'000}, {"proc:b", "B2", 15}}}));
}

TEST(DayTallyTest, SeededOtherDayIsNeverEmitted)
{
    DayTally tally(newYork, {{"2024-03-04", Resource::cpu, 1, 2, {}}});
    tally.ingest(snapshotAt(march5), {}, {}, false);
    const auto rows = tally.ingest(snapshotAt(march5 + 60), {}, {}, true);
    EXPECT_EQ(rowOf(rows, Resource::cpu).day, "2024-03-05");
    // The seed of a day that isn't current can still be read by its key, but stays out of the rows
    // of a minute close.
    EXPECT_EQ(rowOf(tally.rows("2024-03-04"), Resource::cpu).problemSeconds, 2);
}

}  // namespace
}  // namespace lumetry
