#pragma once

#include <optional>
#include <string>

#include "core/base/Date.h"
#include "core/history/AppRank.h"

namespace lumetry {

// One of a minute's five busiest apps by memory or by CPU (a row of `minute_apps`).
struct MinuteAppRow {
    Date minute;  // start of the minute
    AppRank rank = AppRank::memory;
    int position = 1;  // 1 to 5, 1 the busiest
    std::string appID;
    std::string name;  // newest name seen in the minute
    std::optional<std::string> bundleIdentifier;
    // memory: mean footprint in bytes; cpu: mean share of all cores, 0 to 1.
    double value = 0;

    bool operator==(const MinuteAppRow&) const = default;
};

}  // namespace lumetry
