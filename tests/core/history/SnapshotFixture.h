/*
 * Builds ready-made readings for tests, with every value fixed except the few passed in. Both
 * builders return by value, so a test can change one field without touching another test's data.
 */
#pragma once

#include <string>

#include "core/health/Snapshot.h"

namespace lumetry::testing {

// A plain snapshot at `t` covering `interval` seconds, with fixed readings.
inline Snapshot snapshotAt(double t, double interval = 5)
{
    Snapshot s;
    s.timestamp = Date{t};
    s.interval = interval;
    // Memory is half used (8 of 16 GB) with no swap traffic; disk below has a fifth free (100 of
    // 500 GB).
    s.memory = MemoryReading{.totalBytes = 16'000'000'000,
                             .usedBytes = 8'000'000'000,
                             .compressedBytes = 1'000'000'000,
                             .swapUsedBytes = 0,
                             .swapInBytesPerSecond = 0,
                             .swapOutBytesPerSecond = 0,
                             .pressureLevel = 1};
    s.cpu = CPUReading{.busyFraction = 0.2, .coreCount = 4};
    s.disk = DiskReading{
        .freeBytes = 100'000'000'000, .totalBytes = 500'000'000'000, .readBytesPerSecond = 0, .writeBytesPerSecond = 0};
    return s;
}

inline AppUsage app(std::string id, std::string name, std::uint64_t footprint, double cores)
{
    // Fields not set here keep their defaults.
    AppUsage a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.processCount = 1;
    a.footprintBytes = footprint;
    a.cpuCores = cores;
    return a;
}

}  // namespace lumetry::testing
