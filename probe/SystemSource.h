#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/Date.h"
#include "core/health/BatteryReading.h"
#include "core/health/ProcessSample.h"

namespace lumetry {

// One group of memory readings, read together or not at all.
struct MemoryCounters {
    std::uint64_t physicalMemoryBytes = 0;
    std::uint64_t pageSize = 0;
    std::uint64_t freePages = 0;
    std::uint64_t internalPages = 0;
    std::uint64_t purgeablePages = 0;
    std::uint64_t wiredPages = 0;
    std::uint64_t compressorPages = 0;
    std::uint64_t swapIns = 0;
    std::uint64_t swapOuts = 0;
    std::uint64_t swapUsedBytes = 0;
    int pressureLevel = 1;

    bool operator==(const MemoryCounters&) const = default;
};

struct CpuTicks {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
    int cores = 0;

    bool operator==(const CpuTicks&) const = default;
};

struct VolumeSpace {
    std::uint64_t free = 0;
    std::uint64_t total = 0;

    bool operator==(const VolumeSpace&) const = default;
};

struct DiskTotals {
    std::uint64_t read = 0;
    std::uint64_t write = 0;

    bool operator==(const DiskTotals&) const = default;
};

// What one platform yields for a reading, group by group. An absent group is
// one the system refused; nothing here throws.
class SystemSource {
public:
    virtual ~SystemSource() = default;

    // Around every reading: in between, a source may read a file once for
    // all the groups that need it, never across two readings.
    virtual void beginReading() {}
    virtual void endReading() {}

    virtual std::optional<MemoryCounters> memory() = 0;
    virtual std::optional<CpuTicks> cpuTicks() = 0;
    // Free and total bytes of the start-up volume.
    virtual std::optional<VolumeSpace> volumeSpace() = 0;
    // Bytes read and written by the storage devices since boot.
    virtual std::optional<DiskTotals> diskTotals() = 0;
    // 0 nominal to 3 critical; anything else counts as nominal.
    virtual int thermalState() = 0;
    virtual bool lowPowerMode() = 0;
    virtual std::optional<Date> bootTime() = 0;
    // The latest start value a process already running now can carry, on the
    // clock of ProcessSample::started; absent when unknown. Asked before
    // processes() lists them.
    virtual std::optional<std::uint64_t> startClock() = 0;
    // Every readable process; start times need the boot time when known.
    virtual std::vector<ProcessSample> processes(std::optional<Date> bootTime) = 0;
    virtual std::optional<BatteryReading> battery() = 0;
};

}  // namespace lumetry
