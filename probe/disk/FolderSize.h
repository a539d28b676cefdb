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

}  // namespace FolderSize

}  // namespace lumetry
