#pragma once

#include <map>
#include <set>
#include <string>

namespace lumetry {

// What runs at the moment of planning; every element lower-cased by the caller.
struct RunningSet {
    std::set<std::string> bundleIDs;
    std::set<std::string> names;  // app display names and process names
    // Files, working folders and mapped files that processes of this user
    // hold, by full path, each with the name of one process holding it.
    std::map<std::string, std::string> openPaths;

    bool operator==(const RunningSet&) const = default;
};

}  // namespace lumetry
