#pragma once

#include "core/health/ProcessSample.h"

namespace lumetry {

// One process's rates over one snapshot interval.
struct ProcessUsage {
    ProcessSample sample;
    double cpuCores = 0;
    double diskBytesPerSecond = 0;
    double energyImpact = 0;

    bool operator==(const ProcessUsage&) const = default;
};

}  // namespace lumetry
