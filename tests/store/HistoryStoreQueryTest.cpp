/*
 * Checks what the history store's queries give back: which rows fall in a range, in what order,
 * and what becomes of damaged values. Each test starts with a database of its own, fills it
 * through write() or raw SQL and compares the results with literals or with a second way of
 * reading. For points() that second way is samples() or minutes(), converted row by row with
 * HistoryPoint::from. The last two tests read long ranges in a set number of parts, one of them
 * while another connection commits.
 */
#include "store/HistoryStore.h"

#include "store/Schema.h"
#include "tests/store/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace lumetry {
namespace {

class HistoryStoreQueryTest : public ::testing::Test {
protected:
    // dir must stand before store: members are built in this order and store's initializer asks
    // dir for its path. Teardown runs the other way, so the store closes first.
    test::TempDir dir;
    HistoryStore store{dir.file("h.sqlite")};

    void exec(const std::string& sql) { store.database().exec(sql); }
};

TEST_F(HistoryStoreQueryTest, DamagedValuesDropRowOrKeyNeverTheQuery)
{
    exec("INSERT INTO episodes (resource, start, \"end\", peak, peak_text) VALUES ('bogus', 1, 2, 0, 'x'), ('cpu', 3, "
         "NULL, 0, 'y')");
    // 'Memory' differs from the resource name by its capital and loses the whole row. The other
    // two lose just their causes: 'heat' has text that is no JSON, and the cpu cause is valid JSON
    // but lacks its seconds.
    exec("INSERT INTO days VALUES ('2024-01-01', 'Memory', 1, 1, '[]'), ('2024-01-01', 'heat', 1, 1, 'not json'),"
         " ('2024-01-01', 'cpu', 2, 0, '[{\"appID\":\"a\",\"name\":\"b\"}]')");
    exec("INSERT INTO alerts (time, started, resource, message) VALUES (1, 1, '', 'm'), (2, 1, 'cpu', 'n')");
    // The second value is the rank. 2 and -1 stand for no rank and drop their rows, while 0 is
    // valid, so app 'c' is the one left.
    exec("INSERT INTO minute_apps VALUES (60, 2, 1, 'a', 'a', NULL, 1), (60, -1, 1, 'b', 'b', NULL, 1),"
         " (60, 0, 1, 'c', 'c', NULL, 1)");
    // Health runs from 0 to 2, so 3 and -1 lose their key and heat keeps its 2. The second sample
    // has no readings at all yet remains a row.
    exec(
        "INSERT INTO samples (time, span, h_memory, h_cpu, h_heat) VALUES (5, 5, 3, -1, 2), (10, 5, NULL, NULL, NULL)");
    // thermal has an average and a high but no low. A stat needs all three, so the metric goes as
    // a whole while cpuBusy stays; a w_memory of 7 is no health value and goes too.
    exec("INSERT INTO minutes (minute, covered, cpuBusy_avg, cpuBusy_low, cpuBusy_high, thermal_avg, thermal_high,"
         " w_memory) VALUES (0, 60, 0.5, 0.1, 0.9, 1, 1, 7)");

    auto episodes = store.episodes(Date{0}, Date{100});
    ASSERT_EQ(episodes.size(), 1u);
    EXPECT_EQ(episodes[0].resource, Resource::cpu);

    auto days = store.days("2024-01-01", "2024-01-01");
    ASSERT_EQ(days.size(), 2u);  // "Memory" is no resource; the others stay
    EXPECT_EQ(days[0].resource, Resource::cpu);
    EXPECT_TRUE(days[0].causes.empty());  // a cause without seconds spoils the list
    EXPECT_EQ(days[1].resource, Resource::heat);
    EXPECT_TRUE(days[1].causes.empty());

    auto alerts = store.alerts(300);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "n");

    auto apps = store.topApps(Date{60});
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].appID, "c");

    // Positions read back as stored; only what int cannot hold is clamped.
    exec("INSERT INTO minute_apps VALUES (120, 1, -2, 'd', 'd', NULL, 1), (120, 0, 5000000000, 'e', 'e', NULL, 1)");
    // 5,000,000,000 is over the int maximum of 2,147,483,647 and comes back as that maximum. Its
    // row still leads the one at -2, because rank 0 sorts before rank 1 and position counts within
    // a rank.
    apps = store.topApps(Date{120});
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].position, std::numeric_limits<int>::max());
    EXPECT_EQ(apps[1].position, -2);

    auto samples = store.samples(Date{0}, Date{100});
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].health, (std::map<Resource, Health>{{Resource::heat, Health::problem}}));
    EXPECT_TRUE(samples[1].values.empty());
    EXPECT_TRUE(samples[1].health.empty());

    auto minutes = store.minutes(Date{0}, Date{0});
    ASSERT_EQ(minutes.size(), 1u);
    EXPECT_EQ(minutes[0].stats, (std::map<HistoryMetric, Stat>{{HistoryMetric::cpuBusy, Stat{0.5, 0.1, 0.9}}}));
    EXPECT_TRUE(minutes[0].worst.empty());
}

TEST_F(HistoryStoreQueryTest, TopAppsReadsTheMinuteHoldingTheMoment)
{
    const double minute = 45'240;  // 12:34:00
    // Written with cpu first and the memory positions reversed, so the expected order can only
    // come from sorting by rank, then position.
    store.write(RollupOutput{
        .apps = {
            MinuteAppRow{.minute = Date{minute}, .rank = AppRank::cpu, .position = 1, .appID = "c1"},
            MinuteAppRow{.minute = Date{minute}, .rank = AppRank::memory, .position = 2, .appID = "m2"},
            MinuteAppRow{.minute = Date{minute}, .rank = AppRank::memory, .position = 1, .appID = "m1"},
            MinuteAppRow{.minute = Date{minute + 60}, .rank = AppRank::memory, .position = 1, .appID = "next"},
        }});
    std::vector<std::string> ids;
    // 45,240 + 56.7 is 45,296.7, inside the minute that ends at 45,300. The time has to be rounded
    // down; rounding to the nearest minute would return "next".
    for (const MinuteAppRow& row : store.topApps(Date{minute + 56.7})) ids.push_back(row.appID);
    EXPECT_EQ(ids, (std::vector<std::string>{"m1", "m2", "c1"}));
}

TEST_F(HistoryStoreQueryTest, EpisodesOverlappingTheIntervalNewestFirst)
{
    // Against 100 to 200: memory ended at 99 and is out, cpu ends exactly at 100 and counts, heat
    // has no end and counts as still running, and diskSpace starts one second late.
    store.write(RollupOutput{.episodes = {
                                 EpisodeRow{.resource = Resource::memory, .start = Date{10}, .end = Date{99}},
                                 EpisodeRow{.resource = Resource::cpu, .start = Date{50}, .end = Date{100}},
                                 EpisodeRow{.resource = Resource::heat, .start = Date{150}},
                                 EpisodeRow{.resource = Resource::diskSpace, .start = Date{201}},
                             }});
    std::vector<Resource> got;
    for (const EpisodeRow& e : store.episodes(Date{100}, Date{200})) got.push_back(e.resource);
    EXPECT_EQ(got, (std::vector<Resource>{Resource::heat, Resource::cpu}));
}

TEST_F(HistoryStoreQueryTest, DaysComeSortedByKeyThenResourceOrder)
{
    std::vector<DayRow> rows;
    for (const char* day : {"2024-03-07", "2024-03-01", "2024-03-08", "2024-02-29"})
        for (Resource r : {Resource::heat, Resource::memory, Resource::diskSpace})
            rows.push_back(DayRow{.day = day, .resource = r});
    store.write(RollupOutput{.days = rows});
    std::vector<std::string> got;
    for (const DayRow& d : store.days("2024-03-01", "2024-03-07"))
        got.push_back(d.day + "/" + std::string(rawValue(d.resource)));
    // By name diskSpace would lead; memory comes first because resources follow an order of their
    // own, not the alphabet. Both end days are included.
    EXPECT_EQ(got, (std::vector<std::string>{"2024-03-01/memory", "2024-03-01/diskSpace", "2024-03-01/heat",
                                             "2024-03-07/memory", "2024-03-07/diskSpace", "2024-03-07/heat"}));
}

TEST_F(HistoryStoreQueryTest, AlertsNewestFirstTiesByHigherIdAndLimited)
{
    auto alert = [](double t, const char* message) {
        return AlertRow{.time = Date{t}, .started = Date{t}, .resource = Resource::cpu, .message = message};
    };
    // b and c share time 9. c was inserted later and has the higher id, so it comes first; the
    // limit of 2 then cuts off a.
    store.write(RollupOutput{.alerts = {alert(5, "a"), alert(9, "b"), alert(9, "c")}});
    std::vector<std::string> got;
    for (const AlertRow& a : store.alerts(2)) got.push_back(a.message);
    EXPECT_EQ(got, (std::vector<std::string>{"c", "b"}));
    EXPECT_TRUE(store.alerts(0).empty());
}

TEST_F(HistoryStoreQueryTest, EmptyTablesAndReversedRangesGiveNothing)
{
    EXPECT_EQ(store.lastSampleTime(), std::nullopt);
    EXPECT_EQ(store.unreadAlertCount(), 0);
    // The sample at 50 lies between 40 and 60, so it would turn up if the ends of a reversed range
    // were swapped.
    store.write(RollupOutput{.samples = {SampleRow{.time = Date{50}}}});
    EXPECT_TRUE(store.samples(Date{60}, Date{40}).empty());
    EXPECT_TRUE(store.minutes(Date{60}, Date{40}).empty());
}

TEST_F(HistoryStoreQueryTest, PointsReadMinutesOrSamplesByRange)
{
    const double end = 10'000'000;
    const double from = end - 604'800;
    // Each table has a row on the edge and one a second before it. The hour begins at end - 3,600.
    // A week point stands at the end of its minute, so the minute starting at from - 60 ends
    // exactly at from and is in, while from - 61 ends too soon.
    store.write(RollupOutput{
        .samples = {SampleRow{.time = Date{end - 3'600}, .span = 5, .values = {{HistoryMetric::cpuBusy, 0.3}}},
                    SampleRow{.time = Date{end - 3'601}, .span = 5}},
        .minutes = {MinuteRow{.minute = Date{from - 60}, .covered = 42}, MinuteRow{.minute = Date{from - 61}}},
    });
    auto week = store.points(HistoryRange::week, Date{end});
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0].time, Date{from});  // the minute's end
    EXPECT_EQ(week[0].span, 42);
    auto hour = store.points(HistoryRange::hour, Date{end});
    ASSERT_EQ(hour.size(), 1u);
    EXPECT_EQ(hour[0].stats.at(HistoryMetric::cpuBusy), (Stat{0.3, 0.3, 0.3}));
}

// A row written by column name, every column with a value of its own, reads
// each value back under its own metric and resource, whatever order the
// columns stand in.
TEST_F(HistoryStoreQueryTest, EveryColumnIsReadUnderItsOwnName)
{
    const double minute = 10'000'020;
    std::string sampleNames = "time, span", sampleValues = std::to_string(minute) + ", 5";
    std::string minuteNames = "minute, covered", minuteValues = std::to_string(minute) + ", 42";
    std::map<HistoryMetric, double> values;
    std::map<HistoryMetric, Stat> stats;
    std::map<Resource, Health> health, worst;
    double v = 1;
    for (HistoryMetric m : allCases<HistoryMetric>) {
        const std::string name(rawValue(m));
        values[m] = v;
        // The first metric gets 1 as its sample value and 1.25, 1.5 and 1.75 as its stat, the next
        // one 2, 2.25 and so on, so swapped columns change the result. Quarters are exact in
        // binary and survive the six decimals of std::to_string, hence the comparison for
        // equality.
        stats[m] = Stat{.avg = v + 0.25, .low = v + 0.5, .high = v + 0.75};
        sampleNames += ", " + name;
        sampleValues += ", " + std::to_string(v);
        minuteNames += ", " + name + "_avg, " + name + "_low, " + name + "_high";
        minuteValues +=
            ", " + std::to_string(v + 0.25) + ", " + std::to_string(v + 0.5) + ", " + std::to_string(v + 0.75);
        ++v;
    }
    int h = 0;
    for (Resource r : allCases<Resource>) {
        const std::string name(rawValue(r));
        // The minute's value runs one step ahead of the sample's, 0 beside 1, 1 beside 2, 2 beside
        // 0, so neither column can pass for the other.
        health[r] = static_cast<Health>(h % 3);
        worst[r] = static_cast<Health>((h + 1) % 3);
        sampleNames += ", h_" + name;
        sampleValues += ", " + std::to_string(h % 3);
        minuteNames += ", w_" + name;
        minuteValues += ", " + std::to_string((h + 1) % 3);
        ++h;
    }
    exec("INSERT INTO samples (" + sampleNames + ") VALUES (" + sampleValues + ")");
    exec("INSERT INTO minutes (" + minuteNames + ") VALUES (" + minuteValues + ")");

    const auto samples = store.samples(Date{minute}, Date{minute});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0], (SampleRow{.time = Date{minute}, .span = 5, .values = values, .health = health}));
    const auto minutes = store.minutes(Date{minute}, Date{minute});
    ASSERT_EQ(minutes.size(), 1u);
    EXPECT_EQ(minutes[0].minute, Date{minute});
    EXPECT_EQ(minutes[0].covered, 42);
    EXPECT_EQ(minutes[0].stats, stats);
    EXPECT_EQ(minutes[0].worst, worst);
    // The points read in place take the same columns.
    EXPECT_EQ(store.points(HistoryRange::hour, Date{minute}), std::vector{HistoryPoint::from(samples[0])});
    // A minute's point carries the minute's end as its time, so the range is asked up to minute +
    // 60.
    EXPECT_EQ(store.points(HistoryRange::week, Date{minute + 60}), std::vector{HistoryPoint::from(minutes[0])});
}

// Hour and day points are read straight from the sample rows too; they must be
// what HistoryPoint::from makes of the same samples, zeros, gaps and damage included.
TEST_F(HistoryStoreQueryTest, SamplePointsAreTheSamplesAsPoints)
{
    const double end = 10'000'020;
    for (HistoryRange range : {HistoryRange::hour, HistoryRange::day}) {
        const double from = end - span(range);
        exec("DELETE FROM samples");
        // Five rows: a second before the range, on its start, inside it with NULLs alone, on its
        // end, and a second after. The first and last must stay out. The two on the edges mix good
        // values with damage: health 9, -1 and 'y', and text for cpuBusy.
        exec("INSERT INTO samples (time, span, memoryUsed, cpuBusy, swapIn, thermal, h_memory, h_cpu, h_heat) VALUES"
             " (" +
             std::to_string(from - 1) +
             ", 5, 1, 1, 1, 1, 1, 1, 1),"
             " (" +
             std::to_string(from) +
             ", 5, 0, 0.5, NULL, -0.0, 0, 2, 9),"
             " (" +
             std::to_string(from + 600) +
             ", 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
             " (" +
             std::to_string(end) +
             ", 5, 7, 'x', 1e300, 1e-300, -1, 0, 'y'),"
             " (" +
             std::to_string(end + 1) + ", 5, 1, 1, 1, 1, 2, 2, 2)");
        std::vector<HistoryPoint> expected;
        for (const SampleRow& sample : store.samples(Date{from}, Date{end}))
            expected.push_back(HistoryPoint::from(sample));
        ASSERT_EQ(expected.size(), 3u) << rawValue(range);
        EXPECT_EQ(store.points(range, Date{end}), expected) << rawValue(range);
    }
}

// Week and month points are read straight from the rows; they must be what
// HistoryPoint::from makes of the same minutes, zeros, gaps and damage included.
TEST_F(HistoryStoreQueryTest, MinutePointsAreTheMinutesAsPoints)
{
    const double end = 10'000'020;
    for (HistoryRange range : {HistoryRange::week, HistoryRange::month}) {
        const double from = end - span(range);
        exec("DELETE FROM minutes");
        // The first row ends a second before the range and the last starts a second past it.
        // Between them, from - 60 has health 9 for heat, from + 600 holds no values, and end has
        // text as the memoryUsed low and health -1 for memory.
        exec("INSERT INTO minutes (minute, covered, memoryUsed_avg, memoryUsed_low, memoryUsed_high, cpuBusy_avg,"
             " cpuBusy_low, cpuBusy_high, swapIn_avg, swapIn_low, thermal_avg, thermal_low, thermal_high, w_memory,"
             " w_cpu, w_heat) VALUES"
             " (" +
             std::to_string(from - 61) +
             ", 60, 1, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 1, 1),"
             " (" +
             std::to_string(from - 60) +
             ", 42, 0, 0, 0, 0.5, 0.1, 0.9, 3, 2, 0, -1, 1, 0, 2, 9),"
             " (" +
             std::to_string(from + 600) +
             ", 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
             " NULL, NULL, NULL),"
             " (" +
             std::to_string(end) +
             ", 60, 7, 'x', 8, 1e300, -0.0, 1e-300, 1, 1, 1, 1, 1, -1, 0, 0),"
             " (" +
             std::to_string(end + 1) + ", 60, 1, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 2, 2)");
        std::vector<HistoryPoint> expected;
        for (const MinuteRow& minute : store.minutes(Date{from - 60}, Date{end}))
            expected.push_back(HistoryPoint::from(minute));
        ASSERT_EQ(expected.size(), 3u) << rawValue(range);
        // The three are memoryUsed, cpuBusy and thermal; swapIn has no high and drops out.
        // memoryUsed is 0 in all its parts and must not be taken for missing.
        EXPECT_EQ(expected[0].stats.size(), 3u) << "zeros are values";
        EXPECT_EQ(store.points(range, Date{end}), expected) << rawValue(range);
    }
}

// A month of minutes with the ten app rows of each, gaps of an hour every
// day and a lost day, damaged rows, and rows at every place where a long range
// could be cut in parts and just beside it: the week and month points must be
// the rows the plain minutes query gives, each once and in order.
TEST_F(HistoryStoreQueryTest, LongRangesAreTheirMinutesWithGapsDamageAndEveryCut)
{
    const double end = 1'999'999'980;  // a whole minute
    const double start = end - 30 * 86'400.0 - 600;
    // Day by day, as the recorder writes, so the two tables' pages interleave.
    // The first eight days go through the writer; the rest are copies of them
    // eight days on, as writing row by row would make the test slow.
    const auto addApps = [&](double from, double to) {
        // n counts 1 to 5 and is joined to itself: r gives the ranks 0 and 1, n the positions 1 to
        // 5, so ten rows for each minute.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)\n"
             "INSERT INTO minute_apps SELECT minute, r.i - 1, n.i, 'pid:' || n.i, 'a', NULL, 1 FROM minutes, n, n AS r"
             " WHERE r.i <= 2 AND minute >= " +
             std::to_string(from) + " AND minute < " + std::to_string(to));
    };
    std::string copied;
    // The loop puts a comma before every name. Searching from index 2 passes the leading comma and
    // finds the one after the first column, which is cut off because the shifted minute takes its
    // place. The insert names no columns, so the list must follow the table's own order.
    for (const std::string& column : Schema::minuteColumns()) copied += ", " + column;
    copied = "INSERT INTO minutes SELECT minute + ?" + copied.substr(copied.find(',', 2)) +
             " FROM minutes WHERE minute >= ? AND minute < ? AND minute + ? <= ?";
    for (int day = 0; day <= 30; ++day) {
        const double dayStart = start + 86'400.0 * day;
        if (day < 8) {
            RollupOutput out;
            for (long n = day * 1440L; n < (day + 1) * 1440L; ++n) {
                // Keeps minutes 0 to 1,380 of a day and skips the other 59, which leaves an hour
                // between the last row and the next day's first.
                if (n % 1440 > 1380) continue;
                MinuteRow minute{.minute = Date{start + 60.0 * n}, .covered = 60.0 - static_cast<double>(n % 7)};
                for (HistoryMetric m : allCases<HistoryMetric>) {
                    const auto v = static_cast<double>((n * 31 + static_cast<long>(m)) % 97);
                    if (v != 5) minute.stats[m] = Stat{v, v - 1, v + 2};
                }
                for (Resource r : allCases<Resource>) {
                    const long h = (n + static_cast<long>(r)) % 4;
                    if (h != 3) minute.worst[r] = static_cast<Health>(h);
                }
                out.minutes.push_back(minute);
            }
            store.write(out);
        } else if (day != 17) {
            // The source lies in days 0 to 7: for day 20 the shift is 8 * (20 / 8) = 16 days, so
            // the rows come from day 4. The last bound stops day 30, which begins at end - 600, at
            // end + 120: 720 / 60 + 1 = 13 minutes.
            const double shift = 86'400.0 * 8 * (day / 8);
            store.database().run(copied, {SQLiteValue::real(shift), SQLiteValue::real(dayStart - shift),
                                          SQLiteValue::real(dayStart - shift + 86'400), SQLiteValue::real(shift),
                                          SQLiteValue::real(end + 120)});
        }
        addApps(dayStart, dayStart + 86'400);
    }
    // 29 whole days of 1,381 minutes (one lost) and the 13 minutes up to two after the end.
    ASSERT_EQ(store.rowCount(HistoryTable::minutes), 29 * 1381 + 13);
    exec("UPDATE minutes SET cpuBusy_low = NULL, w_cpu = 7 WHERE CAST(minute AS INTEGER) % 7200 = 0");
    exec("UPDATE minutes SET memoryUsed_high = 'x', w_heat = -1 WHERE CAST(minute AS INTEGER) % 8640 = 60");
    for (HistoryRange range : {HistoryRange::week, HistoryRange::month}) {
        const double from = end - span(range) - 60;
        for (int parts = 2; parts <= 8; ++parts)
            for (int i = 1; i < parts; ++i) {
                const double cut = from + (end - from) * i / parts;
                // Near 2,000,000,000 neighbouring doubles are about 0.00000024 apart, so the three
                // rows stand directly before, on and after the cut, where a wrong bound would lose
                // or repeat one. The cut at one half comes back as 2/4, 3/6 and 4/8, hence OR
                // IGNORE.
                for (double at : {std::nextafter(cut, 0.0), cut, std::nextafter(cut, 3e9)})
                    store.database().run("INSERT OR IGNORE INTO minutes (minute, covered) VALUES (?, 1)",
                                         {SQLiteValue::real(at)});
            }
    }

    for (HistoryRange range : {HistoryRange::week, HistoryRange::month}) {
        std::vector<HistoryPoint> expected;
        for (const MinuteRow& minute : store.minutes(Date{end - span(range) - 60}, Date{end}))
            expected.push_back(HistoryPoint::from(minute));
        // For the week that is more than 9,072 of 10,080 minutes: room for the gaps, but a nearly
        // empty table cannot pass.
        ASSERT_GT(expected.size(), span(range) / 60 * 0.9) << rawValue(range);
        // Whatever the cores here, each count of parts; twice each: the second
        // read goes through connections opened by the first.
        for (std::size_t parts = 1; parts <= 4; ++parts) {
            store.setLongRangeParts(parts);
            for (int round = 0; round < 2; ++round) {
                const std::vector<HistoryPoint> points = store.points(range, Date{end});
                // Has to stop the test on a mismatch, as the loop below uses the indexes of points
                // on expected.
                ASSERT_EQ(points.size(), expected.size()) << rawValue(range) << ", " << parts << " parts";
                for (std::size_t i = 0; i < points.size(); ++i)
                    ASSERT_EQ(points[i], expected[i]) << rawValue(range) << ", " << parts << " parts, point " << i;
            }
        }
    }
}

// While another connection keeps committing, every month read must show one
// committed state: each commit adds a minute at the start of the month and one
// at its end together, so a read that mixed two states would hold more of one kind.
TEST_F(HistoryStoreQueryTest, LongRangeReadsOneStateWhileAnotherConnectionWrites)
{
    const double end = 1'999'999'980;
    // With at most 2,000 commits the pairs reach 2,000 minutes, about 33 hours, in from either end
    // of the month and stay clear of the middle.
    const double middle = end - span(HistoryRange::month) / 2;
    store.setLongRangeParts(4);  // in parts however many cores this machine gives
    std::atomic<bool> done = false;
    std::atomic<int> commits = 0;
    std::thread writer([&] {
        HistoryStore other(store.path());
        for (int k = 0; k < 2'000 && !done; ++k) {
            other.write(RollupOutput{.minutes = {MinuteRow{.minute = Date{end - span(HistoryRange::month) + 60.0 * k}},
                                                 MinuteRow{.minute = Date{end - 60.0 * k}}}});
            ++commits;
        }
    });
    // A failed ASSERT_EQ returns from the test, and destroying a std::thread that is still
    // joinable ends the process. This guard is declared after writer, so it is destroyed first and
    // joins on every way out.
    struct Stop {
        std::atomic<bool>& done;
        std::thread& writer;
        ~Stop()
        {
            done = true;
            writer.join();
        }
    } stop{done, writer};
    // Twenty reads might be over before the writer has begun; going on until 100 commits keeps the
    // table changing under the reads.
    for (int reads = 0; reads < 20 || commits < 100; ++reads) {
        const std::vector<HistoryPoint> points = store.points(HistoryRange::month, Date{end});
        const auto early = std::count_if(points.begin(), points.end(),
                                         [&](const HistoryPoint& p) { return p.time.secondsSince1970 < middle; });
        // After k commits there are k early and k late points. A read holding k + 1 early and k
        // late ones would compare 2k + 2 with 2k + 1.
        ASSERT_EQ(early * 2, static_cast<std::ptrdiff_t>(points.size())) << "read " << reads;
    }
}

}  // namespace
}  // namespace lumetry
