/*
 * Checks how the machine's battery is picked from a list of power sources and turned into a
 * percentage, a state and the minutes left. The first tests hand BatteryReader descriptions made
 * in code. The later ones write a small sysfs tree into a temporary folder and let
 * PowerSupplies::read make the descriptions, so both steps are tested together.
 */
#include "probe/BatteryReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "probe/linux/PowerSupplies.h"
#include "tests/probe/TempDir.h"

namespace lumetry {
namespace {

// With the default maximum of 100 the current capacity is also the percentage. All other fields
// keep their defaults, and tests change just the one they are about.
PowerSourceDescription internal(std::int64_t current, std::int64_t max = 100)
{
    return {.internalBattery = true, .currentCapacity = current, .maxCapacity = max};
}

TEST(BatteryReaderTest, PercentIsTruncatedAndClamped)
{
    using Row = std::tuple<std::int64_t, std::int64_t, int>;
    // 2 of 3 is 66.67 percent and gives 66, not 67. The last row must stay at 99: as doubles both
    // numbers round to the same value, which would give 100.
    for (auto [current, max, percent] : std::initializer_list<Row>{{57, 100, 57},
                                                                   {101, 100, 100},
                                                                   {-5, 100, 0},
                                                                   {2, 3, 66},
                                                                   // capacities whose product with 100 would not fit
                                                                   {INT64_MAX, 1, 100},
                                                                   {INT64_MIN, 1, 0},
                                                                   {INT64_MAX - 1, INT64_MAX, 99}}) {
        auto r = BatteryReader::read({internal(current, max)});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->percent, percent) << current << "/" << max;
    }
}

TEST(BatteryReaderTest, OnlyAPresentInternalBatteryWithAMaximumQualifies)
{
    PowerSourceDescription absent = internal(50);
    absent.isPresent = false;
    PowerSourceDescription ups = internal(10);
    ups.internalBattery = false;
    EXPECT_FALSE(BatteryReader::read({}));
    // Each source fails one condition: not internal, not present, no maximum. A maximum of 0 would
    // also mean dividing by zero.
    EXPECT_FALSE(BatteryReader::read({ups, absent, internal(50, 0)}));
    PowerSourceDescription presenceUnknown = internal(30);
    // An unusable battery doesn't end the search: the next one that qualifies is taken. Presence
    // that was never set counts as present.
    EXPECT_EQ(BatteryReader::read({internal(50, 0), presenceUnknown})->percent, 30);
}

TEST(BatteryReaderTest, MinutesLeftOnlyOnBatteryAndOnceEstimated)
{
    struct Case {
        bool onBattery;
        std::int64_t timeToEmpty;
        std::optional<int> minutes;
    };
    // On mains an estimate of 120 is not shown. On battery, -1 and 0 are no estimates, and only a
    // positive number of minutes gets through.
    for (Case c : {Case{false, 120, std::nullopt}, Case{true, -1, std::nullopt}, Case{true, 0, std::nullopt},
                   Case{true, 95, 95}}) {
        PowerSourceDescription d = internal(80);
        d.onBattery = c.onBattery;
        d.timeToEmpty = c.timeToEmpty;
        d.isCharging = false;
        auto r = BatteryReader::read({d});
        EXPECT_EQ(r->minutesLeft, c.minutes) << c.onBattery << c.timeToEmpty;
        EXPECT_EQ(r->onBattery, c.onBattery);
    }
}

TEST(BatteryReaderTest, LinuxSuppliesDescribeTheMachinesBattery)
{
    test::TempDir d;
    auto put = [&](const std::string& rel, const std::string& v) {
        // The line break is added because sysfs ends its values with one, so reading has to strip
        // it.
        d.write("sys/class/power_supply/" + rel, v + "\n");
    };
    put("AC/type", "Mains");
    put("AC/online", "0");
    put("hidpp_battery_0/type", "Battery");  // a mouse
    put("hidpp_battery_0/scope", "Device");
    put("hidpp_battery_0/capacity", "90");
    put("BAT1/type", "Battery");
    put("BAT1/status", "Discharging");
    // There is no capacity file here, so the percentage comes from the energy: 30 of 40 million is
    // 75. At a power of 10 million the charge lasts 3 hours, which is 180 minutes.
    put("BAT1/energy_now", "30000000");
    put("BAT1/energy_full", "40000000");
    put("BAT1/power_now", "10000000");
    // Written last but first by name, so it would win over BAT1 if its "present" of 0 were
    // ignored.
    put("BAT0/type", "Battery");
    put("BAT0/present", "0");
    SystemRoots roots{.sys = d / "sys"};
    FileSource files;
    auto r = BatteryReader::read(PowerSupplies::read(files, roots));
    ASSERT_TRUE(r);  // BAT0 is not present, the mouse is not the machine's, so BAT1
    EXPECT_EQ(*r, (BatteryReading{.percent = 75, .onBattery = true, .charging = false, .minutesLeft = 180}));

    // Odd values whose product with 60 would not fit: the longest estimate, no wrap.
    put("BAT1/energy_now", "9223372036854775807");
    put("BAT1/energy_full", "9223372036854775807");
    // The sign of the power doesn't count: a negative value still gives an estimate.
    put("BAT1/power_now", "-1");
    r = BatteryReader::read(PowerSupplies::read(files, roots));
    EXPECT_EQ(r->minutesLeft, INT32_MAX);
    EXPECT_EQ(r->percent, 100);
    // Back to 75 percent, so that the next reading differs only in what the mains change.
    put("BAT1/energy_now", "30000000");
    put("BAT1/energy_full", "40000000");

    // The battery's status still says "Discharging", but the mains being online decides. The 600
    // seconds to empty are then not reported, so minutesLeft stays unset.
    put("AC/online", "1");
    put("BAT1/time_to_empty_now", "600");
    r = BatteryReader::read(PowerSupplies::read(files, roots));
    EXPECT_EQ(*r, (BatteryReading{.percent = 75, .onBattery = false, .charging = false}));
}

// A peripheral's battery (scope "Device") is never the computer's, where it
// sorts in name order included: a mouse's hidpp_battery_0 comes before a
// computer battery named by its gauge chip.
TEST(BatteryReaderTest, APeripheralsBatteryIsNeverTheComputers)
{
    using Supplies = std::vector<std::pair<std::string, std::string>>;
    // Written for each machine below, in addition to its own supplies.
    const Supplies mouse = {
        {"hidpp_battery_0/type", "Battery"}, {"hidpp_battery_0/scope", "Device"}, {"hidpp_battery_0/capacity", "90"}};
    struct Machine {
        const char* what;
        Supplies supplies;
        std::optional<int> percent;
    };
    // The computer's battery has no scope file, so a missing scope counts as the machine's own. By
    // name it sorts after the mouse.
    const std::vector<Machine> machines = {
        {"a mouse first, then the computer's",
         {{"max170xx_battery/type", "Battery"}, {"max170xx_battery/capacity", "40"}},
         40},
        {"a mouse and the mains only", {{"AC/type", "Mains"}, {"AC/online", "1"}}, std::nullopt},
        {"a mouse only", {}, std::nullopt},
    };
    for (const Machine& m : machines) {
        // A new folder for each machine, or the files of the one before would still be found.
        test::TempDir d;
        for (const auto& [rel, value] : mouse) d.write("sys/class/power_supply/" + rel, value + "\n");
        for (const auto& [rel, value] : m.supplies) d.write("sys/class/power_supply/" + rel, value + "\n");
        const auto r = BatteryReader::read(PowerSupplies::read(FileSource(), {.sys = d / "sys"}));
        // No battery becomes nullopt, so both outcomes fit one comparison and a missing reading is
        // never dereferenced.
        EXPECT_EQ(r ? std::optional(r->percent) : std::nullopt, m.percent) << m.what;
    }
}

TEST(BatteryReaderTest, NoSuppliesNoBattery)
{
    test::TempDir d;
    FileSource files;
    // The power_supply folder was never made; that has to read as an empty list, not as an error.
    EXPECT_FALSE(BatteryReader::read(PowerSupplies::read(files, {.sys = d / "sys"})));
}

}  // namespace
}  // namespace lumetry
