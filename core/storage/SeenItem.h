#pragma once

#include <string>

#include "core/storage/ItemIdentity.h"

namespace lumetry {

// What an item was when Lumetry showed it: the file or folder itself, the
// path that reached it with every link on the way resolved, and the home it
// was judged under by the same spelling. A removal confirmed later goes ahead
// only while all of it still holds, so a link re-pointed or a folder replaced
// in between takes nothing the user didn't see.
struct SeenItem {
    ItemIdentity item;
    std::string spelled;
    std::string home;

    bool operator==(const SeenItem&) const = default;
};

}  // namespace lumetry
