#pragma once

#include <cstdint>
#include <optional>

#include "probe/FileSource.h"
#include "probe/linux/SystemRoots.h"

namespace lumetry::ThermalReader {

// Linux has no machine-wide thermal state: each sensor is judged against its
// own limits and the hottest judgement wins. 0 nominal (also without any
// sensor), 1 fair, 2 serious, 3 critical.
// Temperatures outside −40…125 °C are ignored.
int state(const FileSource& files, const SystemRoots& roots);

// The plausible range of a reading, in millidegrees.
inline constexpr std::int64_t lowestReading = -40000;
inline constexpr std::int64_t highestReading = 125000;

// One sensor in millidegrees against its passive, hot and critical limits
// (absent when it has none): at or over hot, or within 5 °C of critical, is
// 3; at or over passive is 2; within 10 °C below the lowest of passive and
// hot is 1; else 0.
int level(std::int64_t temperature, std::optional<std::int64_t> passive, std::optional<std::int64_t> hot,
          std::optional<std::int64_t> critical);

}  // namespace lumetry::ThermalReader
