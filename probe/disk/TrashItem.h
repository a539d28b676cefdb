#pragma once

#include <cstdint>
#include <string>

namespace lumetry {

// One removal request: the path as the caller knows it and the size it measured.
struct TrashItem {
    std::string path;
    std::uint64_t bytes = 0;

    bool operator==(const TrashItem&) const = default;
};

}  // namespace lumetry
