#pragma once

#include <cstdint>

#include "core/storage/InodeBirth.h"

namespace lumetry {

// Which file or folder an item was when it was measured: its device, inode
// and birth, read as a removal reads them, so a removal can tell whether the
// item at a path is still the one the user was shown.
struct ItemIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    InodeBirth birth;

    bool operator==(const ItemIdentity&) const = default;
};

}  // namespace lumetry
