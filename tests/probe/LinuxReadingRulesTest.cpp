/*
 * Checks the rules that turn raw Linux readings into levels: memory pressure from the kernel's
 * pressure text and the share of memory available, thermal state from temperatures and their
 * limits, and low power mode from CPU and platform settings. The level functions are fed tables of
 * values, many of them at or just beside a boundary. The other tests write a few files under a
 * temporary sys folder and read them back through SystemRoots, where a file not written counts as
 * absent.
 */
#include <gtest/gtest.h>

#include "probe/linux/LowPowerMode.h"
#include "probe/linux/MemoryReader.h"
#include "probe/linux/ThermalReader.h"
#include "tests/probe/TempDir.h"

namespace lumetry {
namespace {

// Only the ten-second averages vary; the longer windows stay at zero, so they can't be what raises
// a level.
std::string psi(double some, double full)
{
    return "some avg10=" + std::to_string(some) +
           " avg60=0.00 avg300=0.00 total=0\nfull avg10=" + std::to_string(full) + " avg60=0.00 avg300=0.00 total=0\n";
}

TEST(LinuxReadingRulesTest, PressureLevel)
{
    using MemoryReader::pressureLevel;
    struct Case {
        std::string text;
        std::optional<double> share;
        int level;
    };
    // Either input can raise the level alone. A "some" of 10 or a "full" of 1 gives 2 and a "full"
    // of 10 gives 4, while 9.99 and 0.99 stay at 1. Without usable text the share decides, and
    // with neither the level is 1.
    const std::vector<Case> cases = {
        {psi(0, 0), 0.5, 1},
        {psi(9.99, 0.99), 0.5, 1},
        {psi(10, 0), 0.5, 2},
        {psi(0, 1), 0.5, 2},
        {psi(0, 10), 0.5, 4},
        {psi(0, 0), 0.099, 2},
        {psi(0, 0), 0.029, 4},
        {"", 0.5, 1},
        {"", 0.05, 2},
        {"", 0.01, 4},
        {"", std::nullopt, 1},
        {"garbage", std::nullopt, 1},
        // The edges of the available share: below 3% is 4, below 10% is 2.
        {psi(0, 0), 0.03, 2},
        {"", 0.0299, 4},
        {"", 0.04, 2},
        {"", 0.049, 2},
        {"", 0.10, 1},
        {psi(9.99, 0.99), 0.0999, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pressureLevel(c.text, c.share), c.level) << c.text << " share " << c.share.value_or(-1);
}

TEST(LinuxReadingRulesTest, ThermalLevelOfOneSensor)
{
    using ThermalReader::level;
    const std::optional<std::int64_t> none;
    struct Case {
        std::int64_t t;
        std::optional<std::int64_t> passive, hot, critical;
        int expected;
    };
    // Temperatures are in thousandths of a degree. With passive at 85000 and critical at 105000,
    // 75000 already gives 1, 85000 gives 2 and 100000 gives 3, though still 5000 short of
    // critical. Reaching hot gives 3, and with no limits even 99000 is 0.
    for (Case c :
         {Case{40000, 85000, none, 105000, 0}, Case{75000, 85000, none, 105000, 1}, Case{85000, 85000, none, 105000, 2},
          Case{100000, 85000, none, 105000, 3}, Case{90000, none, 90000, none, 3}, Case{80000, 95000, 90000, none, 1},
          Case{99000, none, none, none, 0}}) {
        EXPECT_EQ(level(c.t, c.passive, c.hot, c.critical), c.expected) << c.t;
    }
}

TEST(LinuxReadingRulesTest, HottestSensorWinsAndNoSensorIsNominal)
{
    test::TempDir d;
    FileSource files;
    SystemRoots roots{.sys = d / "sys"};
    EXPECT_EQ(ThermalReader::state(files, roots), 0);
    d.write("sys/class/hwmon/hwmon0/temp1_input", "50000\n");
    d.write("sys/class/hwmon/hwmon0/temp1_max", "80000\n");
    // This sensor sets the result, being 3000 short of its critical limit. The first is 30000
    // below its maximum, and the zone has no limit to approach.
    d.write("sys/class/hwmon/hwmon0/temp2_input", "97000\n");
    d.write("sys/class/hwmon/hwmon0/temp2_crit", "100000\n");
    d.write("sys/class/thermal/thermal_zone0/temp", "30000\n");
    EXPECT_EQ(ThermalReader::state(files, roots), 3);
}

TEST(LinuxReadingRulesTest, ReadingsOutsideWhatASensorCanMeasureAreIgnored)
{
    // One sensor of each kind with limits it would break at once, reading
    // `temperature`; the state shows whether the reading counted.
    struct Case {
        std::string temperature;
        int state;
    };
    // The upper edge is inclusive: 125000 counts and, being over the critical 105000, gives 3,
    // while 125001 is dropped and leaves 0.
    const Case cases[] = {
        {"127000", 0}, {"-128000", 0}, {"125001", 0}, {"-40001", 0},
        {"125000", 3}, {"110000", 3},  {"-40000", 0}, {"-5000", 0},
    };
    for (const char* kind : {"zone", "hwmon"}) {
        for (const Case& c : cases) {
            // A fresh folder for each case keeps the zone's files from standing beside the hwmon
            // ones.
            test::TempDir d;
            FileSource files;
            SystemRoots roots{.sys = d / "sys"};
            if (std::string(kind) == "zone") {
                d.write("sys/class/thermal/thermal_zone0/temp", c.temperature + "\n");
                d.write("sys/class/thermal/thermal_zone0/trip_point_0_type", "critical\n");
                d.write("sys/class/thermal/thermal_zone0/trip_point_0_temp", "105000\n");
            } else {
                d.write("sys/class/hwmon/hwmon0/temp1_input", c.temperature + "\n");
                d.write("sys/class/hwmon/hwmon0/temp1_crit", "105000\n");
            }
            // A calm sensor beside it.
            d.write("sys/class/thermal/thermal_zone1/temp", "45000\n");
            EXPECT_EQ(ThermalReader::state(files, roots), c.state) << kind << " " << c.temperature;
        }
    }
}

TEST(LinuxReadingRulesTest, LowPowerMode)
{
    test::TempDir d;
    FileSource files;
    SystemRoots roots{.sys = d / "sys"};
    EXPECT_FALSE(LowPowerMode::read(files, roots));
    d.write("sys/devices/system/cpu/cpufreq/policy0/energy_performance_preference", "power\n");
    d.write("sys/devices/system/cpu/cpufreq/policy1/energy_performance_preference", "balance_power\n");
    // One policy at balance_power is enough to say no: each CPU policy has to ask for power.
    EXPECT_FALSE(LowPowerMode::read(files, roots));
    d.write("sys/devices/system/cpu/cpufreq/policy1/energy_performance_preference", "power\n");
    EXPECT_TRUE(LowPowerMode::read(files, roots));
    // With the CPU policies gone, the platform profile alone has to give the answer.
    d.remove("sys/devices");
    d.write("sys/firmware/acpi/platform_profile", "low-power\n");
    EXPECT_TRUE(LowPowerMode::read(files, roots));
}

}  // namespace
}  // namespace lumetry
