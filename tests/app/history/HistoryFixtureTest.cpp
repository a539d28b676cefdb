/*
 * Pins down the sample model that other history tests build on: where its day ends, which minutes
 * are missing, and what its memory period, episodes and apps hold. Times are counted back from the
 * model's end, which is the given time cut to the whole minute. Text and model tests rely on these
 * same offsets, so a change to the sample data shows up here first.
 */
#include "app/history/HistoryFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumetry {
namespace {

constexpr double gigabyte = 1'073'741'824.0;

TEST(HistoryFixtureTest, ADayOfMinutesWithTwoGapsEndingAtTheWholeMinute)
{
    const double e = 1'700'038'800 + 3'600 + 7 * 60;   // 10:07:00 UTC
    auto model = HistoryFixture::model(Date{e + 42});  // 10:07:42
    EXPECT_EQ(model->end(), Date{e});
    const auto& points = model->points();
    // A day has 1,440 minutes. The gaps checked below are inclusive at both ends and take 870 to
    // 450 minutes back (421) and 100 to 55 minutes back (46), so 1,440 - 467 = 973.
    ASSERT_EQ(points.size(), 973u);
    EXPECT_EQ(points.front().time, Date{e - 86'400});
    EXPECT_EQ(points.back().time, Date{e - 60});
    for (const HistoryPoint& p : points) {
        const double t = p.time.secondsSince1970;
        EXPECT_FALSE(t >= e - 52'200 && t <= e - 27'000);
        EXPECT_FALSE(t >= e - 6'000 && t <= e - 3'300);
        EXPECT_NE(p.health.at(Resource::diskSpace), Health::ok);
        EXPECT_EQ(p.stats.size(), 6u);
        EXPECT_EQ(p.health.size(), 5u);
    }
    auto at = [&](int m) {
        for (const HistoryPoint& p : points)
            if (p.time == Date{e - 60.0 * m}) return p;
        ADD_FAILURE() << m;
        return HistoryPoint{};
    };
    // Minutes 284 and 283 straddle the start of the slow period: strain at 13.0 turns into a
    // problem at 15.2.
    EXPECT_DOUBLE_EQ(at(283).stats.at(HistoryMetric::memoryUsed).avg, 15.2 * gigabyte);
    EXPECT_DOUBLE_EQ(at(283).stats.at(HistoryMetric::swapTraffic).high, 38'000'000);
    EXPECT_EQ(at(283).health.at(Resource::memory), Health::problem);
    EXPECT_DOUBLE_EQ(at(284).stats.at(HistoryMetric::memoryUsed).avg, 13.0 * gigabyte);
    EXPECT_DOUBLE_EQ(at(284).stats.at(HistoryMetric::swapTraffic).high, 0);
    EXPECT_EQ(at(284).health.at(Resource::memory), Health::strain);
    // By minute 249 the slow period is over and memory follows its ordinary sine wave again.
    EXPECT_DOUBLE_EQ(at(249).stats.at(HistoryMetric::memoryUsed).avg, (9.5 + 0.8 * std::sin(249 / 37.0)) * gigabyte);
    EXPECT_EQ(at(249).health.at(Resource::memory), Health::ok);
}

TEST(HistoryFixtureTest, ThePickedMomentLiesInTheEarlierMemorySlowPeriod)
{
    auto model = HistoryFixture::model(Date{1'700'000'000});
    const Date e = model->end();
    // 16,680 s is 278 minutes back, between the minutes 283 and 249 checked above.
    EXPECT_EQ(model->moment(), e - 16'680);
    ASSERT_EQ(model->episodes().size(), 4u);
    EXPECT_FALSE(model->episodes()[0].end);
    EXPECT_FALSE(model->episodes()[3].topApp);
    ASSERT_EQ(model->apps().size(), 10u);
    EXPECT_EQ(model->apps()[0].name, "Google Chrome");
    EXPECT_EQ(model->apps()[5].rank, AppRank::cpu);
    EXPECT_EQ(model->momentCell(Resource::memory)->health, Health::problem);
    EXPECT_TRUE(model->momentHasReadings());
    EXPECT_EQ(model->strips().size(), 5u);
}

}  // namespace
}  // namespace lumetry
