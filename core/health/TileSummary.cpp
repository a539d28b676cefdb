/*
 * Turns a snapshot into what a resource's tile shows: the texts come from tile() and the fill from
 * gauge(). Both look in `unavailable` before they switch on the resource, so a reading that was
 * not taken is neither formatted nor drawn. The CPU caption gets its app from busiestApp().
 * Nothing is kept between calls.
 */
#include "core/health/TileSummary.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/health/ThermalLevel.h"

namespace lumetry {

std::optional<AppUsage> busiestApp(const Snapshot& snapshot)
{
    const AppUsage* best = nullptr;
    for (const AppUsage& a : snapshot.apps) {
        // The strict comparison keeps the earlier of equals: with 0.5, 2 and 2 cores the second
        // app stays. A pointer is enough while scanning, and only the winner is copied on return.
        if (!best || a.cpuCores > best->cpuCores) best = &a;
    }
    if (!best) return std::nullopt;
    return *best;
}

TileSummary tile(const Snapshot& snapshot, Resource resource)
{
    if (snapshot.unavailable.contains(resource)) {
        return {.label = std::string(title(resource)), .value = "\u2014", .caption = "Unavailable"};
    }
    switch (resource) {
        case Resource::memory: {
            const MemoryReading& m = snapshot.memory;
            return {.label = "Memory \u00B7 " + Format::ram(m.totalBytes),
                    .value = Format::percent(m.usedFraction()),
                    .caption = Format::memory(m.swapUsedBytes) + " on disk"};
        }
        case Resource::cpu: {
            const auto busiest = busiestApp(snapshot);
            // The caption says "idle" only when the snapshot lists no apps; an app at 0 cores is
            // still named.
            return {.label = "CPU \u00B7 " + std::to_string(snapshot.cpu.coreCount) + " cores",
                    .value = Format::percent(snapshot.cpu.busyFraction),
                    .caption = busiest ? "busiest: " + busiest->name : "idle"};
        }
        case Resource::diskSpace: {
            const DiskReading& d = snapshot.disk;
            return {.label = "Disk free",
                    .value = Format::disk(d.freeBytes),
                    .caption = Format::percent(d.freeFraction()) + " of " + Format::disk(d.totalBytes)};
        }
        case Resource::diskActivity:
            return {.label = "Disk activity",
                    .value = Format::rate(snapshot.disk.trafficBytesPerSecond()),
                    .caption = "reading and writing"};
        case Resource::heat:
            return {.label = "Heat",
                    .value = std::string(label(snapshot.thermal)),
                    .caption = snapshot.lowPowerMode ? "power saver on" : "no slowdown"};
    }
    return {};
}

std::optional<double> gauge(const Snapshot& snapshot, Resource resource)
{
    if (snapshot.unavailable.contains(resource)) return std::nullopt;
    switch (resource) {
        case Resource::memory: return snapshot.memory.usedFraction();
        case Resource::cpu: return snapshot.cpu.busyFraction;
        // The gauge fills with used space although the tile's value states free space: a free
        // fraction of 0.3 fills 0.7.
        case Resource::diskSpace: return 1 - snapshot.disk.freeFraction();
        // A rate of 50'000'000 bytes per second fills 0.25; from 200'000'000 up the gauge stays
        // full.
        case Resource::diskActivity: return std::min(snapshot.disk.trafficBytesPerSecond() / 200'000'000, 1.0);
        // Each level adds a quarter, so raw value 0 already shows 0.25 and 3 fills the gauge.
        case Resource::heat: return (rawValue(snapshot.thermal) + 1) * 0.25;
    }
    return std::nullopt;
}

}  // namespace lumetry
