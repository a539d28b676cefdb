#include <gtest/gtest.h>

#include <cmath>

#include "core/health/SnapshotWindow.h"

namespace lumetry {
namespace {

Snapshot snapshotAt(double t, double interval = 2, std::set<Resource> unavailable = {})
{
    return Snapshot{.timestamp = Date{t}, .interval = interval, .unavailable = std::move(unavailable)};
}

std::vector<double> times(const SnapshotWindow& w)
{
    std::vector<double> t;
    for (const Snapshot& s : w.snapshots()) t.push_back(s.timestamp.secondsSince1970);
    return t;
}

TEST(SnapshotWindow, PrunesStrictlyOlderThanSpan)
{
    SnapshotWindow w(600);
    w.append(snapshotAt(0));
    w.append(snapshotAt(600));
    EXPECT_EQ(times(w), (std::vector<double>{0, 600}));
    w.append(snapshotAt(600.5));
    EXPECT_EQ(times(w), (std::vector<double>{600, 600.5}));
    EXPECT_EQ(times(SnapshotWindow({snapshotAt(0), snapshotAt(300), snapshotAt(700)}, 600)),
              (std::vector<double>{300, 700}));
}

TEST(SnapshotWindow, RecentCoveredAndAverage)
{
    SnapshotWindow w(600);
    for (int t = 0; t <= 200; t += 2)
        w.append(snapshotAt(t, 2, t == 200 || t == 150 ? std::set{Resource::memory} : std::set<Resource>{}));
    EXPECT_EQ(w.recent(60, {}).size(), 30u);                  // the one exactly 60 s older is left out
    EXPECT_EQ(w.recent(60, {Resource::memory}).size(), 28u);  // newest included in the skip
    EXPECT_EQ(w.covered(60, {}), 60);
    EXPECT_EQ(w.covered(60, {Resource::memory}), 56);
    EXPECT_EQ(w.covered(60, {Resource::cpu}), 60);

    SnapshotWindow mix({snapshotAt(10, 2), snapshotAt(14, 4)}, 600);
    auto value = [](const Snapshot& s) { return s.timestamp.secondsSince1970 == 10 ? 10.0 : 40.0; };
    EXPECT_DOUBLE_EQ(mix.average(60, {}, value), 30);
    SnapshotWindow zero({snapshotAt(10, 0), snapshotAt(12, 0)}, 600);
    EXPECT_EQ(zero.average(60, {}, [](const Snapshot&) -> double { throw 1; }), 0);
    SnapshotWindow empty(600);
    EXPECT_EQ(empty.covered(60, {}), 0);
    EXPECT_EQ(empty.average(60, {}, value), 0);
    EXPECT_TRUE(empty.recent(60, {}).empty());
}

TEST(SnapshotWindow, OlderSnapshotsKeepOnlyBusyAppsAndWhatTheRulesReadOfThem)
{
    // A crowd of processes under one busy app: each older snapshot keeps the
    // app's id and CPU share, not its process lists, names or the room the
    // dropped apps took; the newest keeps everything. The lean copy is made of
    // the snapshot that was newest until now, so from the third reading on the
    // one just before the newest is lean as well as the oldest.
    auto app = [](std::string id, double cores) {
        return AppUsage{.id = id,
                        .name = id + " app",
                        .detail = "/usr/bin/" + id,
                        .workingDirectory = "/home/u",
                        .processCount = 3,
                        .footprintBytes = 1 << 20,
                        .cpuCores = cores,
                        .pids = {101, 102, 103},
                        .pidStarts = {7, 8, 9}};
    };
    const std::vector<AppUsage> crowd = {app("idle", 0.89), app("busy", 0.9), app("quiet", 0), app("busier", 0.91)};
    const std::vector<AppUsage> lean = {AppUsage{.id = "busy", .cpuCores = 0.9},
                                        AppUsage{.id = "busier", .cpuCores = 0.91}};
    SnapshotWindow w(600);
    for (int reading = 0; reading < 4; ++reading) {
        Snapshot s = snapshotAt(2 * reading);
        s.apps = crowd;
        w.appendKeepingOlderLean(s, 0.9);
        ASSERT_EQ(w.snapshots().size(), std::size_t(reading + 1));
        for (int i = 0; i < reading; ++i) {
            const std::vector<AppUsage>& older = w.snapshots()[i].apps;
            EXPECT_EQ(older, lean) << "reading " << i << " of " << reading + 1;
            EXPECT_EQ(older.capacity(), older.size()) << "reading " << i << " of " << reading + 1;
        }
        EXPECT_EQ(w.latest()->apps, crowd) << "after " << reading + 1 << " readings";
    }
}

TEST(SnapshotWindow, ClockSetBackDropsWhatLiesInTheNewFuture)
{
    SnapshotWindow w(600);
    for (int t = 5000; t <= 5100; t += 2) w.append(snapshotAt(t));
    w.append(snapshotAt(1002));
    EXPECT_EQ(times(w), (std::vector<double>{1002}));
    EXPECT_EQ(w.covered(60, {}), 2);
}

TEST(SnapshotWindow, NegativeIntervalsCoverNoTime)
{
    SnapshotWindow w({snapshotAt(0, 2), snapshotAt(2, -50), snapshotAt(4, std::nan(""))}, 600);
    EXPECT_EQ(w.covered(60, {}), 2);
    EXPECT_EQ(w.average(60, {}, [](const Snapshot& s) { return s.timestamp.secondsSince1970; }), 0);
}

}  // namespace
}  // namespace lumetry
