/*
 * Checks how app usage and a snapshot become the texts a monitor shows: searched, grouped and
 * sorted lists, value texts, a long-running label, and a tile with a gauge per resource. The
 * current time and the core count are passed in with the calls or the snapshot, so results depend
 * on neither the clock nor the machine. The helpers app and names keep the expectations short;
 * names flattens the groups so that one comparison covers the order of groups and of the apps
 * inside them.
 */
#include <gtest/gtest.h>

#include "core/health/MonitorList.h"
#include "core/health/TileSummary.h"

namespace lumetry {
namespace {

AppUsage app(std::string id, std::string name, AppCategory category, double cores, std::uint64_t footprint = 0,
             std::string detail = "")
{
    return AppUsage{.id = std::move(id),
                    .name = std::move(name),
                    .detail = std::move(detail),
                    .category = category,
                    .processCount = 2,
                    .footprintBytes = footprint,
                    .cpuCores = cores};
}

// Each group's id is followed by the ids of its apps, so a result of size 2 means one group
// holding one app.
std::vector<std::string> names(const std::vector<AppGroup>& groups)
{
    std::vector<std::string> out;
    for (const AppGroup& g : groups) {
        out.push_back(std::string(g.id()));
        for (const AppUsage& a : g.apps) out.push_back(a.id);
    }
    return out;
}

TEST(MonitorSort, RawValues)
{
    EXPECT_EQ(fromRaw<MonitorSort>("Memory"), MonitorSort::memory);
    EXPECT_FALSE(fromRaw<MonitorSort>("memory"));
}

TEST(MonitorList, SearchFindsNameOrDetailIgnoringCase)
{
    const std::vector<AppUsage> apps{
        app("app:/G.app", "Google Chrome", AppCategory::browsers, 1, 0, "com.google.Chrome"),
        app("proc:z", "Zed", AppCategory::developer, 1, 0, "/usr/bin/zed"),
        app("proc:\u00c9", "\u00c9diteur", AppCategory::other, 1)};
    EXPECT_EQ(names(MonitorList::groups(apps, MonitorSort::cpu, "  CHROME\t")),
              (std::vector<std::string>{"Browsers", "app:/G.app"}));
    // Only the detail "com.google.Chrome" contains this text; the name has a space where the dot
    // is.
    EXPECT_EQ(names(MonitorList::groups(apps, MonitorSort::cpu, "google.chr")).size(), 2u);
    // Ignoring case has to reach beyond ASCII: the name starts with the capital form of this
    // letter.
    EXPECT_EQ(names(MonitorList::groups(apps, MonitorSort::cpu, "\u00e9dit")).size(), 2u);
    // Blanks are trimmed to an empty search, which keeps every app, here one in each of three
    // groups.
    EXPECT_EQ(MonitorList::groups(apps, MonitorSort::cpu, "   ").size(), 3u);
    EXPECT_EQ(MonitorList::groups(apps, MonitorSort::cpu, "").size(), 3u);
    EXPECT_TRUE(MonitorList::groups(apps, MonitorSort::cpu, "zed\n").empty());  // a line break stays
    EXPECT_TRUE(MonitorList::groups({}, MonitorSort::cpu, "").empty());
}

TEST(MonitorList, SortWithinAndAcrossGroups)
{
    const std::vector<AppUsage> apps{app("proc:b2", "Beta", AppCategory::developer, 0.5, 10),
                                     app("proc:b1", "Beta", AppCategory::developer, 0.5, 10),
                                     app("proc:a", "Alpha", AppCategory::developer, 0.5, 10),
                                     app("proc:top", "Top", AppCategory::developer, 0.1, 900),
                                     app("app:/F.app", "Firefox", AppCategory::browsers, 0.2, 500)};
    // Equal CPU falls back to the name, then to the id: Alpha comes before Beta, and b1 before b2
    // although b2 is first in the input.
    EXPECT_EQ(names(MonitorList::groups(apps, MonitorSort::cpu, "")),
              (std::vector<std::string>{"Developer tools", "proc:a", "proc:b1", "proc:b2", "proc:top", "Browsers",
                                        "app:/F.app"}));
    EXPECT_EQ(names(MonitorList::groups(apps, MonitorSort::memory, "")).front(), "Developer tools");
    auto tie = apps;
    // Groups compare by their largest app, not their sum. Developer tools add up to 930 against
    // 900, yet this counts as a tie at 900, which Browsers wins.
    tie[4].footprintBytes = 900;
    EXPECT_EQ(names(MonitorList::groups(tie, MonitorSort::memory, "")).front(), "Browsers");
    EXPECT_EQ(MonitorList::groups(apps, MonitorSort::cpu, "")[0].processCount(), 8);
}

TEST(MonitorList, ValueTexts)
{
    AppUsage a = app("x", "x", AppCategory::other, 2, 1'610'612'736);
    a.diskBytesPerSecond = 2'500;
    a.energyImpact = 12.345;
    // A core count of 0 must not be divided by, so the 2 busy cores show as 200%; with 8 cores
    // they are 2 / 8.
    EXPECT_EQ(MonitorList::valueText(a, MonitorSort::cpu, 0), "200%");
    EXPECT_EQ(MonitorList::valueText(a, MonitorSort::cpu, 8), "25%");
    EXPECT_EQ(MonitorList::valueText(a, MonitorSort::energy, 8), "12.3");
    // Memory uses binary units: 1'610'612'736 is 1.5 times 2^30.
    EXPECT_EQ(MonitorList::valueText(a, MonitorSort::memory, 8), "1.5 GB");
    EXPECT_EQ(MonitorList::valueText(a, MonitorSort::disk, 8), "2 KB/s");
}

TEST(MonitorList, LongRunningLabel)
{
    AppUsage tool = app("pid:1", "node", AppCategory::developer, 0);
    tool.runningSince = Date{0};
    EXPECT_EQ(MonitorList::longRunningLabel(tool, Date{25 * 3600}), "running 1 day");
    EXPECT_FALSE(MonitorList::longRunningLabel(tool, Date{23 * 3600}));
    // Having a bundle path is enough to drop the label: the same 25 hours gave "running 1 day"
    // before.
    tool.bundlePath = "/Applications/Xcode.app";
    EXPECT_FALSE(MonitorList::longRunningLabel(tool, Date{25 * 3600}));
}

TEST(TileSummary, TilesAndGauges)
{
    // One snapshot is changed step by step below, so later checks build on the earlier changes.
    Snapshot s;
    s.memory = MemoryReading{.totalBytes = 17'179'869'184, .usedBytes = 8'589'934'592, .swapUsedBytes = 1'048'576};
    s.cpu = CPUReading{.busyFraction = 0.125, .coreCount = 8};
    s.disk = DiskReading{.freeBytes = 0, .totalBytes = 0, .readBytesPerSecond = 200e6, .writeBytesPerSecond = 100e6};
    s.thermal = ThermalLevel::serious;
    EXPECT_EQ(tile(s, Resource::memory), (TileSummary{"Memory \u00B7 16 GB", "50%", "1 MB on disk"}));
    // 12.5% rounds down to the even 12. The caption is "idle" because no apps are listed yet.
    EXPECT_EQ(tile(s, Resource::cpu), (TileSummary{"CPU \u00B7 8 cores", "12%", "idle"}));
    EXPECT_EQ(tile(s, Resource::diskSpace), (TileSummary{"Disk free", "0 MB", "100% of 0 MB"}));
    EXPECT_EQ(tile(s, Resource::diskActivity), (TileSummary{"Disk activity", "300 MB/s", "reading and writing"}));
    EXPECT_EQ(tile(s, Resource::heat), (TileSummary{"Heat", "Hot", "no slowdown"}));
    EXPECT_EQ(gauge(s, Resource::heat), 0.75);
    EXPECT_EQ(gauge(s, Resource::diskActivity), 1.0);
    EXPECT_EQ(gauge(s, Resource::diskSpace), 0.0);
    EXPECT_EQ(gauge(s, Resource::memory), 0.5);

    // Both apps use no CPU, and the caption names the first.
    s.apps = {app("a", "A", AppCategory::other, 0), app("b", "B", AppCategory::other, 0)};
    EXPECT_EQ(tile(s, Resource::cpu).caption, "busiest: A");
    s.memory.totalBytes = 0;
    EXPECT_EQ(tile(s, Resource::memory).value, "0%");
    // The busy fraction and core count are still in the snapshot, but an unavailable resource
    // shows neither, and its gauge has no value.
    s.unavailable = {Resource::cpu};
    EXPECT_EQ(tile(s, Resource::cpu), (TileSummary{"CPU", "\u2014", "Unavailable"}));
    EXPECT_FALSE(gauge(s, Resource::cpu));
    s.lowPowerMode = true;
    EXPECT_EQ(tile(s, Resource::heat).caption, "power saver on");
}

}  // namespace
}  // namespace lumetry
