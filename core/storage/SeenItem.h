#pragma once

#include <cstdint>
#include <string>

#include "core/storage/InodeBirth.h"

namespace lumetry {

// What an item was when Lumetry showed it: the file or folder itself by
// device, inode and birth, the path that reached it with every link on the way
// resolved, and the home it was judged under by the same spelling. A removal
// confirmed later goes ahead only while all of it still holds, so a link
// re-pointed or a folder replaced in between takes nothing the user didn't see.
struct SeenItem {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    InodeBirth birth;
    std::string spelled;
    std::string home;

    bool operator==(const SeenItem&) const = default;
};

}  // namespace lumetry
