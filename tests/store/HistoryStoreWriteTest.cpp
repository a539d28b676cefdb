/*
 * Checks what writing does to the history database: what is replaced, what stays as first
 * recorded, what is closed, pruned or cleared, and that a failed write leaves nothing behind. The
 * fixture builds small rows with fixed contents; the tests send them through write() in one or
 * more batches and read them back with the store's queries, or with raw SQL for what those do not
 * show. One test puts a Rollup in front of the store and feeds it snapshots. The sequence of
 * batches matters, since a later one meets the rows of an earlier one.
 */
#include "store/HistoryStore.h"

#include "core/history/Rollup.h"
#include "tests/core/history/SnapshotFixture.h"
#include "tests/store/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

namespace lumetry {
namespace {

class HistoryStoreWriteTest : public ::testing::Test {
protected:
    test::TempDir dir;
    HistoryStore store{dir.file("h.sqlite")};

    std::int64_t count(HistoryTable t) { return store.rowCount(t); }
    // Takes the first column of the first row. at(0) throws when there is no row, so an empty
    // result cannot be read as 0.
    std::int64_t integer(const std::string& sql)
    {
        return store.database()
            .query(sql, {}, [](const SQLiteStatement& s) { return std::optional(s.integer(0)); })
            .at(0);
    }

    // Sets two metrics and one resource and leaves out the rest, so a round trip also shows that
    // missing entries stay missing.
    static SampleRow sample(double t)
    {
        return SampleRow{.time = Date{t},
                         .span = 5,
                         .values = {{HistoryMetric::memoryUsed, 9e9}, {HistoryMetric::thermal, 2}},
                         .health = {{Resource::cpu, Health::strain}}};
    }
    static MinuteRow minute(double t, double avg = 0.5)
    {
        return MinuteRow{.minute = Date{t},
                         .covered = 60,
                         .stats = {{HistoryMetric::cpuBusy, Stat{avg, 0.1, 0.9}}},
                         .worst = {{Resource::heat, Health::problem}}};
    }
    static MinuteAppRow app(double t, int position)
    {
        return MinuteAppRow{.minute = Date{t},
                            .rank = AppRank::cpu,
                            .position = position,
                            .appID = "proc:node",
                            .name = "node",
                            .value = 0.25};
    }
    static AlertRow alert(double t, Resource r = Resource::memory)
    {
        return AlertRow{.time = Date{t},
                        .started = Date{t - 120},
                        .resource = r,
                        .message = "Memory is full",
                        .cause = "Chrome 4 GB"};
    }
    // One output with a row in every list.
    static RollupOutput full()
    {
        // The minute at 960 holds the sample at 1,000. The clear names memory, the resource of the
        // alert, so the result depends on whether clears run before or after the alerts are
        // inserted.
        return RollupOutput{
            .samples = {sample(1000)},
            .minutes = {minute(960)},
            .apps = {app(960, 1)},
            .days = {DayRow{.day = "2024-03-05",
                            .resource = Resource::memory,
                            .strainSeconds = 10,
                            .problemSeconds = 5,
                            .causes = {Cause{"pid:1", "a", 5}}}},
            .episodes = {EpisodeRow{
                .resource = Resource::cpu, .start = Date{900}, .peak = 0.95, .peakText = "95%", .topApp = "node"}},
            .alerts = {alert(1000)},
            .cleared = {AlertClear{.resource = Resource::memory, .at = Date{990}}},
        };
    }
};

TEST_F(HistoryStoreWriteTest, OutputRoundTripsThroughQueries)
{
    RollupOutput out = full();
    store.write(out);
    EXPECT_EQ(store.samples(Date{0}, Date{2000}), out.samples);
    EXPECT_EQ(store.minutes(Date{0}, Date{2000}), out.minutes);
    EXPECT_EQ(store.topApps(Date{1019.5}), out.apps);
    EXPECT_EQ(store.days("2024-03-05", "2024-03-05"), out.days);
    EXPECT_EQ(store.episodes(Date{0}, Date{2000}), out.episodes);
    auto alerts = store.alerts(300);
    ASSERT_EQ(alerts.size(), 1u);
    // The store gives the id and out has none, so it is checked for presence and then removed to
    // let the whole rows be compared.
    EXPECT_TRUE(alerts[0].id.has_value());
    alerts[0].id.reset();
    // The clear ran before the insert, so the new alert stays open.
    EXPECT_EQ(alerts[0], out.alerts[0]);
    EXPECT_EQ(store.unreadAlertCount(), 1);
    EXPECT_EQ(store.lastSampleTime(), Date{1000});
}

TEST_F(HistoryStoreWriteTest, FailureAtLastRowRollsBackWholeOutput)
{
    // An open memory alert from an earlier write: full() carries a clear for memory, so the
    // rollback has a change to undo as well as rows to drop.
    store.write(RollupOutput{.alerts = {alert(500)}});
    // Any later row failing must take the clears, alerts and everything else with it.
    store.database().exec("CREATE TRIGGER refuse BEFORE INSERT ON samples BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    try {
        store.write(full());
        FAIL() << "written";
    } catch (const SQLiteError& e) {
        // 19 is SQLite's constraint error, which RAISE(ABORT) ends with; the text after it is the
        // trigger's own.
        EXPECT_STREQ(e.what(), "SQLite error 19: disk full");
    }
    // One alert means the new one is gone. That it still has no cleared time, checked next, means
    // the clear was undone too.
    EXPECT_EQ(count(HistoryTable::alerts), 1);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM alerts WHERE cleared IS NULL"), 1);
    for (HistoryTable t : {HistoryTable::samples, HistoryTable::minutes, HistoryTable::minuteApps, HistoryTable::days,
                           HistoryTable::episodes})
        EXPECT_EQ(count(t), 0) << rawValue(t);
}

TEST_F(HistoryStoreWriteTest, EmptyOutputStartsNoTransaction)
{
    // Another connection holds the write lock: a transaction would wait and fail.
    auto other = SQLiteDatabase::open(dir.file("h.sqlite"));
    other->exec("BEGIN IMMEDIATE");
    EXPECT_NO_THROW(store.write(RollupOutput{}));
    other->exec("ROLLBACK");
}

TEST_F(HistoryStoreWriteTest, LaterWritesReplaceDaysAndEpisodesButNeverARecordedMinute)
{
    DayRow day{.day = "2024-03-05", .resource = Resource::cpu, .strainSeconds = 10, .problemSeconds = 4};
    EpisodeRow episode{.resource = Resource::cpu, .start = Date{100}, .peak = 0.9, .peakText = "90%"};
    store.write(RollupOutput{.minutes = {minute(60, 0.2)}, .days = {day}, .episodes = {episode}});
    day.strainSeconds = 13;
    day.causes = {Cause{"proc:x", "x", 4}};
    episode.end = Date{400};
    episode.peak = 0.99;
    episode.topValue = "7.6 cores";
    store.write(RollupOutput{.minutes = {minute(60, 0.7)}, .days = {day}, .episodes = {episode}});

    // The average stays 0.2, as the first write of a minute wins. day and episode were changed in
    // place above, so the checks below compare with their second version.
    EXPECT_EQ(store.minutes(Date{0}, Date{100}), std::vector<MinuteRow>{minute(60, 0.2)});
    EXPECT_EQ(store.days("2024-03-05", "2024-03-05"), std::vector<DayRow>{day});  // replaced, not added
    EXPECT_EQ(store.episodes(Date{0}, Date{1000}), std::vector<EpisodeRow>{episode});
}

// A day's row only grows: each total keeps the larger of the stored and the
// written one, and the causes go with the problem seconds they explain. A row
// whose stored total no longer reads as a number takes the written one.
TEST_F(HistoryStoreWriteTest, DayRowsNeverShrink)
{
    const std::vector<Cause> stored{{"proc:dd", "dd", 40'005}};
    const std::vector<Cause> fresh{{"proc:cp", "cp", 5}};
    // The stored row has 84 strain and 40,005 problem seconds; a case gives what is written next
    // and what must be there afterwards. Strain 90 with problem 5 ends as 90, 40,005 and the
    // stored causes: the totals are settled separately and the causes follow problem alone. On
    // equal problem seconds the written causes win.
    struct Case {
        const char* name;
        double strain, problem;
        std::vector<Cause> causes;
        double strainAfter, problemAfter;
        std::vector<Cause> causesAfter;
    } cases[] = {
        {"a run that started the day from zero", 0, 5, fresh, 84, 40'005, stored},
        {"both larger", 90, 40'010, fresh, 90, 40'010, fresh},
        {"strain larger, problem smaller", 90, 5, fresh, 90, 40'005, stored},
        {"strain smaller, problem equal", 1, 40'005, fresh, 84, 40'005, fresh},
    };
    for (const Case& c : cases) {
        // Without this the larger totals of one case would stay and decide the next.
        store.clearAll();
        store.write(RollupOutput{.days = {DayRow{"2024-03-05", Resource::diskSpace, 84, 40'005, stored}}});
        store.write(RollupOutput{.days = {DayRow{"2024-03-05", Resource::diskSpace, c.strain, c.problem, c.causes}}});
        EXPECT_EQ(
            store.days("2024-03-05", "2024-03-05"),
            (std::vector<DayRow>{{"2024-03-05", Resource::diskSpace, c.strainAfter, c.problemAfter, c.causesAfter}}))
            << c.name;
    }

    // SQLite sorts text after numbers, so a bare comparison would find 'x' larger than 2 and keep
    // it.
    store.database().exec("UPDATE days SET strain_s = 'x'");
    store.write(RollupOutput{.days = {DayRow{"2024-03-05", Resource::diskSpace, 2, 40'005, fresh}}});
    EXPECT_EQ(store.days("2024-03-05", "2024-03-05").at(0).strainSeconds, 2);
}

// Readings after the clock went back two minutes land on minutes and sample
// times already recorded: those rows, the minutes' apps and the day's totals
// stay as they were.
TEST_F(HistoryStoreWriteTest, ClockSetBackOverwritesNothingRecorded)
{
    const double start = 1'709'700'000;  // a whole minute
    // UTC fixes the day key: start is 04:40 on 2024-03-06 there, but still the day before in zones
    // far enough west. One Rollup serves both loops, so it sees the time go back.
    Rollup rollup(*Calendar::named("UTC"), {});
    // used and health differ between the two loops, so a row overwritten by the second would show.
    auto tick = [&](double t, std::uint64_t used, Health health) {
        Snapshot s = testing::snapshotAt(t);
        s.memory.usedBytes = used;
        s.apps = {testing::app("proc:a", "a", used, 0.5)};
        store.write(rollup.ingest(s, {{Resource::cpu, health}}, {}, {}));
    };
    // 60 readings, 5 seconds apart. The last, at start + 300, already falls in a sixth minute,
    // which leaves five whole ones.
    for (double t = start + 5; t <= start + 300; t += 5) tick(t, 1'000, Health::strain);
    const auto minutes = store.minutes(Date{start}, Date{start + 240});
    const auto samples = store.samples(Date{start}, Date{start + 300});
    const auto days = store.days("2024-03-06", "2024-03-06");
    ASSERT_EQ(minutes.size(), 5u);
    ASSERT_EQ(samples.size(), 60u);
    std::vector<std::vector<MinuteAppRow>> apps;
    for (const MinuteRow& m : minutes) apps.push_back(store.topApps(m.minute));

    // From 185 to 305 the readings pass through the minutes at 180 and 240 again and beyond 300,
    // so the rollup crosses the ends of minutes that are already stored.
    for (double t = start + 185; t <= start + 305; t += 5) tick(t, 7'000, Health::problem);

    EXPECT_EQ(store.minutes(Date{start}, Date{start + 240}), minutes);
    EXPECT_EQ(store.samples(Date{start}, Date{start + 300}), samples);
    for (std::size_t i = 0; i < minutes.size(); ++i) EXPECT_EQ(store.topApps(minutes[i].minute), apps[i]) << i;
    const auto after = store.days("2024-03-06", "2024-03-06");
    ASSERT_EQ(after.size(), days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_GE(after[i].strainSeconds, days[i].strainSeconds) << i;
        EXPECT_GE(after[i].problemSeconds, days[i].problemSeconds) << i;
    }
}

TEST_F(HistoryStoreWriteTest, AlertClearClosesEveryOpenAlertOfItsResourceOnly)
{
    // The clear at 300 has to reach both memory alerts, not just the newest, and leave cpu open.
    // The heat clear at 310 finds no alert of its own and must not move the 300.
    store.write(RollupOutput{.alerts = {alert(100), alert(200), alert(150, Resource::cpu)}});
    store.write(RollupOutput{.cleared = {AlertClear{.resource = Resource::memory, .at = Date{300}}}});
    store.write(RollupOutput{.cleared = {AlertClear{.resource = Resource::heat, .at = Date{310}}}});
    for (const AlertRow& a : store.alerts(10)) {
        if (a.resource == Resource::memory)
            EXPECT_EQ(a.cleared, Date{300});
        else
            EXPECT_FALSE(a.cleared.has_value());
    }
}

// An alert's end is written once: a later clear of its resource, or the
// close of what was left open, ends only the alerts still open.
TEST_F(HistoryStoreWriteTest, EndingAlertsNeverRewritesAnEarlierEnd)
{
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"clear",
         [&] { store.write(RollupOutput{.cleared = {AlertClear{.resource = Resource::memory, .at = Date{500}}}}); }},
        {"close dangling", [&] { store.closeDangling(Date{500}); }},
    };
    for (const auto& [name, end] : endings) {
        store.clearAll();
        store.write(RollupOutput{.alerts = {alert(100)}});
        store.write(RollupOutput{.cleared = {AlertClear{.resource = Resource::memory, .at = Date{300}}}});
        store.write(RollupOutput{.alerts = {alert(400)}});
        // By now the alert at 100 is closed at 300 and the one at 400 is open, so 500 may go to
        // the later one alone.
        end();
        const auto alerts = store.alerts(10);  // newest first
        ASSERT_EQ(alerts.size(), 2u) << name;
        EXPECT_EQ(alerts[0].cleared, Date{500}) << name;
        EXPECT_EQ(alerts[1].cleared, Date{300}) << name << ": an earlier end was rewritten";
    }
}

TEST_F(HistoryStoreWriteTest, PruneKeepsRowsExactlyAtTheCutoffs)
{
    const double now = 10'000'000;
    const double month = 30 * 86'400.0;
    // Samples are kept for one day: now - 86,400 stays, half a second older goes. Minutes and
    // their apps are kept for the 30 days given to prune: 10,000,000 - 2,592,000 = 7,408,000
    // stays, the minute before goes. The day, episode and alert date from the start of 1970 and
    // stay all the same.
    store.write(RollupOutput{.samples = {sample(now - 86'400.5), sample(now - 86'400)},
                             .minutes = {minute(now - month - 60), minute(now - month)},
                             .apps = {app(now - month - 60, 1), app(now - month, 1)},
                             .days = {DayRow{.day = "1970-01-01", .resource = Resource::memory}},
                             .episodes = {EpisodeRow{.start = Date{1}, .end = Date{2}}},
                             .alerts = {alert(1)}});
    store.prune(Date{now}, 30);
    EXPECT_EQ(store.samples(Date{0}, Date{now}), std::vector<SampleRow>{sample(now - 86'400)});
    EXPECT_EQ(store.minutes(Date{0}, Date{now}), std::vector<MinuteRow>{minute(now - month)});
    EXPECT_EQ(count(HistoryTable::minuteApps), 1);
    EXPECT_EQ(count(HistoryTable::days), 1);
    EXPECT_EQ(count(HistoryTable::episodes), 1);
    EXPECT_EQ(count(HistoryTable::alerts), 1);
}

// Pruning a large history empties many pages, all of them written to the
// write-ahead log first: afterwards the log beside the file is small again.
TEST_F(HistoryStoreWriteTest, PruningLeavesASmallWriteAheadLog)
{
    const double now = 10'000'000;
    const std::string wal = dir.file("h.sqlite-wal");
    // 40,000 minutes' apps of about 250 bytes each, all older than the month kept.
    store.database().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)\n"
                          "INSERT INTO minute_apps (minute, rank, position, app_id, name, bundle_id, value)\n"
                          "SELECT i * 60, 0, 1, 'proc:' || i, printf('%.240c', 'x'), '', 0.5 FROM n");
    // 40,000 rows of about 250 bytes come to some 10,000,000, most of it from printf, which
    // repeats the x 240 times. Without this check a small log after pruning would prove nothing.
    ASSERT_GT(std::filesystem::file_size(wal), 8'000'000u) << "the inserts leave a large log";

    // The newest row is at 40,000 * 60 = 2,400,000, well before the cutoff of 7,408,000, so the
    // whole table goes.
    store.prune(Date{now}, 30);
    EXPECT_EQ(count(HistoryTable::minuteApps), 0);
    EXPECT_LT(std::filesystem::file_size(wal), 1'000'000u);
}

TEST_F(HistoryStoreWriteTest, ClearAllKeepsCleansAndAlertIdsKeepGrowing)
{
    store.write(full());
    // Taken before the clear: a plain SQLite rowid would begin again at 1 in an emptied table, so
    // a larger id afterwards shows that the numbering goes on.
    const std::int64_t firstID = *store.alerts(1).at(0).id;
    // SQLite integers are signed 64-bit, so the largest unsigned value does not fit. It is stored
    // as the largest signed one and does not wrap to -1.
    store.logClean(Date{5}, "disk cleanup", std::numeric_limits<std::uint64_t>::max(), 7, 2);
    store.clearAll();
    for (HistoryTable t : allCases<HistoryTable>) EXPECT_EQ(count(t), t == HistoryTable::cleans ? 1 : 0) << rawValue(t);
    EXPECT_EQ(integer("SELECT bytes_deleted FROM cleans"), std::numeric_limits<std::int64_t>::max());
    store.write(RollupOutput{.alerts = {alert(2000)}});
    EXPECT_GT(*store.alerts(1).at(0).id, firstID);
}

TEST_F(HistoryStoreWriteTest, CloseDanglingEndsOpenPeriodsAndAlerts)
{
    // Newest first puts the cpu episode at index 0, where the end of 30 must stay. The episode
    // open since 10 and the alert both get 50.
    store.write(RollupOutput{.episodes = {EpisodeRow{.start = Date{10}},
                                          EpisodeRow{.resource = Resource::cpu, .start = Date{20}, .end = Date{30}}},
                             .alerts = {alert(40)}});
    store.closeDangling(Date{50});
    auto episodes = store.episodes(Date{0}, Date{100});
    ASSERT_EQ(episodes.size(), 2u);
    EXPECT_EQ(episodes[0].end, Date{30});
    EXPECT_EQ(episodes[1].end, Date{50});
    EXPECT_EQ(store.alerts(1).at(0).cleared, Date{50});
}

TEST_F(HistoryStoreWriteTest, MarkAllAlertsReadClearsUnreadCount)
{
    store.markAllAlertsRead();  // nothing to mark is fine
    store.write(RollupOutput{.alerts = {alert(1), alert(2)}});
    EXPECT_EQ(store.unreadAlertCount(), 2);
    store.markAllAlertsRead();
    EXPECT_EQ(store.unreadAlertCount(), 0);
    EXPECT_TRUE(store.alerts(5).at(0).read);
}

TEST_F(HistoryStoreWriteTest, CausesThatCannotBeEncodedAreStoredAsEmptyList)
{
    // The byte 0xff cannot occur in UTF-8, which JSON text has to be, so the causes cannot be
    // encoded. The day's row is written all the same, with an empty list.
    DayRow day{.day = "2024-03-05", .resource = Resource::memory, .causes = {Cause{"pid:1", "bad \xff name", 3}}};
    store.write(RollupOutput{.days = {day}});
    // Reads the column itself, since days() would also give empty causes for text it cannot parse.
    EXPECT_EQ(store.database().query("SELECT causes FROM days", {},
                                     [](const SQLiteStatement& s) { return std::optional(s.text(0)); }),
              std::vector<std::string>{"[]"});
}

}  // namespace
}  // namespace lumetry
