#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumetry {

// Allocated size of a file, or of a folder tree on one volume, with each
// hard-linked file counted once.
namespace FolderSize {

// Nothing when the item itself, or a folder's own listing, can't be read.
std::optional<std::uint64_t> allocatedBytes(const std::string& path);
// What the walk met inside that a removal refuses.
struct Inside {
    // Anything on another mount (a bind mount of another folder counts, though its device is the same).
    bool otherMount = false;
    // A folder that couldn't be opened or listed: it might hold anything.
    bool unseen = false;
};
// The same, also telling what is inside.
std::optional<std::uint64_t> allocatedBytes(const std::string& path, Inside& inside);

}  // namespace FolderSize

}  // namespace lumetry
