#pragma once

#include <optional>
#include <string>

#include "core/health/AppUsage.h"
#include "core/health/Resource.h"
#include "core/health/Snapshot.h"

namespace lumetry {

// The three texts of a resource's tile.
struct TileSummary {
    std::string label;
    std::string value;
    std::string caption;

    bool operator==(const TileSummary&) const = default;
};

TileSummary tile(const Snapshot& snapshot, Resource resource);
// Fill of the resource's gauge, 0 to 1; none when it was not measured.
std::optional<double> gauge(const Snapshot& snapshot, Resource resource);
// The app using the most CPU, the first of equals.
std::optional<AppUsage> busiestApp(const Snapshot& snapshot);

}  // namespace lumetry
