#pragma once

#include <cstdint>
#include <string>

namespace lumetry {

// Where a running scan is: entries listed, bytes counted and the display path
// of the folder being entered. Sent at most every 0.1 seconds.
struct ScanProgress {
    std::int64_t items = 0;
    std::uint64_t bytes = 0;
    std::string currentPath;

    bool operator==(const ScanProgress&) const = default;
};

}  // namespace lumetry
