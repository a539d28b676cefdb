#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/health/AppCategory.h"
#include "core/health/KnownProcess.h"

namespace lumetry {

// The platform's knowledge of its processes: one set of tables per platform,
// read by the same grouping and category logic.
struct CatalogProfile {
    std::unordered_map<std::string, KnownProcess> known;             // by exact process name
    std::unordered_map<std::string, AppCategory> categories;         // by exact display name
    std::unordered_map<std::string, AppCategory> categoryOverrides;  // by process name
    std::unordered_set<std::string> interpreters;                    // process names
    std::vector<std::string> developerPrefixes;                      // tested in order
    std::vector<std::string> systemPrefixes;                         // tested in order
};

}  // namespace lumetry
