#pragma once

#include <cstdint>

namespace lumetry {

// A file of several names, some of them inside a quick-clean item: its space
// comes back only once every one of its names goes.
struct LinkedFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t namesInside = 0;  // of the item
    std::uint32_t links = 0;        // its names in all
    std::uint64_t bytes = 0;        // allocated on disk

    bool operator==(const LinkedFile&) const = default;
};

}  // namespace lumetry
