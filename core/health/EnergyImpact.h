#pragma once

namespace lumetry::EnergyImpact {

// Energy score of one process over an interval: one fully busy core scores 100.
// The order of the additions is part of the definition.
constexpr double score(double cpuCores, double wakeupsPerSecond, double readBytesPerSecond, double writeBytesPerSecond)
{
    return (((cpuCores + 0.0002 * wakeupsPerSecond) + 4.5e-10 * readBytesPerSecond) + 2.4e-10 * writeBytesPerSecond) *
           100;
}

}  // namespace lumetry::EnergyImpact
