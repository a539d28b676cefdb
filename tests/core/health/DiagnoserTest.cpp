/*
 * Checks what a Diagnoser concludes from a window of snapshots: a health level per resource, a
 * rounded busy average, a CPU hog and a list of tips. The window helper builds evenly spaced
 * snapshots, and its fill callback sets the readings under test by index, oldest first. Threshold
 * cases sit in one table and pass through judge one resource at a time; the later tests build
 * their own windows and call the Diagnoser directly. Lengths are given in seconds but become
 * snapshot counts, so boundaries fall on whole 2 s steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/health/Diagnoser.h"

namespace lumetry {
namespace {

// Decimal gigabytes: the disk case with 9'999'999'999 bytes free is one byte short of 10 * GB.
constexpr std::uint64_t GB = 1'000'000'000;

// Snapshots every 2 s covering `seconds`, the newest at t = 1000.
SnapshotWindow window(double seconds, const std::function<void(Snapshot&, int index)>& fill = {})
{
    SnapshotWindow w(600);
    // Each snapshot stands for the 2 s before it. 30 s gives 15 snapshots stamped 972 to 1000,
    // which are only 28 s apart but count as 30 s covered.
    const int count = static_cast<int>(seconds / 2);
    for (int i = 0; i < count; ++i) {
        Snapshot s{.timestamp = Date{1000.0 - 2 * (count - 1 - i)}, .interval = 2};
        // Harmless defaults, half the disk being free. They are set before fill runs, so a case
        // can override them.
        s.memory.totalBytes = 16 * GB;
        s.disk = DiskReading{.freeBytes = 500 * GB, .totalBytes = 1000 * GB};
        if (fill) fill(s, i);
        w.append(s);
    }
    return w;
}

// Needs at least one snapshot: for an empty window health returns no entries, so there would be
// nothing to look up.
Health judge(Resource r, const SnapshotWindow& w) { return Diagnoser{}.health(w).at(r); }

struct DiagnosisCase {
    std::string what;
    Resource resource;
    SnapshotWindow window;
    Health expected;
};

std::vector<DiagnosisCase> cases()
{
    // The traffic is split evenly between swapping in and out, so the cases show that the limit
    // applies to the sum: 1e7 is 5e6 each way and still counts as a problem.
    auto memory = [](double seconds, int pressure, double swapTraffic, std::uint64_t swapUsed) {
        return window(seconds, [=](Snapshot& s, int) {
            s.memory.pressureLevel = pressure;
            s.memory.swapInBytesPerSecond = swapTraffic / 2;
            s.memory.swapOutBytesPerSecond = swapTraffic / 2;
            s.memory.swapUsedBytes = swapUsed;
        });
    };
    auto cpu = [](double seconds, double busy) {
        return window(seconds, [=](Snapshot& s, int) { s.cpu.busyFraction = busy; });
    };
    // One snapshot is enough here, since free space is judged without a minimum time span, unlike
    // CPU load and disk activity.
    auto disk = [](std::uint64_t freeBytes, std::uint64_t total) {
        return window(2, [=](Snapshot& s, int) { s.disk = DiskReading{.freeBytes = freeBytes, .totalBytes = total}; });
    };
    // Swap traffic is also disk traffic, so it is subtracted before judging: 160e6 read less 60e6
    // swapped is exactly 100e6 and a strain, while 150e6 less 60e6 is fine.
    auto activity = [](double seconds, double traffic, double swap) {
        return window(seconds, [=](Snapshot& s, int) {
            s.disk.readBytesPerSecond = traffic;
            s.memory.swapInBytesPerSecond = swap;
        });
    };
    auto heat = [](ThermalLevel level) { return window(2, [=](Snapshot& s, int) { s.thermal = level; }); };
    // The limit itself is still ok and one byte more is a strain, but only if swap has moved
    // within the window; even 8 GB lying idle is ok.
    const std::uint64_t quarter = 4 * GB;  // of 16 GB

    // Several limits can apply to one resource, and the worse result wins. For disk space, 29.9 GB
    // free of 150 GB is almost 20%, above the 15% limit, yet a strain because it is under 30 GB.
    // With a total of 0 no percentage exists, so the byte limits decide alone. CPU averages are
    // rounded to two decimals before they are compared, which is why 0.8951 already reaches 0.9.
    return {
        {"pressure 4 in the first snapshot", Resource::memory, memory(2, 4, 0, 0), Health::problem},
        {"pressure 3", Resource::memory, memory(2, 3, 0, 0), Health::strain},
        {"pressure 2", Resource::memory, memory(2, 2, 0, 0), Health::strain},
        {"pressure 1", Resource::memory, memory(2, 1, 0, 0), Health::ok},
        {"memory unavailable at pressure 4", Resource::memory,
         window(2,
                [](Snapshot& s, int) {
                    s.memory.pressureLevel = 4;
                    // The same pressure is a problem in the first case; marking the resource
                    // unavailable makes the reading count for nothing.
                    s.unavailable = {Resource::memory};
                }),
         Health::ok},
        {"swap traffic at the limit over 30 s", Resource::memory, memory(30, 1, 1e7, 0), Health::problem},
        {"swap traffic just below the limit", Resource::memory, memory(30, 1, 9'999'999, 0), Health::ok},
        {"swap traffic at the limit over 28 s", Resource::memory, memory(28, 1, 1e7, 0), Health::ok},
        {"swap used a quarter, moving", Resource::memory, memory(60, 1, 10, quarter), Health::ok},
        {"swap used above a quarter, moving", Resource::memory, memory(60, 1, 10, quarter + 1), Health::strain},
        {"half in swap, idle", Resource::memory, memory(300, 1, 0, 8 * GB), Health::ok},
        {"half in swap, moved once 250 s ago", Resource::memory,
         window(300,
                [](Snapshot& s, int i) {
                    s.memory.swapUsedBytes = 8 * GB;
                    // Index 25 of 150 is stamped 752, and its 2 s interval began 250 s before the
                    // newest snapshot. A single byte per second is enough to count as movement.
                    if (i == 25) s.memory.swapInBytesPerSecond = 1;
                }),
         Health::strain},

        {"CPU 0.69 over 60 s", Resource::cpu, cpu(60, 0.69), Health::ok},
        {"CPU 0.7 over 60 s", Resource::cpu, cpu(60, 0.7), Health::strain},
        {"CPU 0.8949 rounds to 0.89", Resource::cpu, cpu(60, 0.8949), Health::strain},
        {"CPU 0.8951 rounds to 0.9", Resource::cpu, cpu(60, 0.8951), Health::problem},
        {"CPU 0.9 over 60 s", Resource::cpu, cpu(60, 0.9), Health::problem},
        {"CPU 1.0 over 20 s only", Resource::cpu, cpu(20, 1.0), Health::ok},
        {"CPU 0.9 over exactly 30 s", Resource::cpu, cpu(30, 0.9), Health::problem},
        {"CPU 1.0 over 28 s", Resource::cpu, cpu(28, 1.0), Health::ok},

        {"9,999,999,999 bytes free", Resource::diskSpace, disk(9'999'999'999, 100 * GB), Health::problem},
        {"10 GB free of 1 TB (1%)", Resource::diskSpace, disk(10 * GB, 1000 * GB), Health::problem},
        {"10 GB free of 100 GB (10%)", Resource::diskSpace, disk(10 * GB, 100 * GB), Health::strain},
        {"15% free exactly", Resource::diskSpace, disk(150 * GB, 1000 * GB), Health::ok},
        {"just under 15% free", Resource::diskSpace, disk(149 * GB, 1000 * GB), Health::strain},
        {"5% free exactly", Resource::diskSpace, disk(50 * GB, 1000 * GB), Health::strain},
        {"just under 5% free", Resource::diskSpace, disk(49 * GB, 1000 * GB), Health::problem},
        {"30 GB free of 150 GB", Resource::diskSpace, disk(30 * GB, 150 * GB), Health::ok},
        {"29.9 GB free of 150 GB", Resource::diskSpace, disk(29'900'000'000, 150 * GB), Health::strain},
        {"no capacity, 40 GB free", Resource::diskSpace, disk(40 * GB, 0), Health::ok},
        {"no capacity, 20 GB free", Resource::diskSpace, disk(20 * GB, 0), Health::strain},
        {"no capacity, 5 GB free", Resource::diskSpace, disk(5 * GB, 0), Health::problem},

        {"150 MB/s disk, 60 MB/s swap", Resource::diskActivity, activity(60, 150e6, 60e6), Health::ok},
        {"net exactly 100 MB/s", Resource::diskActivity, activity(60, 160e6, 60e6), Health::strain},
        {"net just under 100 MB/s", Resource::diskActivity, activity(60, 99'999'999, 0), Health::ok},
        {"500 MB/s over 20 s", Resource::diskActivity, activity(20, 500e6, 0), Health::ok},
        {"500 MB/s over 28 s", Resource::diskActivity, activity(28, 500e6, 0), Health::ok},
        {"500 MB/s over exactly 30 s", Resource::diskActivity, activity(30, 500e6, 0), Health::strain},
        {"snapshots without memory left out", Resource::diskActivity,
         window(60,
                [](Snapshot& s, int i) {
                    s.disk.readBytesPerSecond = 200e6;
                    // Only the first 10 snapshots keep a memory reading, without which swap cannot
                    // be subtracted. That leaves 20 s, short of the 30 s needed, so even 200 MB/s
                    // is not judged.
                    if (i >= 10) s.unavailable = {Resource::memory};
                }),
         Health::ok},

        {"nominal", Resource::heat, heat(ThermalLevel::nominal), Health::ok},
        {"fair", Resource::heat, heat(ThermalLevel::fair), Health::ok},
        {"serious", Resource::heat, heat(ThermalLevel::serious), Health::strain},
        {"critical", Resource::heat, heat(ThermalLevel::critical), Health::problem},
    };
}

TEST(Diagnoser, ThresholdBoundaries)
{
    for (const DiagnosisCase& c : cases()) {
        EXPECT_EQ(static_cast<int>(judge(c.resource, c.window)), static_cast<int>(c.expected)) << c.what;
    }
}

TEST(Diagnoser, EmptyWindow)
{
    // With no snapshots there is no judgement at all: health comes back empty instead of listing
    // each resource as ok.
    const SnapshotWindow empty(600);
    const Diagnoser d;
    EXPECT_TRUE(d.health(empty).empty());
    EXPECT_TRUE(d.tips(empty).empty());
    EXPECT_EQ(d.busyAverage(empty), 0);
    EXPECT_FALSE(d.cpuHog(empty));
    EXPECT_FALSE(d.swapMoved(empty));
    EXPECT_FALSE(d.verdict(empty, {}));
}

TEST(Diagnoser, BusyAverageRoundsHalvesToEven)
{
    // 0.125 and 0.375 are exact in binary, so both are true halves. 12.5 goes down to 12 and 37.5
    // up to 38; rounding halves up would give 0.13 for the first.
    EXPECT_EQ(Diagnoser{}.busyAverage(window(60, [](Snapshot& s, int) { s.cpu.busyFraction = 0.125; })), 0.12);
    EXPECT_EQ(Diagnoser{}.busyAverage(window(60, [](Snapshot& s, int) { s.cpu.busyFraction = 0.375; })), 0.38);
}

AppUsage app(std::string id, double cores) { return AppUsage{.id = std::move(id), .name = "App", .cpuCores = cores}; }

TEST(Diagnoser, CPUHogCountsSnapshots)
{
    // 150 snapshots of 2 s: the app must be busy in 90 % of them (135).
    auto hogWindow = [](int busyCount, double seconds = 300) {
        return window(seconds, [=](Snapshot& s, int i) {
            const int n = static_cast<int>(seconds / 2);
            // The busy snapshots are the newest ones, so the app is still busy at the end and only
            // the count decides.
            s.apps = {app("proc:hog", i >= n - busyCount ? 0.95 : 0.1)};
        });
    };
    EXPECT_EQ(Diagnoser{}.cpuHog(hogWindow(135))->id, "proc:hog");
    EXPECT_FALSE(Diagnoser{}.cpuHog(hogWindow(134)));
    // All 142 snapshots are busy here, so the short time span alone rules the app out.
    EXPECT_FALSE(Diagnoser{}.cpuHog(hogWindow(142, 284)));  // under 285 s covered
    // The window sets no overall CPU load, so the strain comes from the hog alone.
    EXPECT_EQ(judge(Resource::cpu, hogWindow(150)), Health::strain);

    // Only the first entry of an id in a snapshot counts.
    auto doubled = window(300, [](Snapshot& s, int) { s.apps = {app("proc:x", 0.1), app("proc:x", 1.0)}; });
    EXPECT_FALSE(Diagnoser{}.cpuHog(doubled));
    auto doubledHotFirst = window(300, [](Snapshot& s, int) { s.apps = {app("proc:x", 1.0), app("proc:x", 0.1)}; });
    EXPECT_EQ(Diagnoser{}.cpuHog(doubledHotFirst)->id, "proc:x");

    // Two hogs: the higher CPU now wins, equal CPU the earlier one.
    auto two = [](double a, double b) {
        return window(300, [=](Snapshot& s, int) { s.apps = {app("proc:a", a), app("proc:b", b)}; });
    };
    EXPECT_EQ(Diagnoser{}.cpuHog(two(0.95, 1.5))->id, "proc:b");
    EXPECT_EQ(Diagnoser{}.cpuHog(two(1.0, 1.0))->id, "proc:a");

    // Qualifies by count but missing from the newest snapshot.
    auto gone = window(300, [](Snapshot& s, int i) {
        // Busy in 149 of 150 snapshots, well over the 135 needed, but index 149 is the newest and
        // has its apps cleared.
        s.apps = {app("proc:gone", i < 149 ? 1.0 : 0)};
        if (i == 149) s.apps.clear();
    });
    EXPECT_FALSE(Diagnoser{}.cpuHog(gone));
}

TEST(Diagnoser, TipsInOrder)
{
    auto tips = [](double uptime, bool lowPower, double seconds, std::uint64_t swap) {
        return Diagnoser{}.tips(window(seconds, [=](Snapshot& s, int) {
            s.uptime = uptime;
            s.lowPowerMode = lowPower;
            s.memory.swapUsedBytes = swap;
        }));
    };
    // 1'209'600 s is exactly 14 days. Days are rounded down, so one second short of 15 days still
    // says 14.
    EXPECT_EQ(tips(1'209'600, false, 2, 0), (std::vector<Tip>{Tip::longUptime(14)}));
    EXPECT_EQ(tips(1'295'999, false, 2, 0), (std::vector<Tip>{Tip::longUptime(14)}));
    EXPECT_TRUE(tips(1'209'599, false, 2, 0).empty());
    // All three tips apply at once, which fixes their order. 2'000'000 s is 23.1 days, and the
    // swap shows no traffic over the whole 300 s.
    EXPECT_EQ(tips(2'000'000, true, 300, 8 * GB),
              (std::vector<Tip>{Tip::lowPowerMode(), Tip::longUptime(23), Tip::idleSwap(8 * GB)}));
    EXPECT_TRUE(tips(0, false, 284, 8 * GB).empty());  // too soon after launch
}

}  // namespace
}  // namespace lumetry
