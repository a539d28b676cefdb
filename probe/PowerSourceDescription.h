#pragma once

#include <cstdint>
#include <optional>

namespace lumetry {

// What /sys/class/power_supply says about one power source; a missing or
// unreadable value is absent.
struct PowerSourceDescription {
    bool internalBattery = false;  // the machine's own battery, not a device's, a UPS or the mains
    std::optional<bool> isPresent;
    std::optional<std::int64_t> currentCapacity;
    std::optional<std::int64_t> maxCapacity;
    bool onBattery = false;                   // the machine runs on battery power
    std::optional<std::int64_t> timeToEmpty;  // minutes; below 1 while still estimating
    std::optional<bool> isCharging;

    bool operator==(const PowerSourceDescription&) const = default;
};

}  // namespace lumetry
