#include "app/entry/LiveCheck.h"

#include <gtest/gtest.h>
#include <sstream>

#include "core/base/Utf8.h"
#include "core/health/AppGrouper.h"
#include "probe/SystemReader.h"

namespace lumetry {
namespace {

AppUsage app(std::string name, std::string detail, int processes, std::uint64_t footprint, double cores)
{
    return AppUsage{.id = "proc:" + name,
                    .name = name,
                    .detail = std::move(detail),
                    .processCount = processes,
                    .footprintBytes = footprint,
                    .cpuCores = cores};
}

Snapshot snapshot()
{
    Snapshot s;
    s.timestamp = Date{1'700'000'000};
    s.interval = 2;
    s.memory = {.totalBytes = 16ull << 30,
                .usedBytes = 6ull << 30,
                .compressedBytes = 512ull << 20,
                .swapOutBytesPerSecond = 3000,
                .pressureLevel = 1};
    s.cpu = {.busyFraction = 0.25, .coreCount = 8};
    s.disk = {.freeBytes = 120'000'000'000, .totalBytes = 500'000'000'000, .readBytesPerSecond = 2e6};
    s.thermal = ThermalLevel::fair;
    s.uptime = 3 * 86400 + 5;
    s.systemRemainderBytes = 1ull << 30;
    s.apps = {app("Firefox", "firefox-esr", 3, 3ull << 29, 2.0), app("bash", "/usr/bin/bash", 2, 4ull << 20, 0)};
    return s;
}

const HealthMap allHealthy = {{Resource::memory, Health::ok},
                              {Resource::cpu, Health::ok},
                              {Resource::diskSpace, Health::ok},
                              {Resource::diskActivity, Health::ok},
                              {Resource::heat, Health::ok}};

TEST(LiveCheckTest, LinesInOrder)
{
    EXPECT_EQ(
        LiveCheck::lines(snapshot(), allHealthy),
        (std::vector<std::string>{
            "memory  used 6.0 GB of 16 GB \u00B7 compressed 512 MB \u00B7 spilled to disk 0 MB \u00B7 moving in 0 "
            "KB/s out 3 KB/s \u00B7 pressure 1",
            "cpu     25% busy \u00B7 8 cores",
            "disk    120 GB free of 500 GB \u00B7 read 2 MB/s \u00B7 write 0 KB/s",
            "heat    Warm \u00B7 power saver off \u00B7 up 3 days",
            "apps    2 apps from 5 readable processes \u00B7 system remainder 1.0 GB",
            "  1.5 GB    25%   3    Firefox \u00B7 firefox-esr",
            "  4 MB      0%    2    bash \u00B7 /usr/bin/bash",
            "health  Memory Healthy \u00B7 CPU Healthy \u00B7 Disk space Healthy \u00B7 Disk activity Healthy \u00B7 "
            "Heat Healthy",
        }));
}

TEST(LiveCheckTest, UnavailableLineAndMissingHealth)
{
    Snapshot s = snapshot();
    s.unavailable = {Resource::diskSpace, Resource::diskActivity};
    s.lowPowerMode = true;
    HealthMap health = {{Resource::memory, Health::ok},
                        {Resource::cpu, Health::strain},
                        {Resource::diskSpace, Health::problem},
                        {Resource::diskActivity, Health::ok}};
    auto out = LiveCheck::lines(s, health);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[3], "heat    Warm \u00B7 power saver on \u00B7 up 3 days");
    EXPECT_EQ(out[4], "unavailable: diskActivity, diskSpace");
    EXPECT_TRUE(out[5].starts_with("apps    "));
    EXPECT_EQ(out[8], "health  Memory Healthy \u00B7 CPU Getting busy \u00B7 Disk space Slowing your computer \u00B7 "
                      "Disk activity Healthy \u00B7 Heat ?");
}

TEST(LiveCheckTest, AppRowsAreFittedAndLimitedToTen)
{
    Snapshot s = snapshot();
    s.cpu.coreCount = 0;  // counts as one core
    s.apps.clear();
    for (int i = 0; i < 25; ++i) s.apps.push_back(app("a" + std::to_string(i), "d", 2, 1ull << 20, 0));
    s.apps[0] = app("huge", "d", 12345, 12345ull << 30, 0.5);
    auto out = LiveCheck::lines(s, allHealthy);
    ASSERT_EQ(out.size(), 4u + 1 + 10 + 1);
    EXPECT_EQ(out[4], "apps    25 apps from 12393 readable processes \u00B7 system remainder 1.0 GB");
    EXPECT_EQ(out[5], "  12345.0 G 50%   1234 huge \u00B7 d");
    EXPECT_EQ(out[14], "  1 MB      0%    2    a9 \u00B7 d");
    EXPECT_TRUE(out[15].starts_with("health  "));
}

// Every name prints as UTF-8 on its one row: controls, line and paragraph
// separators and bidirectional controls as "?", bytes that aren't UTF-8 as
// U+FFFD. The rows are those the grouping makes of a process of that name
// whose program lies at the detail.
TEST(LiveCheckTest, NamesStayOnTheirRowAsUtf8)
{
    struct Case {
        std::string name, detail, shown;
    } cases[] = {
        {"evil\n\x1b[2Jname\u202Efdp.exe",
         "cmd\targ\x7f \xC2\x9B"
         "31m \x9B"
         "0m caf\xC3\xA9 \u2067",
         "evil??[2Jname?fdp.exe \u00B7 cmd?arg? ?31m \uFFFD0m caf\xC3\xA9 ?"},
        {"line\u2028sep", "para\u2029graph", "line?sep \u00B7 para?graph"},
        {"bad\xFF\xFE", "lat\xE9n1", "bad\uFFFD\uFFFD \u00B7 lat\uFFFDn1"},
    };
    for (const Case& c : cases) {
        Snapshot s = snapshot();
        const ProcessSample q{.pid = 7, .name = c.name, .path = c.detail, .footprintBytes = 1ull << 20};
        s.apps = AppGrouper::group({ProcessUsage{.sample = q}}, {});
        ASSERT_EQ(s.apps.size(), 1u);
        auto out = LiveCheck::lines(s, allHealthy);
        ASSERT_EQ(out.size(), 7u);
        EXPECT_EQ(out[5], "  1 MB      0%    1    " + c.shown);
        EXPECT_TRUE(Utf8::isValid(out[5])) << out[5];
    }
}

// A machine whose clock stands still: the second reading makes no snapshot.
struct FrozenSource : SystemSource {
    std::optional<MemoryCounters> memory() override { return std::nullopt; }
    std::optional<CpuTicks> cpuTicks() override { return std::nullopt; }
    std::optional<VolumeSpace> volumeSpace() override { return std::nullopt; }
    std::optional<DiskTotals> diskTotals() override { return std::nullopt; }
    int thermalState() override { return 0; }
    bool lowPowerMode() override { return false; }
    std::optional<Date> bootTime() override { return std::nullopt; }
    std::optional<std::uint64_t> startClock() override { return std::nullopt; }
    std::vector<ProcessSample> processes(std::optional<Date>) override { return {}; }
    std::optional<BatteryReading> battery() override { return std::nullopt; }
};

TEST(LiveCheckTest, RunPrintsADiagnosisOrSaysTheSecondReadingFailed)
{
    double wall = 1000;
    SystemReader reader(std::make_unique<FrozenSource>(),
                        {.now = [&] { return Date{wall}; }, .monotonic = [] { return 0.0; }});
    std::ostringstream frozen;
    LiveCheck::run(
        reader, [] {}, frozen);
    EXPECT_EQ(frozen.str(), "No snapshot: the second reading failed.\n");

    std::ostringstream moved;
    LiveCheck::run(
        reader, [&] { wall += 2; }, moved);
    std::string text = moved.str();
    EXPECT_TRUE(text.starts_with("memory  used 0 MB of 0 GB")) << text;
    EXPECT_NE(text.find("\nunavailable: cpu, diskActivity, diskSpace, memory\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\napps    0 apps from 0 readable processes"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("Heat Healthy\n")) << text;
}

}  // namespace
}  // namespace lumetry
