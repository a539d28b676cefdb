#include "probe/disk/RemoveTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/LeftoverName.h"
#include "probe/FileDescriptor.h"
#include "probe/FilesUser.h"
#include "probe/OpenToRead.h"
#include "probe/disk/FolderStack.h"
#include "probe/disk/MountId.h"
#include "probe/disk/OpenedItem.h"
#include "probe/linux/KernelCalls.h"

namespace lumetry::RemoveTree {

namespace {

// The modes of the user's own folders made writable to be emptied, by
// device and inode, while they are still there.
using ModesChanged = std::map<std::pair<dev_t, ino_t>, mode_t>;

struct Bounds {
    dev_t device;
    std::uint64_t mount;  // of the folder holding the item
    MountId::Reader mounts;
    std::uint64_t* freed = nullptr;
    std::string* stoppedAt = nullptr;
    ModesChanged* changed = nullptr;
};

// What an entry just removed gave back, by its status right before: a file
// only with its last name.
void countFreed(const Bounds& bounds, const struct statx& sx)
{
    if (!bounds.freed || (sx.stx_mask & STATX_BLOCKS) == 0) return;
    if ((sx.stx_mode & S_IFMT) != S_IFDIR && sx.stx_nlink != 1) return;
    *bounds.freed += sx.stx_blocks * 512;
}

// The names in the folder open at `fd`, read from where its offset stands.
std::vector<std::string> namesIn(int fd)
{
    constexpr std::size_t bufferSize = 32 * 1024;
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer = std::make_unique<char[]>(bufferSize);
    std::vector<std::string> names;
    ssize_t got = 0;
    while ((got = KernelCalls::readEntries(fd, buffer.get(), bufferSize)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
            at += d->d_reclen;
            const char* n = d->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            names.emplace_back(n);
        }
    }
    return names;
}

// What is left to do in one folder of a walk: its names, read on entering it.
struct Pending {
    std::vector<std::string> names;
    std::size_t next = 0;
};

// The status and mount of `name`, never following a link.
bool look(int dirFd, const char* name, struct statx& sx)
{
    return KernelCalls::status(dirFd, name, AT_SYMLINK_NOFOLLOW,
                               STATX_TYPE | STATX_INO | STATX_MNT_ID | STATX_NLINK | STATX_BLOCKS | STATX_UID, sx) == 0;
}

bool otherMount(const struct statx& sx, int dirFd, const char* name, const Bounds& bounds)
{
    const auto id = bounds.mounts(sx, dirFd, name);
    return !id || *id != bounds.mount;
}

dev_t deviceOf(const struct statx& sx) { return makedev(sx.stx_dev_major, sx.stx_dev_minor); }

bool isFolder(const struct statx& sx) { return (sx.stx_mode & S_IFMT) == S_IFDIR; }

// A name of our own for `item` on its way out, in its own folder, with a
// tag of its own each time: a leftover of an earlier run never blocks it.
// Such a leftover deleted again keeps the name of the item it was.
std::string asideName(const OpenedItem& item)
{
    std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
    return LeftoverName::make(LeftoverName::originalOf(item.name()).value_or(item.name()), tag);
}

// A folder that is no longer what was looked at was swapped meanwhile.
int swapped(int error) { return error == ESTALE ? EAGAIN : error; }

// Lets the user remove the entries of the folder open at `fd`, when it is
// theirs and forbids it: write and search for its owner alone, as little as
// the removal needs. Whether it changed anything; its mode before goes into
// `changed`, to be put back should the folder stay.
bool madeWritable(int fd, ModesChanged* changed)
{
    struct stat st;
    constexpr mode_t needed = S_IWUSR | S_IXUSR;
    if (::fstat(fd, &st) != 0 || st.st_uid != filesUser() || (st.st_mode & needed) == needed) return false;
    if (::fchmod(fd, (st.st_mode & 07777) | needed) != 0) return false;
    if (changed) changed->try_emplace({st.st_dev, st.st_ino}, st.st_mode & 07777);
    return true;
}

// Unlinks `name` inside a folder of the item, open at `dirFd`: 0, or the errno.
int unlinkInside(int dirFd, const std::string& name, int flags, ModesChanged* changed)
{
    if (::unlinkat(dirFd, name.c_str(), flags) == 0) return 0;
    if (errno != EACCES || !madeWritable(dirFd, changed)) return errno;
    return ::unlinkat(dirFd, name.c_str(), flags) == 0 ? 0 : errno;
}

// Gives the folder open at `fd` back the mode it had, when it was changed.
void restoreMode(int fd, ModesChanged& changed)
{
    struct stat st;
    if (changed.empty() || ::fstat(fd, &st) != 0) return;
    const auto found = changed.find({st.st_dev, st.st_ino});
    if (found == changed.end()) return;
    ::fchmod(fd, found->second);
    changed.erase(found);
}

// After a removal stopped: the folders made writable that are still there
// (the way down to where it stopped, and one that wouldn't go) get their
// modes back, from where the walk stands up to the item.
void restoreModes(FolderStack& stack, ModesChanged& changed)
{
    while (!changed.empty()) {
        restoreMode(stack.fd(), changed);
        if (stack.depth() == 0 || stack.leave() != 0) return;
    }
}

// Removes `name` inside the folder open at `dirFd` when it is not a folder.
int removeFile(int dirFd, const std::string& name, const struct statx& sx, const Bounds& bounds)
{
    // A file mounted over would be refused by the kernel; the one mounted
    // on stays, and so does everything else.
    if (otherMount(sx, dirFd, name.c_str(), bounds)) return EXDEV;
    if (const int error = unlinkInside(dirFd, name, 0, bounds.changed); error != 0) return error != ENOENT ? error : 0;
    countFreed(bounds, sx);
    return 0;
}

// Walks the folder at the top of `stack` depth first, without recursion.
// `each(name, status, enter)` handles one entry (a vanished one is passed
// over) and sets `enter` to go into it; `entered(error)` judges the entry
// into a folder (0 to go on, -1 to pass it over, else the error that ends
// the walk); `left(name)` runs once a folder is done, back in its parent.
// 0, or the first error, with the path inside the top of the entry it came
// of in `stoppedAt` (if given).
template <class Each, class Entered, class Left>
int walkInside(FolderStack& stack, const Each& each, const Entered& entered, const Left& left,
               std::string* stoppedAt = nullptr)
{
    const auto stop = [&](int error, std::string_view name) {
        if (stoppedAt) *stoppedAt = stack.below(name);
        return error;
    };
    std::vector<Pending> pending;
    pending.push_back(Pending{namesIn(stack.fd())});
    while (true) {
        Pending& level = pending.back();
        if (level.next == level.names.size()) {
            pending.pop_back();
            if (pending.empty()) return 0;
            const std::string name = stack.name();
            if (const int error = stack.leave(); error != 0) return stop(swapped(error), {});
            if (const int error = left(name); error != 0) return stop(error, name);
            continue;
        }
        const std::string& name = level.names[level.next++];
        struct statx sx;
        if (!look(stack.fd(), name.c_str(), sx)) {
            if (errno == ENOENT) continue;
            return stop(errno, name);
        }
        bool enter = false;
        if (const int error = each(name, sx, enter); error != 0) return stop(error, name);
        if (!enter) continue;
        const std::size_t depth = stack.depth();
        const int answer = entered(stack.enter(name, deviceOf(sx), sx.stx_ino, sx.stx_uid));
        if (answer == -1) continue;
        // Entered, the walk stands in the folder that stopped it.
        if (answer != 0) return stop(answer, stack.depth() > depth ? std::string_view() : std::string_view(name));
        // `level` and `name` are not used past this: the list may move.
        pending.push_back(Pending{namesIn(stack.fd())});
    }
}

// Empties the folder at the top of `stack`, removing each folder inside
// once it is empty.
int emptyFolder(FolderStack& stack, const Bounds& bounds, const FolderCheck& check)
{
    const auto each = [&](const std::string& name, const struct statx& sx, bool& enter) {
        if (!isFolder(sx)) return removeFile(stack.fd(), name, sx, bounds);
        if (deviceOf(sx) != bounds.device || otherMount(sx, stack.fd(), name.c_str(), bounds)) return EXDEV;
        // Checked on the folder about to be opened, not on an earlier look at it.
        if (check && !check(stack.path(), stack.depth(), name)) return ECANCELED;
        enter = true;
        return 0;
    };
    const auto entered = [&](int error) {
        if (error != 0) return swapped(error);
        return stack.identity().sameMount(bounds.mount) ? 0 : EAGAIN;
    };
    const auto left = [&](const std::string& name) {
        struct statx sx;
        const bool seen = (bounds.freed || bounds.changed) && look(stack.fd(), name.c_str(), sx);
        if (const int error = unlinkInside(stack.fd(), name, AT_REMOVEDIR, bounds.changed); error != 0) {
            // A folder that stays, made writable on the way, is given its mode back.
            if (error != ENOENT && seen && bounds.changed && bounds.changed->count({deviceOf(sx), sx.stx_ino})) {
                const FileDescriptor fd(
                    ::openat(stack.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (fd) restoreMode(fd.get(), *bounds.changed);
            }
            return error != ENOENT ? error : 0;
        }
        if (seen) {
            countFreed(bounds, sx);
            if (bounds.changed) bounds.changed->erase({deviceOf(sx), sx.stx_ino});
        }
        return 0;
    };
    return walkInside(stack, each, entered, left, bounds.stoppedAt);
}

// With `held`, only that item is removed: its number is no other file's
// while it is held, so the name holds it while the two agree. Its name gone
// by the end is a change, not a removal.
int remove(int parentFd, const std::string& name, const Bounds& bounds, const std::string& path,
           const FolderCheck& check, const OpenedItem* held)
{
    const auto gone = [held](int error) { return error == ENOENT ? (held ? ESTALE : 0) : error; };
    struct statx sx;
    if (!look(parentFd, name.c_str(), sx)) return gone(errno);
    if (held && (deviceOf(sx) != held->status().st_dev || sx.stx_ino != held->status().st_ino)) return ESTALE;
    if (!isFolder(sx)) {
        if (otherMount(sx, parentFd, name.c_str(), bounds)) return EXDEV;
        if (::unlinkat(parentFd, name.c_str(), 0) != 0) return gone(errno);
        countFreed(bounds, sx);
        return 0;
    }
    if (deviceOf(sx) != bounds.device || otherMount(sx, parentFd, name.c_str(), bounds)) return EXDEV;
    FileDescriptor fd(
        held ? held->openFolder()
             : openToRead(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, sx.stx_uid));
    if (!fd) return errno;
    FolderStack stack(std::move(fd), path, FolderStack::defaultHeld, bounds.mounts);
    if (stack.error() != 0) return stack.error();
    if (stack.identity().device != deviceOf(sx) || stack.identity().inode != sx.stx_ino ||
        !stack.identity().sameMount(bounds.mount)) {
        return EAGAIN;  // swapped between the status and the open
    }
    if (const int error = emptyFolder(stack, bounds, check); error != 0) {
        if (bounds.changed) restoreModes(stack, *bounds.changed);
        return error;
    }
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0) {
        const int error = errno;
        if (bounds.changed) restoreModes(stack, *bounds.changed);
        return gone(error);
    }
    countFreed(bounds, sx);
    return 0;
}

int start(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check,
          MountId::Reader mounts, const OpenedItem* held = nullptr, Report* report = nullptr)
{
    struct statx sx;
    if (KernelCalls::status(parentFd, "", AT_EMPTY_PATH, STATX_MNT_ID, sx) != 0) return errno;
    errno = 0;
    const auto mount = mounts(sx, parentFd, "");
    if (!mount) return errno != 0 ? errno : EIO;
    ModesChanged changed;
    const Bounds bounds{
        device, *mount, mounts, report ? &report->freed : nullptr, report ? &report->stoppedAt : nullptr, &changed};
    return remove(parentFd, name, bounds, path, check, held);
}

// Whether anything in the folder at the top of `stack` is on another mount
// than `mount`, or can't be told.
bool holdsInside(FolderStack& stack, const Bounds& bounds)
{
    const auto each = [&](const std::string& name, const struct statx& sx, bool& enter) {
        if (otherMount(sx, stack.fd(), name.c_str(), bounds)) return EXDEV;
        enter = isFolder(sx);
        return 0;
    };
    const auto entered = [](int error) { return error == ENOENT ? -1 : error; };
    return walkInside(stack, each, entered, [](const std::string&) { return 0; }) != 0;
}

}  // namespace

int removeAt(int parentFd, const std::string& name, dev_t device)
{
    return start(parentFd, name, device, name, FolderCheck{}, MountId::of);
}

int removeAt(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check,
             MountId::Reader mounts)
{
    return start(parentFd, name, device, path, check, mounts);
}

int removeAt(const OpenedItem& item, const FolderCheck& check, MountId::Reader mounts, Report* report)
{
    // The item leaves its name before anything of it goes: a look at the name
    // followed by an unlink of the name would delete whatever another program
    // renamed there in between. Under a name of our own, nobody else's rename
    // reaches it.
    std::string aside;
    int error = EEXIST;
    bool putBack = true;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        aside = asideName(item);
        error = item.takeTo(item.parentFd(), aside, putBack);
    }
    if (!putBack && report) report->strandedAs = aside;
    // An overlay renames no folder of its lower layer: such a folder is
    // emptied through the item held and only its empty self goes by name.
    if (error == EXDEV && putBack && S_ISDIR(item.status().st_mode))
        return start(item.parentFd(), item.name(), item.status().st_dev, item.path(), check, mounts, &item, report);
    if (error != 0) return error;
    // What an earlier delete left is judged inside as the item it was, as
    // the plan and the check before the act judged it.
    error = start(item.parentFd(), aside, item.status().st_dev, LeftoverName::asItWas(item.path()), check, mounts,
                  &item, report);
    if (error == 0) return 0;
    // What is left of it (a folder refused inside, a file that wouldn't go)
    // goes back under its own name, where the user knows it: only the item
    // held, and never over what was made there meanwhile. Where it can't, it
    // stays under the name that still carries its own.
    bool returned = true;
    const int back = item.bringBack(item.parentFd(), aside, returned);
    if (back != 0 && report && item.isAt(item.parentFd(), aside)) report->leftAs = aside;
    if (!returned && report) report->strandedAs = item.name();
    return error;
}

bool holdsOtherMount(int parentFd, const std::string& name)
{
    const auto mount = MountId::at(parentFd, "");
    if (!mount) return true;
    const Bounds bounds{0, *mount, MountId::of};
    struct statx sx;
    if (!look(parentFd, name.c_str(), sx)) return errno != ENOENT;
    if (otherMount(sx, parentFd, name.c_str(), bounds)) return true;
    if (!isFolder(sx)) return false;
    FileDescriptor fd(openToRead(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, sx.stx_uid));
    if (!fd) return errno != ENOENT;
    FolderStack stack(std::move(fd), name);
    if (stack.error() != 0) return true;
    return holdsInside(stack, bounds);
}

}  // namespace lumetry::RemoveTree
