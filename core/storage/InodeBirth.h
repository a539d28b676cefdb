#pragma once

#include <cstdint>

namespace lumetry {

// What tells a file from a later one given its freed inode number (ext4 hands
// it out again at once): its birth time where the file system keeps one, else
// the inode's generation. Read the same way on one file system every time, so
// two readings of one file are equal and a file made again differs. None where
// neither can be read: then device and inode are all there is.
struct InodeBirth {
    enum class Source : std::uint8_t { none, time, generation };
    Source source = Source::none;
    // Nanoseconds since 1970 for a time, the number itself for a generation.
    std::uint64_t value = 0;

    bool operator==(const InodeBirth&) const = default;
};

}  // namespace lumetry
