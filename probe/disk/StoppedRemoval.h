#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "probe/disk/FileKey.h"

namespace lumetry {

// A delete that stopped for a reason no check could see, as it was left: the
// item, what stopped it inside (its path there and what it was just after)
// and what the user was told. The next plan leaves the item alone with the
// same words while that is unchanged, so it doesn't fail the same way again.
struct StoppedRemoval {
    FileKey item;
    std::string at;  // inside the item; empty for the item itself
    FileKey entry;
    // Its status change time: a mode, an owner, a mark (chattr) or a name
    // changed since tells it may go now.
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    std::string reason;

    // What stopped the item open at `itemFd` (O_PATH) at `at`, as it is now;
    // none when that can't be read.
    static std::optional<StoppedRemoval> of(int itemFd, std::string at, std::string reason);
    // Whether the item open at `itemFd` is this one and still holds at `at`
    // what stopped it, unchanged.
    bool stillStops(int itemFd) const;

    bool operator==(const StoppedRemoval&) const = default;
};

}  // namespace lumetry
