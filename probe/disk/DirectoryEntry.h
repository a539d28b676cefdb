#pragma once

#include <cstdint>
#include <string>

#include "core/base/Date.h"
#include "core/storage/InodeBirth.h"

namespace lumetry {

// One entry of a listed folder, read without following symbolic links.
// `name` keeps the bytes the directory returned: names on Linux need not be
// UTF-8, and a converted name could reach a different file in a system call.
struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    bool isSymlink = false;
    // Contents not present locally. Linux has no such flag; an automount
    // point stands in for it so that walks never trigger a mount.
    bool isDataless = false;
    std::uint64_t allocatedBytes = 0;  // block count × 512
    std::uint64_t device = 0;
    std::uint64_t mount = 0;  // the mount it is reached through; 0 when unknown
    std::uint64_t inode = 0;
    // Its birth time where the file system gives one; otherwise none here,
    // since the generation that stands in for it is read only of an open item
    // (InodeBirths).
    InodeBirth birth;
    std::uint32_t linkCount = 0;
    std::uint32_t owner = 0;  // user id
    std::uint32_t mode = 0;   // permission bits, the sticky bit among them
    // Marked so by its file system's attributes (chattr +i, +a): no name of
    // it, nor in it, can be removed, even by root.
    bool immutable = false;
    bool appendOnly = false;
    Date modified;
    Date accessed;  // `modified` when the access time is not positive

    bool operator==(const DirectoryEntry&) const = default;
};

}  // namespace lumetry
