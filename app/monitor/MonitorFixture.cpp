#include "app/monitor/MonitorFixture.h"

#include "app/live/LiveModel.h"
#include "app/live/SampleHistory.h"

namespace lumetry::MonitorFixture {

std::vector<Snapshot> snapshots(Date now)
{
    // Slots 14,850 to 15,060 of the synthetic day: calm, the first memory
    // ramp and the start of its peak, five seconds apart.
    constexpr int first = 14'850, last = 15'060;
    const Date start = now + -1'050.0;
    std::vector<Snapshot> result;
    result.reserve(last - first + 1);
    for (int i = first; i <= last; ++i) {
        const int k = i - first;
        Snapshot s = SampleHistory::snapshot(i, start + 5.0 * k);
        s.battery = BatteryReading{.percent = 64 - k / 30, .onBattery = true, .charging = false, .minutesLeft = 165};
        for (AppUsage& app : s.apps) app.energyImpact = 100 * (app.cpuCores + 4.5e-10 * app.diskBytesPerSecond);
        result.push_back(std::move(s));
    }
    return result;
}

std::unique_ptr<LiveModel> model(Date now) { return std::make_unique<LiveModel>(snapshots(now)); }

}  // namespace lumetry::MonitorFixture
