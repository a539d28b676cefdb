#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/storage/SeenItem.h"

namespace lumetry {

// One folder or file the quick clean would remove; identified by `path`.
struct CleanItem {
    std::string path;
    std::string name;
    std::uint64_t bytes = 0;  // allocated on disk
    // What the plan found there; the clean takes only that.
    std::optional<SeenItem> seen = std::nullopt;

    const std::string& id() const { return path; }
    bool operator==(const CleanItem&) const = default;
};

}  // namespace lumetry
