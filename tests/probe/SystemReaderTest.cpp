/*
 * Checks how SystemReader turns a platform source's answers into one SystemSample, with a fake
 * source in place of the real machine. Most tests set the fake's fields or move the harness's two
 * hand-set clocks, call read() and compare the sample. The count of volume requests shows whether
 * a read asked the source again or reused an earlier value. The last test leaves the clocks alone
 * and checks bundle identifier lookups through a cache passed in.
 */
#include "probe/SystemReader.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

// A platform whose groups succeed or fail as the test says, counting the
// volume requests.
struct FakeSource : SystemSource {
    std::optional<MemoryCounters> memoryValue = MemoryCounters{.physicalMemoryBytes = 1 << 30, .pageSize = 4096};
    std::optional<CpuTicks> ticks = CpuTicks{.busy = 5, .total = 10, .cores = 4};
    std::optional<VolumeSpace> space = VolumeSpace{.free = 10, .total = 100};
    std::optional<DiskTotals> totals = DiskTotals{.read = 1, .write = 2};
    int thermal = 0;
    std::optional<Date> boot = Date{1000};
    // Points at a counter outside the fake, which must outlive it.
    int* spaceRequests;

    explicit FakeSource(int* counter) : spaceRequests(counter) {}
    std::optional<MemoryCounters> memory() override { return memoryValue; }
    std::optional<CpuTicks> cpuTicks() override { return ticks; }
    std::optional<VolumeSpace> volumeSpace() override
    {
        ++*spaceRequests;
        return space;
    }
    std::optional<DiskTotals> diskTotals() override { return totals; }
    int thermalState() override { return thermal; }
    bool lowPowerMode() override { return true; }
    std::optional<Date> bootTime() override { return boot; }
    std::optional<std::uint64_t> startClock() override { return std::nullopt; }
    std::vector<ProcessSample> processes(std::optional<Date>) override { return {ProcessSample{.pid = 7}}; }
    std::optional<BatteryReading> battery() override { return std::nullopt; }
};

// The reader must stay the last member: building it runs make(), which sets `source`, and a later
// `= nullptr` initializer would wipe that out. The clocks and the counter point into this object,
// so it must stay where it was built.
struct Harness {
    int spaceRequests = 0;
    double wall = 2000, mono = 50;
    FakeSource* source = nullptr;
    SystemReader reader;

    Harness() : reader(make()) {}
    SystemReader make()
    {
        auto s = std::make_unique<FakeSource>(&spaceRequests);
        // Taken before the move, since `s` is empty afterwards; the reader owns the fake, so tests
        // can change it through this pointer.
        source = s.get();
        return SystemReader(std::move(s), {.now = [this] { return Date{wall}; }, .monotonic = [this] { return mono; }});
    }
};

TEST(SystemReaderTest, FillsEveryGroup)
{
    Harness h;
    SystemSample s = h.reader.read();
    EXPECT_EQ(s.timestamp, Date{2000});
    EXPECT_EQ(s.physicalMemoryBytes, 1u << 30);
    EXPECT_EQ(s.pageSize, 4096u);
    EXPECT_EQ(s.coreCount, 4);
    EXPECT_EQ(s.diskFreeBytes, 10u);
    EXPECT_EQ(s.diskWriteBytes, 2u);
    EXPECT_TRUE(s.lowPowerMode);
    EXPECT_EQ(s.bootTime, Date{1000});
    ASSERT_EQ(s.processes.size(), 1u);
    EXPECT_TRUE(s.unavailable.empty());
}

TEST(SystemReaderTest, FailedGroupsKeepStartValuesAndNameTheirResource)
{
    Harness h;
    h.source->memoryValue.reset();
    h.source->ticks.reset();
    h.source->totals.reset();
    h.source->space.reset();
    h.source->boot.reset();
    h.source->thermal = 4;
    SystemSample s = h.reader.read();
    EXPECT_EQ(s.unavailable,
              (std::set<Resource>{Resource::memory, Resource::cpu, Resource::diskSpace, Resource::diskActivity}));
    // The fake's own values are 4096 and 4 cores, so 16384 here and 1 core below show that a
    // failed group left the sample untouched.
    EXPECT_EQ(s.pageSize, 16384u);
    EXPECT_EQ(s.physicalMemoryBytes, 0u);
    EXPECT_EQ(s.coreCount, 1);
    EXPECT_EQ(s.thermal, ThermalLevel::nominal);
    // Without a boot time the sample's own timestamp stands in, and no resource is named for it.
    EXPECT_EQ(s.bootTime, s.timestamp);
    EXPECT_EQ(s.processes.size(), 1u);
}

TEST(SystemReaderTest, ThermalStatesMapByRank)
{
    Harness h;
    for (int raw : {0, 1, 2, 3, -1, 7}) {
        h.source->thermal = raw;
        // Raw 0 to 3 match the enumerators by value, so their order matters; -1 and 7 fall back to
        // nominal.
        ThermalLevel expected = raw >= 0 && raw <= 3 ? static_cast<ThermalLevel>(raw) : ThermalLevel::nominal;
        EXPECT_EQ(h.reader.read().thermal, expected) << raw;
    }
}

TEST(SystemReaderTest, VolumeSpaceIsReusedForThirtySecondsOfMonotonicTime)
{
    Harness h;
    h.reader.read();
    h.mono += 29.9;
    h.reader.read();
    EXPECT_EQ(h.spaceRequests, 1);
    // An age of exactly 30 already counts as expired.
    h.mono += 0.1;  // 30.0 since the request
    h.reader.read();
    EXPECT_EQ(h.spaceRequests, 2);
}

TEST(SystemReaderTest, AWallClockSetBackNeverKeepsAStaleVolumeValue)
{
    Harness h;
    h.reader.read();
    // Wall time goes from 2000 to -8800, so an age taken from it would be negative and the old 10
    // would seem fresh.
    h.wall -= 3 * 3600;  // the user sets the clock back three hours
    h.mono += 31;
    h.source->space = VolumeSpace{.free = 5, .total = 100};
    EXPECT_EQ(h.reader.read().diskFreeBytes, 5u);
    EXPECT_EQ(h.spaceRequests, 2);
}

TEST(SystemReaderTest, AFailedVolumeRequestIsRetriedAtOnce)
{
    Harness h;
    h.reader.read();
    h.mono += 31;
    h.source->space.reset();
    EXPECT_TRUE(h.reader.read().unavailable.contains(Resource::diskSpace));
    h.source->space = VolumeSpace{.free = 1, .total = 2};
    // Only one second after the failed request, so the third request shows that a failure doesn't
    // start a new thirty-second wait.
    h.mono += 1;
    SystemSample s = h.reader.read();
    EXPECT_EQ(h.spaceRequests, 3);
    EXPECT_EQ(s.diskTotalBytes, 2u);
}

TEST(SystemReaderTest, BundleIdentifiersGoThroughTheSharedCache)
{
    int lookups = 0;
    auto cache = std::make_shared<BundleIdentifierCache>([&](const std::string& p) -> std::optional<std::string> {
        ++lookups;
        if (p == "/Applications/Foo.app") return "com.example.foo";
        return std::nullopt;
    });
    int spaceRequests = 0;
    SystemReader reader(std::make_unique<FakeSource>(&spaceRequests), SystemReader::systemClocks(), cache);
    EXPECT_EQ(reader.bundleIdentifier("/Applications/Foo.app"), "com.example.foo");
    EXPECT_EQ(reader.bundleIdentifier("/Applications/Foo.app"), "com.example.foo");
    EXPECT_EQ(reader.bundleIdentifier("/nowhere"), std::nullopt);
    EXPECT_EQ(reader.bundleIdentifier("/nowhere"), std::nullopt);
    // Four questions about two paths: the missing identifier is remembered just as the found one
    // is.
    EXPECT_EQ(lookups, 2);
}

}  // namespace
}  // namespace lumetry
