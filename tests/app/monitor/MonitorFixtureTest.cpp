/*
 * Pins the monitor fixture to a fixed end time and checks its battery-powered snapshot series,
 * then the final state of the model it returns.
 */
#include <gtest/gtest.h>

#include "app/live/LiveModel.h"
#include "app/monitor/MonitorFixture.h"

using namespace lumetry;

TEST(MonitorFixtureTest, SeventeenAndAHalfMinutesOnBatteryEndingNow)
{
    const Date now{1'800'000'000.0};
    const std::vector<Snapshot> s = MonitorFixture::snapshots(now);
    // 211 samples bound 210 intervals, averaging 5 seconds over the 1050-second span; a fatal
    // assert keeps front() and back() off an empty vector.
    ASSERT_EQ(s.size(), 211u);
    EXPECT_EQ(s.front().timestamp.secondsSince1970, now.secondsSince1970 - 1050);
    EXPECT_EQ(s.back().timestamp.secondsSince1970, now.secondsSince1970);
    for (std::size_t k = 0; k < s.size(); ++k) {
        ASSERT_TRUE(s[k].battery);
        // Integer division drops one percent per 30 samples: k = 30 gives 63, k = 210 gives 57.
        EXPECT_EQ(s[k].battery->percent, 64 - int(k) / 30);
        EXPECT_TRUE(s[k].battery->onBattery);
        EXPECT_FALSE(s[k].battery->charging);
        EXPECT_EQ(s[k].battery->minutesLeft, 165);
        // Disk traffic counts as extra cores: 1e9 bytes per second adds 0.45 cores, or 45 points.
        for (const AppUsage& a : s[k].apps)
            EXPECT_DOUBLE_EQ(a.energyImpact, 100 * (a.cpuCores + 4.5e-10 * a.diskBytesPerSecond));
    }
    EXPECT_EQ(s[29].battery->percent, 64);
    EXPECT_EQ(s.back().battery->percent, 57);
}

TEST(MonitorFixtureTest, ModelEndsInsideTheMemoryPeakWithEnergyCounted)
{
    const auto model = MonitorFixture::model(Date{1'800'000'000.0});
    // Fatal asserts, because both results are dereferenced below.
    ASSERT_TRUE(model->snapshot());
    ASSERT_TRUE(model->verdict());
    EXPECT_TRUE(model->isFixture());
    EXPECT_EQ(model->snapshot()->timestamp.secondsSince1970, 1'800'000'000.0);
    const auto lead = model->verdict()->lead();
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->resource, Resource::memory);
    EXPECT_FALSE(model->battery().leaders(3).empty());
}
