#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumetry {

// What the platform says about one power source; a missing or unreadable
// value is absent.
struct PowerSourceDescription {
    std::optional<std::string> type;  // "InternalBattery" for the machine's own battery
    std::optional<bool> isPresent;
    std::optional<std::int64_t> currentCapacity;
    std::optional<std::int64_t> maxCapacity;
    std::optional<std::string> powerSourceState;  // "Battery Power" while running on it
    std::optional<std::int64_t> timeToEmpty;      // minutes; below 1 while still estimating
    std::optional<bool> isCharging;

    bool operator==(const PowerSourceDescription&) const = default;
};

}  // namespace lumetry
