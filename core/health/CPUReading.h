#pragma once

namespace lumetry {

struct CPUReading {
    double busyFraction = 0;  // 0 to 1, over all cores
    int coreCount = 1;

    bool operator==(const CPUReading&) const = default;
};

}  // namespace lumetry
