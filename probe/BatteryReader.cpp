#include "probe/BatteryReader.h"

#include <algorithm>

namespace lumetry::BatteryReader {

namespace {
bool qualifies(const PowerSourceDescription& s)
{
    return s.internalBattery && s.isPresent != false && s.currentCapacity && s.maxCapacity && *s.maxCapacity >= 1;
}
}  // namespace

std::optional<BatteryReading> read(const std::vector<PowerSourceDescription>& sources)
{
    auto chosen = std::find_if(sources.begin(), sources.end(), qualifies);
    if (chosen == sources.end()) return std::nullopt;
    const PowerSourceDescription& s = *chosen;
    BatteryReading r;
    r.onBattery = s.onBattery;
    // current × 100 ÷ max, truncated and clamped to 0...100; the ends are
    // settled first and the product taken wide, so no capacity can overflow it.
    const std::int64_t current = *s.currentCapacity, max = *s.maxCapacity;
    if (current <= 0)
        r.percent = 0;
    else if (current >= max)
        r.percent = 100;
    else
        r.percent = static_cast<int>(static_cast<__int128>(current) * 100 / max);
    r.charging = s.isCharging.value_or(false);
    if (r.onBattery && s.timeToEmpty && *s.timeToEmpty >= 1)
        r.minutesLeft = static_cast<int>(std::min<std::int64_t>(*s.timeToEmpty, INT32_MAX));
    return r;
}

}  // namespace lumetry::BatteryReader
