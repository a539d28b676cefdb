#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/base/Date.h"
#include "core/health/BatteryReading.h"
#include "core/health/ProcessSample.h"
#include "core/health/Resource.h"
#include "core/health/ThermalLevel.h"

namespace lumetry {

// One raw reading of the whole machine. Counters run from boot; only their
// differences between two readings mean anything.
struct SystemSample {
    // Boot time starts as the reading's own moment, so an unfilled one gives uptime 0.
    explicit SystemSample(Date at) : timestamp(at), bootTime(at) {}

    Date timestamp;
    std::uint64_t physicalMemoryBytes = 0;
    std::uint64_t pageSize = 16384;
    std::uint64_t freePages = 0;
    std::uint64_t internalPages = 0;
    std::uint64_t purgeablePages = 0;
    std::uint64_t wiredPages = 0;
    std::uint64_t compressorPages = 0;
    std::uint64_t swapIns = 0;
    std::uint64_t swapOuts = 0;
    std::uint64_t swapUsedBytes = 0;
    int pressureLevel = 1;
    std::uint64_t cpuBusyTicks = 0;
    std::uint64_t cpuTotalTicks = 0;
    int coreCount = 1;
    std::uint64_t diskFreeBytes = 0;
    std::uint64_t diskTotalBytes = 0;
    std::uint64_t diskReadBytes = 0;
    std::uint64_t diskWriteBytes = 0;
    ThermalLevel thermal = ThermalLevel::nominal;
    bool lowPowerMode = false;
    Date bootTime;
    // The latest `ProcessSample::started` that a process already running when
    // the reading was stamped can have; absent when the system gives none. A
    // process started above it began after this moment. It is taken before the
    // processes are listed: one running at the stamp is listed, so one begun
    // at this value that the reading does not list began after the stamp too.
    std::optional<std::uint64_t> startClock;
    std::vector<ProcessSample> processes;
    std::optional<BatteryReading> battery;
    std::set<Resource> unavailable;
};

}  // namespace lumetry
