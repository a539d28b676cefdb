/*
 * Checks the small value types that the health code passes around: defaults of a new reading,
 * fractions, conversion of enums to and from raw values, display texts, lookup by id, dates and
 * saturating arithmetic. Most of the cases sit at the edges, such as a zero total, an unknown raw
 * value or a number too large for its type, where a plain division or cast would go wrong.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/base/Date.h"
#include "core/base/Saturating.h"
#include "core/health/AppCategory.h"
#include "core/health/DiskReading.h"
#include "core/health/Health.h"
#include "core/health/MemoryReading.h"
#include "core/health/Resource.h"
#include "core/health/Snapshot.h"
#include "core/health/SystemSample.h"
#include "core/health/ThermalLevel.h"

namespace lumetry {
namespace {

TEST(ValueTypes, FreshSystemSampleHasNonZeroDefaults)
{
    SystemSample s(Date{1000});
    EXPECT_EQ(s.pageSize, 16384u);
    EXPECT_EQ(s.pressureLevel, 1);
    EXPECT_EQ(s.coreCount, 1);
    EXPECT_EQ(s.internalPages + s.wiredPages + s.compressorPages + s.cpuTotalTicks, 0u);
    EXPECT_EQ(s.thermal, ThermalLevel::nominal);
    EXPECT_FALSE(s.lowPowerMode);
    EXPECT_TRUE(s.processes.empty());
    EXPECT_FALSE(s.battery.has_value());
    EXPECT_TRUE(s.unavailable.empty());
    // With the boot time equal to the reading's own time, a reading that never sets it gives an
    // uptime of 0.
    EXPECT_EQ(s.bootTime, s.timestamp);
}

TEST(ValueTypes, FractionsGuardZeroTotals)
{
    // A missing total counts as nothing used here, and as wholly free for the disk below, so an
    // empty reading looks healthy and nothing divides by 0. Use above the total, 15 of 10, is held
    // to 1.
    EXPECT_EQ((MemoryReading{.totalBytes = 0, .usedBytes = 5}.usedFraction()), 0.0);
    EXPECT_EQ((MemoryReading{.totalBytes = 10, .usedBytes = 15}.usedFraction()), 1.0);
    EXPECT_EQ((DiskReading{.freeBytes = 0, .totalBytes = 0}.freeFraction()), 1.0);
    EXPECT_EQ((DiskReading{.freeBytes = 3, .totalBytes = 4}.freeFraction()), 0.75);
    EXPECT_EQ((MemoryReading{.swapInBytesPerSecond = 1, .swapOutBytesPerSecond = 2}.swapTrafficBytesPerSecond()), 3.0);
}

TEST(ValueTypes, RawValuesRoundTripAndRejectStrangers)
{
    // Going through all cases means a newly listed value is covered without a change here.
    for (Resource r : allCases<Resource>) EXPECT_EQ(fromRaw<Resource>(rawValue(r)), r);
    for (Health h : allCases<Health>) EXPECT_EQ(fromRaw<Health>(rawValue(h)), h);
    for (ThermalLevel t : allCases<ThermalLevel>) EXPECT_EQ(fromRaw<ThermalLevel>(rawValue(t)), t);
    for (AppCategory c : allCases<AppCategory>) EXPECT_EQ(fromRaw<AppCategory>(rawValue(c)), c);

    EXPECT_FALSE(fromRaw<Health>(3));
    EXPECT_FALSE(fromRaw<Health>(-1));
    EXPECT_FALSE(fromRaw<ThermalLevel>(4));
    // Raw strings match exactly, capitals included. For a category the raw value is the long text,
    // not the enumerator's name, as the next two checks show.
    EXPECT_FALSE(fromRaw<Resource>("Memory"));
    EXPECT_FALSE(fromRaw<AppCategory>("developer"));
    EXPECT_EQ(fromRaw<AppCategory>("Developer tools"), AppCategory::developer);
}

TEST(ValueTypes, TextsAndOrder)
{
    EXPECT_EQ(noun(Resource::heat), "CPU");
    EXPECT_EQ(noun(Resource::diskActivity), "disk");
    EXPECT_EQ(title(Resource::diskSpace), "Disk space");
    EXPECT_EQ(label(Health::problem), "Slowing your computer");
    EXPECT_EQ(label(ThermalLevel::critical), "Very hot");
    // The raw value and the title differ for this category, so one can't stand in for the other:
    // fromRaw takes the raw text only.
    EXPECT_EQ(rawValue(AppCategory::system), "System and macOS");
    EXPECT_EQ(title(AppCategory::system), "System");
    EXPECT_EQ(title(AppCategory::developer), "Developer tools");
    // The enumerators must stay in order of severity, as comparisons and worst() depend on it.
    EXPECT_LT(Health::ok, Health::strain);
    EXPECT_LT(ThermalLevel::serious, ThermalLevel::critical);
    EXPECT_EQ(worst(Health::strain, Health::problem), Health::problem);
    EXPECT_EQ(allCases<Resource>.back(), Resource::heat);
}

TEST(ValueTypes, SnapshotAppLookupIsExact)
{
    Snapshot s;
    EXPECT_FALSE(s.app("proc:a"));
    s.apps = {AppUsage{.id = "proc:a", .name = "first"}, AppUsage{.id = "proc:a", .name = "second"}};
    // Two rows share the id, and the first one wins. Ids also differ by case, so "proc:A" finds
    // nothing.
    EXPECT_EQ(s.app("proc:a")->name, "first");
    EXPECT_FALSE(s.app("proc:A"));
}

TEST(ValueTypes, DateArithmetic)
{
    Date a{100.5}, b{98};
    EXPECT_DOUBLE_EQ(a - b, 2.5);
    EXPECT_DOUBLE_EQ(b - a, -2.5);
    // 98, 2.5 and 100.5 are all exact in binary, so a plain equality check is enough.
    EXPECT_EQ(b + 2.5, a);
    EXPECT_LT(b, a);
    // The reference date of Apple's platforms lies this many seconds after the Unix epoch.
    EXPECT_DOUBLE_EQ(Date::fromSecondsSinceReferenceDate(0).secondsSince1970, 978307200.0);
}

TEST(Saturating, ClampsEveryOddValue)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so these values
    // have to be caught before the cast.
    EXPECT_EQ(saturatingCast<std::uint64_t>(nan), 0u);
    EXPECT_EQ(saturatingCast<std::uint64_t>(-5.0), 0u);
    EXPECT_EQ(saturatingCast<std::uint64_t>(-inf), 0u);
    EXPECT_EQ(saturatingCast<std::uint64_t>(inf), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturatingCast<std::uint64_t>(1.9e19), std::numeric_limits<std::uint64_t>::max());
    // This is 2^64 - 2048, the largest double that still fits, and it must come through unchanged.
    // The limit itself rounds up to 2^64 as a double, so a check that lets that value pass would
    // be one step too wide.
    EXPECT_EQ(saturatingCast<std::uint64_t>(18446744073709549568.0), 18446744073709549568u);
    EXPECT_EQ(saturatingCast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingCast<int>(3e9), std::numeric_limits<int>::max());
    EXPECT_EQ(saturatingCast<int>(2.9), 2);
    // Halves go up, not to the nearest even number, which would give 2. The cast above just drops
    // the fraction.
    EXPECT_EQ(saturatingRound<int>(2.5), 3);
    EXPECT_EQ(saturatingRound<std::int32_t>(nan), 0);

    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    // Plain unsigned addition would wrap round to 3.
    EXPECT_EQ(saturatingAdd(max - 1, 5), max);
    EXPECT_EQ(saturatingAdd(2, 3), 5u);
    // The product is 2^70, which would wrap to 0.
    EXPECT_EQ(saturatingMultiply(1ull << 40, 1ull << 30), max);
    EXPECT_EQ(saturatingMultiply(4096, 3), 12288u);
}

}  // namespace
}  // namespace lumetry
