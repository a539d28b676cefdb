/*
 * Checks how a snapshot becomes history figures: the value of each metric, the resource that
 * governs it, the raw names and numbers that map back to enum values, and the grid of each range.
 * It also checks that minute rows and sample rows both convert to the common HistoryPoint. Metrics
 * and ranges are walked through allCases, so the expected tables have to keep step with the enums.
 */
#include "core/history/HistoryMetric.h"

#include <gtest/gtest.h>

#include "core/history/AppRank.h"
#include "core/history/HistoryPoint.h"
#include "core/history/HistoryRange.h"

namespace lumetry {
namespace {

// The readings are chosen so that each metric yields a different number, the two sums included. A
// metric wired to the wrong field then shows up as a wrong value.
Snapshot busySnapshot()
{
    Snapshot s;
    s.timestamp = Date{1'000};
    s.interval = 5;
    s.memory = MemoryReading{.totalBytes = 16'000,
                             .usedBytes = 12'000,
                             .compressedBytes = 3'000,
                             .swapUsedBytes = 700,
                             .swapInBytesPerSecond = 1'000,
                             .swapOutBytesPerSecond = 500,
                             .pressureLevel = 4};
    s.cpu = CPUReading{.busyFraction = 0.75, .coreCount = 8};
    s.disk =
        DiskReading{.freeBytes = 9'000, .totalBytes = 50'000, .readBytesPerSecond = 200, .writeBytesPerSecond = 50};
    s.thermal = ThermalLevel::serious;
    return s;
}

TEST(HistoryMetricTest, ValuesComeFromTheSnapshot)
{
    const Snapshot s = busySnapshot();
    // The rows must stand in the order of allCases, since they are compared by index. Two values
    // are sums: swap traffic is 1,000 + 500 and disk traffic is 200 + 50.
    const std::pair<HistoryMetric, double> expected[] = {
        {HistoryMetric::memoryUsed, 12'000}, {HistoryMetric::compressed, 3'000}, {HistoryMetric::swapUsed, 700},
        {HistoryMetric::swapIn, 1'000},      {HistoryMetric::swapOut, 500},      {HistoryMetric::swapTraffic, 1'500},
        {HistoryMetric::pressure, 4},        {HistoryMetric::cpuBusy, 0.75},     {HistoryMetric::diskFree, 9'000},
        {HistoryMetric::diskRead, 200},      {HistoryMetric::diskWrite, 50},     {HistoryMetric::diskTraffic, 250},
        {HistoryMetric::thermal, 2}};
    // This stops the test before the loop indexes allCases with a table of another length, and it
    // fails when a metric is added without a row here.
    ASSERT_EQ(std::size(expected), allCases<HistoryMetric>.size());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(allCases<HistoryMetric>[i], expected[i].first) << "table order";
        EXPECT_EQ(value(expected[i].first, s), expected[i].second) << rawValue(expected[i].first);
    }
}

TEST(HistoryMetricTest, UnavailableResourceGivesNoValueForItsMetricsOnly)
{
    Snapshot s = busySnapshot();
    s.unavailable = {Resource::diskActivity};
    for (HistoryMetric m : allCases<HistoryMetric>) {
        // The expected gap follows the metric's resource and not its name: free disk space belongs
        // to diskSpace and keeps its value while disk activity is unavailable.
        const bool disk = resource(m) == Resource::diskActivity;
        EXPECT_EQ(value(m, s).has_value(), !disk) << rawValue(m);
    }
    EXPECT_EQ(resource(HistoryMetric::diskRead), Resource::diskActivity);
    EXPECT_EQ(resource(HistoryMetric::diskFree), Resource::diskSpace);
    EXPECT_EQ(resource(HistoryMetric::thermal), Resource::heat);
}

TEST(HistoryMetricTest, RawValuesAreExact)
{
    EXPECT_EQ(fromRaw<HistoryMetric>("swapTraffic"), HistoryMetric::swapTraffic);
    // Matching is case-sensitive, and unknown or empty text gives no value instead of a default.
    EXPECT_EQ(fromRaw<HistoryMetric>("Thermal"), std::nullopt);
    EXPECT_EQ(fromRaw<HistoryMetric>(""), std::nullopt);
    EXPECT_EQ(fromRaw<HistoryRange>("7d"), HistoryRange::week);
    // Ranges go by their raw text, such as "7d", and not by the name of the enumerator.
    EXPECT_EQ(fromRaw<HistoryRange>("hour"), std::nullopt);
    EXPECT_EQ(fromRaw<AppRank>(1), AppRank::cpu);
    // Numbers just past either end of the enum are refused, so a stray integer cannot become a
    // rank.
    EXPECT_EQ(fromRaw<AppRank>(2), std::nullopt);
    EXPECT_EQ(fromRaw<AppRank>(-1), std::nullopt);
}

TEST(HistoryRangeTest, GridOfEachRange)
{
    struct Case {
        HistoryRange range;
        double span, bucket;
        int cells;
        bool minutes;
    };
    // Cells times bucket must give the span, so the grid fills the range exactly: 240 x 15 =
    // 3,600, 288 x 300 = 86,400, 336 x 1,800 = 604,800 and 360 x 7,200 = 2,592,000.
    const Case cases[] = {{HistoryRange::hour, 3'600, 15, 240, false},
                          {HistoryRange::day, 86'400, 300, 288, false},
                          {HistoryRange::week, 604'800, 1'800, 336, true},
                          {HistoryRange::month, 2'592'000, 7'200, 360, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(span(c.range), c.span);
        EXPECT_EQ(bucket(c.range), c.bucket);
        EXPECT_EQ(cellCount(c.range), c.cells);
        EXPECT_EQ(usesMinutes(c.range), c.minutes);
    }
}

TEST(HistoryPointTest, MinuteStandsAtItsEndAndSampleKeepsItsValue)
{
    const MinuteRow minute{.minute = Date{43'200},
                           .covered = 55,
                           .stats = {{HistoryMetric::cpuBusy, Stat{0.5, 0.1, 0.9}}},
                           .worst = {{Resource::cpu, Health::strain}}};
    const HistoryPoint fromMinute = HistoryPoint::from(minute);
    // The time is the minute's start plus a full 60 s, although only 55 s were covered. The
    // covered seconds become the span, which weights the point later.
    EXPECT_EQ(fromMinute.time, Date{43'260});
    EXPECT_EQ(fromMinute.span, 55);
    EXPECT_EQ(fromMinute.stats, minute.stats);
    EXPECT_EQ(fromMinute.health, minute.worst);

    const SampleRow sample{.time = Date{99.5},
                           .span = 4.5,
                           .values = {{HistoryMetric::diskFree, 7}},
                           .health = {{Resource::heat, Health::problem}}};
    const HistoryPoint fromSample = HistoryPoint::from(sample);
    // A sample keeps its own time, and its single value stands for average, low and high alike, so
    // later steps can treat both kinds of row the same way.
    EXPECT_EQ(fromSample, (HistoryPoint{.time = Date{99.5},
                                        .span = 4.5,
                                        .stats = {{HistoryMetric::diskFree, Stat{7, 7, 7}}},
                                        .health = sample.health}));
}

}  // namespace
}  // namespace lumetry
