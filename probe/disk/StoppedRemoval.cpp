/*
 * Records the identity and status change time of what stopped a delete, and later compares them
 * with a fresh look. Both sides read through the same helper, so a status that can't be read gives
 * no record, or no match.
 */
#include "probe/disk/StoppedRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <utility>

#include "probe/linux/KernelCalls.h"

namespace lumetry {

namespace {

bool statusAt(int itemFd, const std::string& at, struct statx& sx)
{
    const int flags = AT_SYMLINK_NOFOLLOW | (at.empty() ? AT_EMPTY_PATH : 0);
    // A file system may leave out fields that were asked for, so the mask is checked before the
    // time is relied on.
    return KernelCalls::status(itemFd, at.c_str(), flags, STATX_INO | STATX_CTIME, sx) == 0 &&
           (sx.stx_mask & STATX_CTIME) != 0;
}

FileKey keyOfStatus(const struct statx& sx) { return {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino}; }

}  // namespace

std::optional<StoppedRemoval> StoppedRemoval::of(int itemFd, std::string at, std::string reason)
{
    struct statx item, entry;
    // With an empty `at` both looks are at the item itself, so `item` and `entry` get the same
    // key.
    if (!statusAt(itemFd, "", item) || !statusAt(itemFd, at, entry)) return std::nullopt;
    return StoppedRemoval{.item = keyOfStatus(item),
                          .at = std::move(at),
                          .entry = keyOfStatus(entry),
                          .changedSeconds = entry.stx_ctime.tv_sec,
                          .changedNanoseconds = entry.stx_ctime.tv_nsec,
                          .reason = std::move(reason)};
}

bool StoppedRemoval::stillStops(int itemFd) const
{
    struct statx now, entryNow;
    if (!statusAt(itemFd, "", now) || keyOfStatus(now) != item || !statusAt(itemFd, at, entryNow)) return false;
    // Seconds alone would miss a change within the same second: 100 s and 5 ns doesn't match 100 s
    // and 6 ns.
    return keyOfStatus(entryNow) == entry && entryNow.stx_ctime.tv_sec == changedSeconds &&
           entryNow.stx_ctime.tv_nsec == changedNanoseconds;
}

}  // namespace lumetry
