#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "core/base/Date.h"
#include "core/health/AppUsage.h"
#include "core/health/BatteryReading.h"
#include "core/health/CPUReading.h"
#include "core/health/DiskReading.h"
#include "core/health/MemoryReading.h"
#include "core/health/Resource.h"
#include "core/health/ThermalLevel.h"

namespace lumetry {

// What the machine did over the `interval` seconds before `timestamp`.
struct Snapshot {
    Date timestamp;
    double interval = 0;  // greater than 0 and at most 30
    MemoryReading memory;
    CPUReading cpu;
    DiskReading disk;
    ThermalLevel thermal = ThermalLevel::nominal;
    bool lowPowerMode = false;
    double uptime = 0;
    std::vector<AppUsage> apps;
    std::uint64_t systemRemainderBytes = 0;
    // Resources not measured in this snapshot; shown as healthy, never an error.
    std::set<Resource> unavailable;
    std::optional<BatteryReading> battery;

    // The first app with exactly this id.
    std::optional<AppUsage> app(std::string_view id) const
    {
        for (const AppUsage& a : apps) {
            if (a.id == id) return a;
        }
        return std::nullopt;
    }
};

}  // namespace lumetry
