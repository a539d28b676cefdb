#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lumetry {

// The identity of one file within a walk: hard links share it.
struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileKey&) const = default;

    struct Hash {
        std::size_t operator()(const FileKey& k) const noexcept
        {
            return std::hash<std::uint64_t>{}(k.inode * 0x9E3779B97F4A7C15ull ^ k.device);
        }
    };
};

}  // namespace lumetry
