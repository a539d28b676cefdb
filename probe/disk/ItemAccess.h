#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "probe/disk/DirectoryEntry.h"

namespace lumetry {

// What the kernel would refuse of a removal for reasons the user can act on,
// told before anything goes: a read-only disk, a folder that may not be
// written, a mark of the file system (chattr +i, +a), a sticky folder's
// rule. One answer for the plan, the list's check and the act.
namespace ItemAccess {

// Why the item open at `itemFd` (O_PATH) can't leave the folder open at
// `folderFd`, shown as `folderShown`; nothing when it may. `toAnotherFolder`
// for a move out of it, where a folder also needs write access to itself
// (the user's own is given it for the move).
std::optional<std::string> leaving(int folderFd, int itemFd, std::string_view folderShown, bool toAnotherFolder);

// Whether `entry` may stay when a delete empties its folder (of
// `folderOwner`, sticky or not): cheap, asked of every entry a walk meets.
inline bool mayStay(const DirectoryEntry& entry, bool folderSticky)
{
    return entry.immutable || entry.appendOnly || folderSticky;
}
// Why `entry`, at `inside` within the item, can't be removed from its folder
// as a delete empties it; nothing when it may.
std::optional<std::string> removing(const DirectoryEntry& entry, std::uint32_t folderOwner, bool folderSticky,
                                    std::string_view inside);

// Whether this process may remove another user's entry from a sticky folder
// of another user's (CAP_FOWNER).
bool mayActForAnyOwner();

}  // namespace ItemAccess

}  // namespace lumetry
