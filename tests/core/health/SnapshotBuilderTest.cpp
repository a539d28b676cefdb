/*
 * Feeds pairs of hand-made system readings to SnapshotBuilder and checks the snapshot that comes
 * out of the second. Counters such as CPU ticks, swap pages and disk bytes become rates by
 * subtracting the previous reading and dividing by the seconds between, while levels such as free
 * space come from the new reading alone. The builder keeps the previous reading between calls, so
 * the first ingest yields nothing and each test must ingest in time order unless it tests a clock
 * set back. Later tests cover how a process is paired with its earlier self.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/health/EnergyImpact.h"
#include "core/health/SnapshotBuilder.h"

namespace lumetry {
namespace {

SystemSample sampleAt(double t) { return SystemSample(Date{t}); }

// The name is what follows the last slash, or the whole path when there is none. The tests find
// rows by it: /usr/bin/a becomes the row "proc:a".
ProcessSample process(std::int32_t pid, std::string path, std::uint64_t cpuNanos = 0)
{
    std::string name = path.substr(path.rfind('/') + 1);
    return ProcessSample{.pid = pid, .name = name, .path = path, .cpuTimeNanos = cpuNanos};
}

TEST(SnapshotBuilder, IntervalBounds)
{
    struct Case {
        double second;
        bool yields;
    };
    // Exactly 30 s still counts; a clock set back or standing still never does.
    for (Case c : {Case{1002, true}, Case{1030, true}, Case{1030.001, false}, Case{1000, false}, Case{990, false},
                   Case{std::nan(""), false}}) {
        // A new builder for each case, because the reading kept from the case before would become
        // the base of this one.
        SnapshotBuilder b;
        EXPECT_FALSE(b.ingest(sampleAt(1000)));
        auto s = b.ingest(sampleAt(c.second));
        EXPECT_EQ(s.has_value(), c.yields) << c.second;
        if (s) {
            EXPECT_DOUBLE_EQ(s->interval, c.second - 1000);
        }
        // The new reading became the previous one either way.
        if (c.second == c.second) {
            // NaN is unequal to itself, so the condition above leaves that case out: no interval
            // can be measured from it. For 1030.001 the reading yields nothing, yet 1032.001 is
            // still measured from it and gives 2.
            auto next = b.ingest(sampleAt(c.second + 2));
            ASSERT_TRUE(next) << c.second;
            EXPECT_DOUBLE_EQ(next->interval, 2);
        }
    }
}

TEST(SnapshotBuilder, ClockSetBackYieldsNothingThenResumes)
{
    SnapshotBuilder b;
    b.ingest(sampleAt(5000));
    EXPECT_TRUE(b.ingest(sampleAt(5002)));
    EXPECT_FALSE(b.ingest(sampleAt(1000)));  // set back by more than an hour
    // The base is the reading at 1000, although that one gave no snapshot. Measured from 5002 the
    // interval would still be negative.
    auto s = b.ingest(sampleAt(1002));
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->interval, 2);
}

TEST(SnapshotBuilder, UnavailableCountersCarryOverOneSnapshot)
{
    SnapshotBuilder b;
    SystemSample p = sampleAt(0);
    // Only the earlier reading lacks these two. A CPU share needs both ends of the interval, so
    // CPU stays unavailable for one more snapshot; disk space is a level and is back with the new
    // reading.
    p.unavailable = {Resource::cpu, Resource::diskSpace};
    p.cpuTotalTicks = 100;
    b.ingest(p);
    SystemSample s = sampleAt(2);
    s.cpuTotalTicks = 200;
    s.cpuBusyTicks = 100;
    auto snap = b.ingest(s);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->unavailable, (std::set<Resource>{Resource::cpu}));
    // The ticks alone would give (100 - 0) / (200 - 100), a fully busy CPU made up from a reading
    // that was never taken.
    EXPECT_EQ(snap->cpu.busyFraction, 0);
}

TEST(SnapshotBuilder, MemoryLevelsAndSwapRates)
{
    SnapshotBuilder b;
    SystemSample p = sampleAt(0);
    p.swapIns = 10;
    p.swapOuts = 50;
    b.ingest(p);
    SystemSample s = sampleAt(2);
    s.pageSize = 4096;
    s.physicalMemoryBytes = 1'000'000;
    s.internalPages = 5;
    s.purgeablePages = 9;  // more purgeable than internal: that term is 0
    s.wiredPages = 10;
    s.compressorPages = 20;
    s.swapIns = 14;
    s.swapOuts = 40;  // went backwards: no traffic
    s.swapUsedBytes = 77;
    s.pressureLevel = 2;
    auto snap = b.ingest(s);
    ASSERT_TRUE(snap);
    // 0 + 10 + 20 pages. Subtracting 9 from 5 in unsigned arithmetic would wrap to a huge count
    // instead of 0.
    EXPECT_EQ(snap->memory.usedBytes, 30u * 4096);
    EXPECT_EQ(snap->memory.compressedBytes, 20u * 4096);
    // 14 - 10 = 4 pages of 4096 bytes over 2 s, which is 8192 bytes per second.
    EXPECT_EQ(snap->memory.swapInBytesPerSecond, 4.0 * 4096 / 2);
    EXPECT_EQ(snap->memory.swapOutBytesPerSecond, 0);
    EXPECT_EQ(snap->memory.swapUsedBytes, 77u);
    EXPECT_EQ(snap->memory.pressureLevel, 2);
    EXPECT_EQ(snap->systemRemainderBytes, 10u * 4096);

    // The same sample is changed and fed again as a third reading, so its base is the state
    // ingested at 2 s, with swapIns at 14.
    s.timestamp = Date{4};
    s.internalPages = 1'000'000;
    s.unavailable = {Resource::memory};
    s.swapIns = 1000;
    snap = b.ingest(s);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->memory.usedBytes, 1'000'000u);  // capped at installed memory
    // The counter rose by 986 pages, but a rate is not trusted while memory is marked unavailable.
    // The used level above is still worked out.
    EXPECT_EQ(snap->memory.swapInBytesPerSecond, 0);
}

TEST(SnapshotBuilder, HugePageCountsSaturateInsteadOfWrapping)
{
    SnapshotBuilder b;
    b.ingest(sampleAt(0));
    SystemSample s = sampleAt(2);
    s.physicalMemoryBytes = 16ull << 30;
    s.pageSize = 1ull << 20;
    // 2^50 pages of 2^20 bytes make 2^70, which wraps to exactly 0 in 64 bits. Without saturation
    // the snapshot would show no compressed memory at all.
    s.compressorPages = 1ull << 50;  // a corrupt reading
    s.wiredPages = 1ull << 50;
    auto snap = b.ingest(s);
    // The installed memory caps this sum only. The compressed and remainder values below are not
    // capped and stay at the largest 64-bit number.
    EXPECT_EQ(snap->memory.usedBytes, 16ull << 30);
    EXPECT_EQ(snap->memory.compressedBytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(snap->systemRemainderBytes, std::numeric_limits<std::uint64_t>::max());
}

TEST(SnapshotBuilder, CPUBusyFraction)
{
    struct Case {
        std::uint64_t busy0, total0, busy1, total1;
        double expected;
    };
    // In order: 50 of 100 ticks is 0.5; a total that stands still or goes back gives 0 and no
    // division; 500 busy ticks out of 100 are held to 1.0; busy ticks that went from 80 back to 40
    // give 0.
    for (Case c : {Case{0, 100, 50, 200, 0.5}, Case{0, 100, 50, 100, 0}, Case{0, 100, 50, 90, 0},
                   Case{0, 100, 500, 200, 1.0}, Case{80, 100, 40, 200, 0}}) {
        // Each pair needs its own builder, or the last reading of one case would be the base of
        // the next.
        SnapshotBuilder b;
        SystemSample p = sampleAt(0);
        p.cpuBusyTicks = c.busy0;
        p.cpuTotalTicks = c.total0;
        b.ingest(p);
        SystemSample s = sampleAt(2);
        s.cpuBusyTicks = c.busy1;
        s.cpuTotalTicks = c.total1;
        EXPECT_DOUBLE_EQ(b.ingest(s)->cpu.busyFraction, c.expected) << c.busy1 << "/" << c.total1;
    }
}

TEST(SnapshotBuilder, DiskAndLevels)
{
    SnapshotBuilder b;
    SystemSample p = sampleAt(100);
    p.diskReadBytes = 1000;
    p.diskWriteBytes = 5000;
    b.ingest(p);
    SystemSample s = sampleAt(104);
    s.diskReadBytes = 9000;
    s.diskWriteBytes = 4000;
    s.diskFreeBytes = 7;
    s.diskTotalBytes = 9;
    s.thermal = ThermalLevel::serious;
    s.lowPowerMode = true;
    s.bootTime = Date{4};
    s.battery = BatteryReading{.percent = 50, .onBattery = true};
    auto snap = b.ingest(s);
    ASSERT_TRUE(snap);
    // 9000 - 1000 = 8000 bytes over 4 s. The write counter went from 5000 back to 4000, so its
    // rate is 0 rather than negative or wrapped.
    EXPECT_EQ(snap->disk.readBytesPerSecond, 2000);
    EXPECT_EQ(snap->disk.writeBytesPerSecond, 0);
    EXPECT_EQ(snap->disk.freeBytes, 7u);
    EXPECT_EQ(snap->thermal, ThermalLevel::serious);
    EXPECT_TRUE(snap->lowPowerMode);
    // The reading's time less its boot time: 104 - 4.
    EXPECT_EQ(snap->uptime, 100);
    EXPECT_EQ(snap->battery->percent, 50);
    // Never filled in: uptime 0.
    EXPECT_EQ(b.ingest(sampleAt(106))->uptime, 0);
}

TEST(SnapshotBuilder, ProcessesMatchByPidAndPath)
{
    SnapshotBuilder b;
    SystemSample p = sampleAt(0);
    // Pid 42 is listed twice with different CPU times, so the result tells which entry was used as
    // the base.
    p.processes = {process(42, "/usr/bin/a", 1'000'000'000), process(42, "/usr/bin/a", 0),
                   process(7, "/usr/bin/old", 0)};
    b.ingest(p);
    SystemSample s = sampleAt(2);
    s.processes = {process(42, "/usr/bin/a", 5'000'000'000), process(42, "/usr/bin/a", 5'000'000'000),
                   process(7, "/usr/bin/new", 9'000'000'000), process(8, "/usr/bin/fresh", 9'000'000'000)};
    auto snap = b.ingest(s);
    ASSERT_TRUE(snap);
    // The first pid 42 of the previous reading is the base of both new entries.
    auto a = snap->app("proc:a");
    ASSERT_TRUE(a);
    // Each entry used 5 - 1 = 4 s of CPU in 2 s, so 2 cores, and the two add up under one row.
    // With the second old entry as the base it would be 5.0.
    EXPECT_DOUBLE_EQ(a->cpuCores, 4.0);
    EXPECT_DOUBLE_EQ(a->energyImpact, 400.0);
    EXPECT_EQ(a->processCount, 2);
    // Pid 7 now runs another path and pid 8 is new. With no start clock in either reading, their 9
    // s of CPU can't be placed inside the interval and count as 0.
    EXPECT_EQ(snap->app("proc:new")->cpuCores, 0);
    EXPECT_EQ(snap->app("proc:fresh")->cpuCores, 0);
}

// The previous reading was stamped at tick 10,000 of the processes' start
// clock, and listed its processes after that. A process begun after the stamp
// did all its work within the interval and counts from zero; so does one begun
// in the stamp's own tick that the reading did not list, as it would have
// listed it had it begun before the stamp. One begun in an earlier tick may
// have been running then (the reading missed it) and has no base, and a
// process seen before under another program keeps none either.
TEST(SnapshotBuilder, AProcessBegunAfterThePreviousReadingCountsFromZero)
{
    // pid 42 begun at `started`, with its CPU time, bytes written and switches.
    const auto cc = [](std::uint64_t started, std::uint64_t cpuNanos, std::uint64_t written, std::uint64_t switches,
                       std::string path = "/usr/bin/cc") {
        ProcessSample q = process(42, std::move(path), cpuNanos);
        // The start tick decides whether a later reading of pid 42 is the same process, so each
        // case sets it.
        q.started = started;
        q.diskWriteBytes = written;
        q.wakeups = switches;
        return q;
    };
    const std::uint64_t mib16 = 16u << 20;
    const ProcessSample fresh = cc(10'001, 1'000'000'000, mib16, 6);  // 1 s of CPU, 16 MiB, over 2 s
    const ProcessSample inTick = cc(10'000, 1'000'000'000, mib16, 6);
    struct Case {
        const char* what;
        std::vector<ProcessSample> before;  // pid 42 in the previous reading
        ProcessSample now;
        std::optional<std::uint64_t> startClock;
        double cores, bytesPerSecond, wakeupsPerSecond;
    };
    // From zero, 1 s of CPU in 2 s is 0.5 cores and 6 switches are 3 per second. From a base of
    // 0.4 s and 2 switches, they are (1.0 - 0.4) / 2 = 0.3 and (6 - 2) / 2 = 2. In the last case
    // the first of the two old entries equals the new one, so the difference is 0; were the second
    // taken, its other start tick would make the process look new and give 0.5.
    const std::vector<Case> cases = {
        {"new pid, begun after", {}, fresh, 10'000, 0.5, mib16 / 2.0, 3},
        {"new pid, begun in the stamp's own tick", {}, inTick, 10'000, 0.5, mib16 / 2.0, 3},
        {"pid reused in the stamp's own tick", {cc(5'000, 0, 0, 0, "/bin/sh")}, inTick, 10'000, 0.5, mib16 / 2.0, 3},
        {"seen in the stamp's tick", {cc(10'000, 400'000'000, mib16 / 2, 2)}, inTick, 10'000, 0.3, mib16 / 4.0, 2},
        {"new pid, missed by the previous reading", {}, cc(9'000, 1'000'000'000, mib16, 6), 10'000, 0, 0, 0},
        {"no start clock before", {}, fresh, std::nullopt, 0, 0, 0},
        {"pid reused by the same program", {cc(5'000, 3'000'000'000, 0, 9)}, fresh, 10'000, 0.5, mib16 / 2.0, 3},
        {"pid reused by another program", {cc(5'000, 0, 0, 0, "/bin/sh")}, fresh, 10'000, 0.5, mib16 / 2.0, 3},
        {"pid reused before the stamp", {cc(5'000, 0, 0, 0, "/bin/sh")}, cc(9'999, 0, mib16, 0), 10'000, 0, 0, 0},
        {"begun after, seen, then another program", {cc(10'001, 0, 0, 0, "/bin/sh")}, fresh, 10'000, 0, 0, 0},
        {"begun after, seen", {cc(10'001, 400'000'000, mib16 / 2, 2)}, fresh, 10'000, 0.3, mib16 / 4.0, 2},
        {"pid seen twice, this one first", {fresh, cc(5'000, 0, 0, 0)}, fresh, 10'000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SnapshotBuilder b;
        SystemSample p = sampleAt(100);
        // The stamp that counts is the one in the earlier reading. The later reading's clock is
        // the same in all cases, so it can't explain a difference between them.
        p.startClock = c.startClock;
        p.processes = c.before;
        b.ingest(p);
        SystemSample s = sampleAt(102);
        s.startClock = 10'200;
        s.processes = {c.now};
        auto snap = b.ingest(s);
        ASSERT_TRUE(snap) << c.what;
        ASSERT_EQ(snap->apps.size(), 1u) << c.what;
        const AppUsage& a = snap->apps[0];
        EXPECT_DOUBLE_EQ(a.cpuCores, c.cores) << c.what;
        EXPECT_DOUBLE_EQ(a.diskBytesPerSecond, c.bytesPerSecond) << c.what;
        // The switch rate is tested through the score, which is built here from the expected
        // rates.
        EXPECT_DOUBLE_EQ(a.energyImpact, EnergyImpact::score(c.cores, c.wakeupsPerSecond, 0, c.bytesPerSecond))
            << c.what;
    }
}

TEST(SnapshotBuilder, OneBusyCoreScoresOneHundred)
{
    SnapshotBuilder b;
    SystemSample p = sampleAt(0);
    p.processes = {process(1, "/x/p", 0)};
    b.ingest(p);
    SystemSample s = sampleAt(2);
    // 2 s of CPU time within 2 s is one full core, which fixes the scale of the score: 100 for
    // each busy core with no other load.
    s.processes = {process(1, "/x/p", 2'000'000'000)};
    auto snap = b.ingest(s);
    EXPECT_DOUBLE_EQ(snap->apps.at(0).cpuCores, 1.0);
    EXPECT_DOUBLE_EQ(snap->apps.at(0).energyImpact, 100.0);
}

}  // namespace
}  // namespace lumetry
