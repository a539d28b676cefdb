#include "probe/BatteryReader.h"

#include <algorithm>

namespace lumetry::BatteryReader {

namespace {
bool qualifies(const PowerSourceDescription& s)
{
    return s.type == "InternalBattery" && s.isPresent != false && s.currentCapacity && s.maxCapacity &&
           *s.maxCapacity >= 1;
}
}  // namespace

std::optional<BatteryReading> read(const std::vector<PowerSourceDescription>& sources)
{
    auto chosen = std::find_if(sources.begin(), sources.end(), qualifies);
    if (chosen == sources.end()) return std::nullopt;
    const PowerSourceDescription& s = *chosen;
    BatteryReading r;
    r.onBattery = s.powerSourceState == "Battery Power";
    // Divide first when the product could overflow; real capacities never get there.
    std::int64_t current = *s.currentCapacity, max = *s.maxCapacity;
    std::int64_t percent = (current > INT64_MAX / 100 || current < INT64_MIN / 100) ? current / max * 100
                                                                                   : current * 100 / max;
    r.percent = static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
    r.charging = s.isCharging.value_or(false);
    if (r.onBattery && s.timeToEmpty && *s.timeToEmpty >= 1)
        r.minutesLeft = static_cast<int>(std::min<std::int64_t>(*s.timeToEmpty, INT32_MAX));
    return r;
}

}  // namespace lumetry::BatteryReader
