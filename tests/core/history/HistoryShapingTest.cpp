/*
 * Checks how history points are laid on the fixed grid of a range. For one resource, strip gives
 * the worst health in each cell; for one metric, series gives the average weighted by span, the
 * low, the high and a burst flag. The grid ends at the given instant and reaches back one span,
 * and a cell takes points after its start up to and including its end. Points outside the grid are
 * left out, and cells without data stay in the result with empty values.
 */
#include "core/history/HistoryShaping.h"

#include <cmath>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

constexpr double noon = 1'709'640'000;  // 12:00:00 UTC
using HistoryShaping::series;
using HistoryShaping::strip;

HistoryPoint pointAt(double t, std::map<Resource, Health> health = {}, double span = 5)
{
    return HistoryPoint{.time = Date{t}, .span = span, .stats = {}, .health = std::move(health)};
}

// Builds a point whose average, low and high are equal, as for a single sample.
HistoryPoint valueAt(double t, HistoryMetric m, double v, double span)
{
    HistoryPoint p = pointAt(t, {}, span);
    p.stats[m] = Stat{v, v, v};
    return p;
}

TEST(HistoryShapingTest, EmptyGridOfEveryRange)
{
    for (HistoryRange range : allCases<HistoryRange>) {
        const auto cells = strip({}, Resource::cpu, range, Date{noon});
        const auto buckets = series({}, HistoryMetric::cpuBusy, range, Date{noon});
        // The size is asserted first because front and back below need a grid that is not empty.
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(cellCount(range)));
        ASSERT_EQ(buckets.size(), cells.size());
        EXPECT_EQ(cells.front().start, Date{noon} - span(range));
        EXPECT_EQ(cells.front().end, Date{noon} - span(range) + bucket(range));
        EXPECT_EQ(cells.back().end, Date{noon});
        // An empty bucket still has its start and end; average, low and high are unset, not zero,
        // and there is no burst.
        EXPECT_EQ(buckets.back(), (ChartBucket{Date{noon} - bucket(range), Date{noon}, {}, {}, {}, false}));
        for (const StripCell& c : cells) EXPECT_EQ(c.health, std::nullopt);
    }
}

TEST(HistoryShapingTest, PointsBelongToTheCellEndingAtOrAfterThem)
{
    const double start = noon - 3'600;
    struct Case {
        double time;
        int cell;  // -1: left out
    };
    // Cells are open at the start and closed at the end. For 15 s cells, start + 15 still belongs
    // to cell 0 and start + 15.001 to cell 1; start itself lies before the grid, while noon falls
    // in the last cell, 239.
    const Case cases[] = {{start + 15, 0}, {start + 15.001, 1}, {start, -1},     {start - 1, -1},
                          {noon, 239},     {noon + 0.001, -1},  {start + 7.5, 0}};
    for (const Case& c : cases) {
        const auto cells =
            strip({pointAt(c.time, {{Resource::cpu, Health::strain}})}, Resource::cpu, HistoryRange::hour, Date{noon});
        for (int i = 0; i < 240; ++i) {
            EXPECT_EQ(cells[i].health.has_value(), i == c.cell) << c.time - start << " cell " << i;
        }
    }
    // A NaN time compares false with everything, and converting it to an integer index is
    // undefined, so it has to be kept out before a cell is computed.
    const auto nan =
        strip({pointAt(std::nan(""), {{Resource::cpu, Health::ok}})}, Resource::cpu, HistoryRange::hour, Date{noon});
    for (const StripCell& c : nan) EXPECT_EQ(c.health, std::nullopt);
}

TEST(HistoryShapingTest, BoundariesOfEveryRange)
{
    for (HistoryRange range : allCases<HistoryRange>) {
        const double start = noon - span(range);
        const double w = bucket(range);
        // The points sit on or just past cell ends, where a rounding slip would move them by one.
        // The value 99 lies exactly on the grid's start and must not appear in a bucket.
        const std::vector<HistoryPoint> points{
            valueAt(start + w, HistoryMetric::diskFree, 1, 5), valueAt(start + w + 0.5, HistoryMetric::diskFree, 2, 5),
            valueAt(start + 3 * w, HistoryMetric::diskFree, 3, 5), valueAt(noon, HistoryMetric::diskFree, 4, 5),
            valueAt(start, HistoryMetric::diskFree, 99, 5)};
        const auto buckets = series(points, HistoryMetric::diskFree, range, Date{noon});
        const int n = cellCount(range);
        for (int i = 0; i < n; ++i) {
            std::optional<double> expected;
            if (i == 0) expected = 1;
            if (i == 1) expected = 2;
            if (i == 2) expected = 3;
            if (i == n - 1) expected = 4;
            EXPECT_EQ(buckets[i].avg, expected) << rawValue(range) << " bucket " << i;
            // Exact comparison works because the end, span and bucket width are whole seconds,
            // which a double holds exactly.
            EXPECT_EQ(buckets[i].start, Date{start + i * w});
        }
    }
}

TEST(HistoryShapingTest, MinuteEndingAtTheGridsEndLandsInTheLastCell)
{
    const MinuteRow minute{
        .minute = Date{noon - 60}, .covered = 60, .stats = {}, .worst = {{Resource::heat, Health::problem}}};
    for (HistoryRange range : {HistoryRange::week, HistoryRange::month}) {
        // Converting the minute moves its time to its end, which is exactly noon. If the last cell
        // left out its own end, the newest minute would vanish from the strip.
        const auto cells = strip({HistoryPoint::from(minute)}, Resource::heat, range, Date{noon});
        EXPECT_EQ(cells.back().health, Health::problem);
    }
}

TEST(HistoryShapingTest, StripKeepsTheWorstHealthInAnyOrder)
{
    // All three points lie within the last 300 s, so they share the final cell of the day grid.
    const double t = noon - 100;
    for (const bool reversed : {false, true}) {
        std::vector<HistoryPoint> points{pointAt(t, {{Resource::memory, Health::strain}}),
                                         pointAt(t + 1, {{Resource::memory, Health::problem}}),
                                         pointAt(t + 2, {{Resource::cpu, Health::problem}})};
        // Running both orders shows that neither the first nor the last point decides, only the
        // worse health.
        if (reversed) std::reverse(points.begin(), points.end());
        const auto cells = strip(points, Resource::memory, HistoryRange::day, Date{noon});
        EXPECT_EQ(cells.back().health, Health::problem);
        const auto cpuCells =
            strip({pointAt(t, {{Resource::cpu, Health::ok}})}, Resource::cpu, HistoryRange::day, Date{noon});
        EXPECT_EQ(cpuCells.back().health, Health::ok) << "ok is a health, not an empty cell";
    }
}

TEST(HistoryShapingTest, SeriesWeighsBySpanAndGathersLowAndHigh)
{
    const auto buckets =
        series({valueAt(noon - 10, HistoryMetric::cpuBusy, 10, 5), valueAt(noon - 5, HistoryMetric::cpuBusy, 40, 15)},
               HistoryMetric::cpuBusy, HistoryRange::day, Date{noon});
    // Weighted by span this is (10 x 5 + 40 x 15) / 20 = 32.5, where a plain mean would give 25.
    EXPECT_EQ(buckets.back().avg, 32.5);
    EXPECT_EQ(buckets.back().low, 10);
    EXPECT_EQ(buckets.back().high, 40);

    const auto zeroSpan =
        series({valueAt(noon - 10, HistoryMetric::cpuBusy, 10, 0), valueAt(noon - 5, HistoryMetric::cpuBusy, 40, 3)},
               HistoryMetric::cpuBusy, HistoryRange::day, Date{noon});
    // With weight 1 in place of 0 the average is (10 x 1 + 40 x 3) / 4 = 32.5. A bucket holding
    // only points of zero span would otherwise divide by zero.
    EXPECT_EQ(zeroSpan.back().avg, 32.5) << "a zero span counts with weight 1";
}

TEST(HistoryShapingTest, MinutePointsCombineTheirOwnStats)
{
    HistoryPoint a = pointAt(noon - 60, {}, 60);
    a.stats[HistoryMetric::diskFree] = Stat{100, 50, 150};
    HistoryPoint b = pointAt(noon, {}, 20);
    b.stats[HistoryMetric::diskFree] = Stat{200, 180, 220};
    const auto buckets = series({a, b}, HistoryMetric::diskFree, HistoryRange::week, Date{noon});
    // The average is (100 x 60 + 200 x 20) / 80 = 125. Low and high come from the points' own
    // extremes, 50 and 220, and not from their averages.
    EXPECT_EQ(buckets.back(), (ChartBucket{Date{noon - 1'800}, Date{noon}, 125, 50, 220, false}));
}

TEST(HistoryShapingTest, BurstFollowsSwapTrafficWhateverIsCharted)
{
    // The limit of 1e7 counts as a burst and one byte less does not. It is compared with the high
    // of swap traffic, so the average of 1 does not hide a short spike.
    for (const double high : {1e7, 1e7 - 1}) {
        HistoryPoint p = pointAt(noon - 1, {}, 5);
        p.stats[HistoryMetric::swapTraffic] = Stat{1, 0, high};
        const auto buckets = series({p}, HistoryMetric::cpuBusy, HistoryRange::hour, Date{noon});
        EXPECT_EQ(buckets.back().burst, high >= 1e7);
        // The point has no CPU figure, so the bucket stays without values even when its burst flag
        // is set.
        EXPECT_EQ(buckets.back().avg, std::nullopt);
        EXPECT_EQ(buckets.back().low, std::nullopt);
    }
}

}  // namespace
}  // namespace lumetry
