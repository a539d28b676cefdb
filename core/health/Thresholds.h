#pragma once

#include <cstdint>

namespace lumetry {

// The limits of the health rules. There is one fixed set, `standard`.
struct Thresholds {
    double averageWindow = 60;              // s, look-back of the averages
    double minimumCoverage = 30;            // s of measured time before an average may raise a health
    double swapShareOfRAMForStrain = 0.25;  // of installed memory
    double swapActivityLookback = 300;      // s
    double swapTrafficForProblem = 1e7;     // B/s swap in + out
    double cpuStrain = 0.7;                 // of all cores
    double cpuProblem = 0.9;
    double singleAppCores = 0.9;     // cores
    double singleAppShare = 0.9;     // of the look-back's snapshots
    double singleAppDuration = 300;  // s
    double diskFreeStrainFraction = 0.15;
    std::uint64_t diskFreeStrainBytes = 30'000'000'000;
    double diskFreeProblemFraction = 0.05;
    std::uint64_t diskFreeProblemBytes = 10'000'000'000;
    double diskActivityStrain = 1e8;  // B/s, swap traffic taken off
    double longUptime = 1'209'600;    // s, 14 days

    static const Thresholds standard;

    bool operator==(const Thresholds&) const = default;
};

inline const Thresholds Thresholds::standard{};

}  // namespace lumetry
