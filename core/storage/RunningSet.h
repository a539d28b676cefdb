#pragma once

#include <set>
#include <string>

namespace lumetry {

// What runs at the moment of planning; every element lower-cased by the caller.
struct RunningSet {
    std::set<std::string> bundleIDs;
    std::set<std::string> names;  // app display names and process names

    bool operator==(const RunningSet&) const = default;
};

}  // namespace lumetry
