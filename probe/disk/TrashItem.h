#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/storage/SeenItem.h"

namespace lumetry {

// One removal request: the path as the caller knows it, the size it measured
// and, for what the user was shown, what it was then: the removal refuses an
// item that is no longer that.
struct TrashItem {
    std::string path;
    std::uint64_t bytes = 0;
    std::optional<SeenItem> seen = std::nullopt;

    bool operator==(const TrashItem&) const = default;
};

}  // namespace lumetry
