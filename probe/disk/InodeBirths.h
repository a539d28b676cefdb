#pragma once

#include "core/storage/InodeBirth.h"

namespace lumetry::InodeBirths {

// The birth of the file or folder `name` in the folder `dirFd` (AT_FDCWD for
// a path), the last link not followed; an empty name reads `dirFd` itself,
// which may be an O_PATH descriptor.
InodeBirth at(int dirFd, const char* name);

}  // namespace lumetry::InodeBirths
