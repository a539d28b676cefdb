#pragma once

#include <optional>

namespace lumetry {

// The internal battery.
struct BatteryReading {
    int percent = 0;
    bool onBattery = false;
    bool charging = false;
    std::optional<int> minutesLeft;  // only on battery and when at least 1

    bool operator==(const BatteryReading&) const = default;
};

}  // namespace lumetry
