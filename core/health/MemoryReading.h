/*
 * Holds one reading of memory and swap figures and works out the used fraction and the combined
 * swap traffic on each call.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace lumetry {

struct MemoryReading {
    std::uint64_t totalBytes = 0;
    std::uint64_t usedBytes = 0;  // never more than totalBytes
    std::uint64_t compressedBytes = 0;
    std::uint64_t swapUsedBytes = 0;
    double swapInBytesPerSecond = 0;
    double swapOutBytesPerSecond = 0;
    int pressureLevel = 1;

    // 0 without a total; capped at 1.
    double usedFraction() const
    {
        if (totalBytes == 0) return 0;
        // Converted before dividing, since integer division would drop the fraction: 8 of 16 bytes
        // gives 0.5.
        return std::min(1.0, static_cast<double>(usedBytes) / static_cast<double>(totalBytes));
    }
    double swapTrafficBytesPerSecond() const { return swapInBytesPerSecond + swapOutBytesPerSecond; }

    bool operator==(const MemoryReading&) const = default;
};

}  // namespace lumetry
