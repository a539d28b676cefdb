#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Date.h"
#include "core/health/AppCategory.h"

namespace lumetry {

// One app, or one process that belongs to no app, within one snapshot.
struct AppUsage {
    // Grouping key: "app:<bundle path>", "app:<desktop-file id>", "proc:<name>" or "pid:<pid>".
    std::string id;
    std::string name;
    std::string detail;
    AppCategory category = AppCategory::other;
    std::optional<std::string> bundlePath;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> explanation;
    std::optional<std::string> workingDirectory;
    std::optional<Date> runningSince;
    int processCount = 0;
    std::uint64_t footprintBytes = 0;
    double cpuCores = 0;
    double diskBytesPerSecond = 0;
    double energyImpact = 0;
    std::vector<std::int32_t> pids;
    // ProcessSample::started of each of `pids`, in the same order: the quitter
    // signals only processes that still match both.
    std::vector<std::uint64_t> pidStarts;

    bool operator==(const AppUsage&) const = default;
};

}  // namespace lumetry
