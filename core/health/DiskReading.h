#pragma once

#include <cstdint>

namespace lumetry {

struct DiskReading {
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    double readBytesPerSecond = 0;
    double writeBytesPerSecond = 0;

    // A volume that reports no capacity counts as entirely free, not as full.
    double freeFraction() const
    {
        if (totalBytes == 0) return 1.0;
        return static_cast<double>(freeBytes) / static_cast<double>(totalBytes);
    }
    double trafficBytesPerSecond() const { return readBytesPerSecond + writeBytesPerSecond; }

    bool operator==(const DiskReading&) const = default;
};

}  // namespace lumetry
