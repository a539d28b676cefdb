#pragma once

#include <sys/stat.h>

#include <optional>

#include "core/storage/InodeBirth.h"

namespace lumetry::InodeBirths {

// The birth of the file or folder `name` in the folder `dirFd` (AT_FDCWD for
// a path), the last link not followed; an empty name reads `dirFd` itself,
// which may be an O_PATH descriptor.
InodeBirth at(int dirFd, const char* name);

// The birth time in a status that holds one (STATX_BTIME asked for), as at()
// reads it; none when the file system gave none.
std::optional<InodeBirth> timeOf(const struct statx& status);

// The generation of the file or folder open at `fd`, for one whose status
// held no birth time: what at() reads of it then.
InodeBirth generationOfOpen(int fd);

}  // namespace lumetry::InodeBirths
