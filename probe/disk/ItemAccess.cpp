/*
 * Predicts why a removal would be refused and answers with a sentence from RemovalRules, or
 * nothing when no obstacle is seen. leaving() tests one opened item, going from the disk to its
 * folder and then to the item, and the first reason found wins. removing() applies only the mark
 * and sticky rules, from fields the entry already holds. Both ask for CAP_FOWNER only once the
 * sticky rule would otherwise refuse.
 */
#include "probe/disk/ItemAccess.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "core/storage/RemovalRules.h"
#include "probe/FilesUser.h"
#include "probe/UserName.h"
#include "probe/linux/KernelCalls.h"

namespace lumetry::ItemAccess {

namespace {

struct Marks {
    bool immutable = false;
    bool appendOnly = false;
    bool any() const { return immutable || appendOnly; }
};

Marks marksOf(const struct statx& sx)
{
    // The mask tells which attributes the file system reports; one outside it is unknown and
    // counts as unmarked.
    const auto marked = [&sx](std::uint64_t attribute) {
        return (sx.stx_attributes_mask & attribute) != 0 && (sx.stx_attributes & attribute) != 0;
    };
    return {marked(STATX_ATTR_IMMUTABLE), marked(STATX_ATTR_APPEND)};
}

// Whether the user may change the entries of what `fd` holds: 0, or the
// errno that says why not. Anything else the kernel answers (an old kernel
// without the call) is left to the removal itself to find.
int writeAccess(int fd, int mode)
{
    if (::faccessat(fd, "", mode, AT_EMPTY_PATH | AT_EACCESS) == 0) return 0;
    return errno == EACCES || errno == EROFS || errno == EPERM ? errno : 0;
}

}  // namespace

bool mayActForAnyOwner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 fills two structs of 32 bits per set. CAP_FOWNER is 3, so it is bit 3 of the
    // first.
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

std::optional<std::string> leaving(int folderFd, int itemFd, std::string_view folderShown, bool toAnotherFolder)
{
    constexpr unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID;
    struct statx folder, item;
    if (KernelCalls::status(folderFd, "", AT_EMPTY_PATH, mask, folder) != 0 ||
        KernelCalls::status(itemFd, "", AT_EMPTY_PATH, mask, item) != 0) {
        return std::nullopt;  // the removal says what it finds
    }
    struct statvfs disk;
    if (::fstatvfs(folderFd, &disk) == 0 && (disk.f_flag & ST_RDONLY)) return RemovalRules::onReadOnlyDisk(folderShown);
    // Comes before the write test, which an append-only folder passes although nothing can be
    // removed from it.
    if (const Marks marks = marksOf(folder); marks.any())
        return RemovalRules::inMarkedFolder(folderShown, !marks.immutable);
    const uid_t me = filesUser();
    switch (writeAccess(folderFd, W_OK | X_OK)) {
        case 0: break;
        case EROFS: return RemovalRules::onReadOnlyDisk(folderShown);
        default:
            if (folder.stx_uid == me) return RemovalRules::inReadOnlyFolder(folderShown);
            return RemovalRules::inOthersFolder(folderShown, userName(folder.stx_uid));
    }
    // With user 1000, an item of user 1001 in a sticky folder of root's is refused; owning either
    // one is enough to pass.
    if ((folder.stx_mode & S_ISVTX) && item.stx_uid != me && folder.stx_uid != me && !mayActForAnyOwner())
        return RemovalRules::othersInside({}, userName(item.stx_uid));
    if (const Marks marks = marksOf(item); marks.any()) return RemovalRules::markedInside({}, !marks.immutable);
    // A folder moved elsewhere has its ".." changed.
    if (toAnotherFolder && S_ISDIR(item.stx_mode) && item.stx_uid != me && writeAccess(itemFd, W_OK) != 0)
        return RemovalRules::othersInside({}, userName(item.stx_uid));
    return std::nullopt;
}

std::optional<std::string> removing(const DirectoryEntry& entry, std::uint32_t folderOwner, bool folderSticky,
                                    std::string_view inside)
{
    // The second argument is true only when append-only is the sole mark; with both, immutable
    // wins.
    if (entry.immutable || entry.appendOnly) return RemovalRules::markedInside(inside, !entry.immutable);
    const uid_t me = filesUser();
    if (folderSticky && entry.owner != me && folderOwner != me && !mayActForAnyOwner())
        return RemovalRules::othersInside(inside, userName(entry.owner));
    return std::nullopt;
}

}  // namespace lumetry::ItemAccess
