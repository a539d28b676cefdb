#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Date.h"
#include "core/health/AppEntry.h"

namespace lumetry {

// One process at the moment of a reading. Counters run from the process's start.
struct ProcessSample {
    std::int32_t pid = 0;
    std::string name;
    std::string path;  // empty when the system gives none
    std::uint64_t footprintBytes = 0;
    std::uint64_t cpuTimeNanos = 0;
    std::uint64_t diskReadBytes = 0;
    std::uint64_t diskWriteBytes = 0;
    std::uint64_t wakeups = 0;
    std::vector<std::string> arguments;
    std::optional<std::string> workingDirectory;
    std::optional<Date> startTime;  // whole seconds
    // The system's own start value (clock ticks since boot on Linux): with the
    // pid it names this very process, where a pid alone may have been reused.
    std::uint64_t started = 0;
    // The desktop entry that launched the process or names its program.
    std::optional<AppEntry> entry;
    // Other entries that claim its program as well as any: where several tie,
    // none names it. What they keep is as much in use as what `entry` keeps.
    std::vector<AppEntry> otherClaimants;

    bool operator==(const ProcessSample&) const = default;
};

}  // namespace lumetry
