#include "probe/disk/RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "core/base/PathParts.h"
#include "probe/FileDescriptor.h"
#include "probe/disk/MountId.h"
#include "probe/linux/KernelCalls.h"

namespace lumetry::RemoveTree {

namespace {

struct Bounds {
    dev_t device;
    std::uint64_t mount;  // of the folder holding the item
};

int remove(int parentFd, const std::string& name, const Bounds& bounds, const std::string& path,
           const FolderCheck& check, bool top);

std::vector<std::string> namesIn(DIR* dir)
{
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.emplace_back(n);
    }
    return names;
}

int emptyFolder(FileDescriptor fd, const Bounds& bounds, const std::string& path, const FolderCheck& check)
{
    DIR* dir = ::fdopendir(fd.get());
    if (!dir) return errno;
    fd.release();  // the stream owns it now
    int result = 0;
    for (const auto& n : namesIn(dir)) {
        result = remove(::dirfd(dir), n, bounds, PathParts::child(path, n), check, false);
        if (result != 0) break;
    }
    ::closedir(dir);
    return result;
}

// The status and mount of `name`, never following a link.
bool look(int dirFd, const char* name, struct statx& sx)
{
    return KernelCalls::status(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_MNT_ID, sx) == 0;
}

bool otherMount(const struct statx& sx, int dirFd, const char* name, std::uint64_t mount)
{
    if (sx.stx_mask & STATX_MNT_ID) return sx.stx_mnt_id != mount;
    const auto id = MountId::at(dirFd, name);
    return !id || *id != mount;
}

int remove(int parentFd, const std::string& name, const Bounds& bounds, const std::string& path,
           const FolderCheck& check, bool top)
{
    struct statx sx;
    if (!look(parentFd, name.c_str(), sx)) return errno == ENOENT ? 0 : errno;
    const dev_t device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if ((sx.stx_mode & S_IFMT) != S_IFDIR) {
        // A file mounted over would be refused by the kernel; the one mounted
        // on stays, and so does everything else.
        if (otherMount(sx, parentFd, name.c_str(), bounds.mount)) return EXDEV;
        if (::unlinkat(parentFd, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
        return 0;
    }
    if (device != bounds.device || otherMount(sx, parentFd, name.c_str(), bounds.mount)) return EXDEV;
    // Checked on the folder about to be opened, not on an earlier look at it.
    if (!top && check && !check(path, name)) return ECANCELED;
    FileDescriptor fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return errno;
    struct stat opened;
    const auto openedMount = MountId::at(fd.get(), "");
    if (::fstat(fd.get(), &opened) != 0 || opened.st_dev != device || opened.st_ino != sx.stx_ino || !openedMount ||
        *openedMount != bounds.mount) {
        return EAGAIN;  // swapped between the status and the open
    }
    if (const int error = emptyFolder(std::move(fd), bounds, path, check); error != 0) return error;
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
    return 0;
}

int start(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check)
{
    const auto mount = MountId::at(parentFd, "");
    if (!mount) return errno ? errno : EIO;
    return remove(parentFd, name, Bounds{device, *mount}, path, check, true);
}

bool holds(int dirFd, const char* name, std::uint64_t mount)
{
    struct statx sx;
    if (!look(dirFd, name, sx)) return errno != ENOENT;
    if (otherMount(sx, dirFd, name, mount)) return true;
    if ((sx.stx_mode & S_IFMT) != S_IFDIR) return false;
    FileDescriptor fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return errno != ENOENT;
    DIR* dir = ::fdopendir(fd.get());
    if (!dir) return true;
    fd.release();  // the stream owns it now
    bool found = false;
    for (const auto& n : namesIn(dir)) {
        if (holds(::dirfd(dir), n.c_str(), mount)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

int removeAt(int parentFd, const std::string& name, dev_t device)
{
    return start(parentFd, name, device, name, FolderCheck{});
}

int removeAt(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check)
{
    return start(parentFd, name, device, path, check);
}

bool holdsOtherMount(int parentFd, const std::string& name)
{
    const auto mount = MountId::at(parentFd, "");
    return !mount || holds(parentFd, name.c_str(), *mount);
}

}  // namespace lumetry::RemoveTree
