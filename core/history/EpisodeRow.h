#pragma once

#include <optional>
#include <string>

#include "core/base/Date.h"
#include "core/health/Resource.h"

namespace lumetry {

// A slow period: one resource shown as slowing the computer for at least 60 s
// (a row of `episodes`; (resource, start) is its identity).
struct EpisodeRow {
    Resource resource = Resource::memory;
    Date start;               // first red snapshot's time minus its interval
    std::optional<Date> end;  // last red snapshot's time; none while open
    double peak = 0;          // worst reading, in the resource's unit
    std::string peakText;
    std::optional<std::string> topApp;    // the app that led longest
    std::optional<std::string> topValue;  // its value text at its worst reading

    bool operator==(const EpisodeRow&) const = default;
};

}  // namespace lumetry
