#pragma once

#include <string_view>
#include <vector>

#include "core/health/AppCategory.h"
#include "core/health/AppUsage.h"

namespace lumetry {

// The apps of one category in the monitor list; never empty.
struct AppGroup {
    AppCategory category = AppCategory::other;
    std::vector<AppUsage> apps;

    std::string_view id() const { return rawValue(category); }
    int processCount() const
    {
        int total = 0;
        for (const AppUsage& a : apps) total += a.processCount;
        return total;
    }

    bool operator==(const AppGroup&) const = default;
};

}  // namespace lumetry
