#pragma once

#include <optional>
#include <string_view>

#include "probe/SystemSource.h"

namespace lumetry::CPUReader {

// Busy and total ticks over every "cpuN" line of /proc/stat's text: busy is
// user + nice + system + irq + softirq + steal (guest time is already inside
// user and nice), total adds idle and iowait. Absent without a "cpuN" line.
std::optional<CpuTicks> ticks(std::string_view stat);

}  // namespace lumetry::CPUReader
