/*
 * Feeds hand-built snapshots to a BatterySession and checks when it starts counting, how it ranks
 * apps by energy and when it forgets them. Each test ingests snapshots in time order into a fresh
 * session, then reads since and leaders. A session carries state from one ingest to the next, so
 * the order of those calls is part of every expectation.
 */
#include <gtest/gtest.h>

#include "core/health/BatterySession.h"

namespace lumetry {
namespace {

Snapshot snap(double t, std::optional<bool> onBattery, std::vector<std::pair<std::string, double>> energy = {},
              double interval = 2)
{
    Snapshot s{.timestamp = Date{t}, .interval = interval};
    // Without a value the battery reading stays unset, which stands for a machine with no battery
    // and differs from one running on mains.
    if (onBattery) s.battery = BatteryReading{.percent = 80, .onBattery = *onBattery, .charging = !*onBattery};
    for (auto& [id, e] : energy) s.apps.push_back(AppUsage{.id = id, .name = "name of " + id, .energyImpact = e});
    return s;
}

TEST(BatterySession, NoBatteryNeverCounts)
{
    BatterySession b;
    b.ingest(snap(0, std::nullopt, {{"a", 50}}));
    b.ingest(snap(2, std::nullopt, {{"a", 50}}));
    EXPECT_FALSE(b.since());
    EXPECT_TRUE(b.leaders(3).empty());
}

TEST(BatterySession, CountsFromTheSecondSnapshotOnBattery)
{
    BatterySession b;
    b.ingest(snap(36'000, true, {{"a", 50}}));
    EXPECT_EQ(b.since(), Date{36'000});
    EXPECT_TRUE(b.leaders(3).empty());
    b.ingest(snap(36'002, true, {{"app:A", 50}, {"proc:B", 0}}));
    // A share of 1.0 shows that the 50 from the starting snapshot was not added, and that an app
    // with zero energy gets no entry.
    EXPECT_EQ(b.leaders(3), (std::vector<EnergyShare>{{"app:A", "name of app:A", 1.0}}));
}

TEST(BatterySession, OrderSharesAndLimits)
{
    BatterySession b;
    b.ingest(snap(0, true));
    b.ingest(snap(2, true, {{"pid:9", 10}, {"app:Z", 10}, {"c", 40}, {"d", 20}, {"e", 20}}));
    const auto top = b.leaders(3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].appID, "c");
    EXPECT_EQ(top[1].appID, "d");  // equal energy: ascending id
    EXPECT_EQ(top[2].appID, "e");
    // The energies add up to 100, so c has 40 / 100. Shares are taken of all apps, not just the
    // listed ones: the top three reach 0.8.
    EXPECT_DOUBLE_EQ(top[0].share, 0.4);
    EXPECT_LT(top[0].share + top[1].share + top[2].share, 1.0);
    const auto all = b.leaders(10);
    EXPECT_EQ(all[3].appID, "app:Z");  // "app:" sorts before "pid:"
    EXPECT_EQ(all[4].appID, "pid:9");
    EXPECT_TRUE(b.leaders(0).empty());
}

TEST(BatterySession, NewestNameWins)
{
    BatterySession b;
    b.ingest(snap(0, true));
    b.ingest(snap(2, true, {{"a", 10}}));
    Snapshot s = snap(4, true, {{"a", 10}});
    s.apps[0].name = "Renamed";
    b.ingest(s);
    EXPECT_EQ(b.leaders(1).at(0).name, "Renamed");
}

TEST(BatterySession, PluggingInClearsEverything)
{
    BatterySession b;
    b.ingest(snap(0, true));
    b.ingest(snap(2, true, {{"a", 10}}));
    b.ingest(snap(4, false, {{"a", 10}}));
    EXPECT_FALSE(b.since());
    EXPECT_TRUE(b.leaders(3).empty());
    b.ingest(snap(6, true, {{"a", 10}}));
    EXPECT_EQ(b.since(), Date{6});
    EXPECT_TRUE(b.leaders(3).empty());
}

}  // namespace
}  // namespace lumetry
