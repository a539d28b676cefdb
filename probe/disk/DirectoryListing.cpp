#include "probe/disk/DirectoryListing.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "probe/FileDescriptor.h"
#include "probe/OpenToRead.h"
#include "probe/disk/InodeBirths.h"
#include "probe/linux/KernelCalls.h"

namespace lumetry::DirectoryListing {

namespace {

Date dateOf(const struct statx_timestamp& t)
{
    return Date{static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9};
}

// Folders are read straight from the kernel in large batches: no stream to
// allocate and no extra status calls that opening one makes.
constexpr std::size_t direntBufferSize = 64 * 1024;

constexpr unsigned statxMask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_BLOCKS | STATX_ATIME |
                               STATX_MTIME | STATX_MNT_ID | STATX_UID | STATX_BTIME;

}  // namespace

Result::Kind failureKind(int error)
{
    return (error == EACCES || error == EPERM) ? Result::Kind::locked : Result::Kind::unreadable;
}

bool isEmptyFolder(const std::string& path)
{
    FileDescriptor fd(openToRead(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return false;
    DIR* dir = ::fdopendir(fd.get());
    if (!dir) return false;
    fd.release();  // the stream owns it now
    bool empty = true;
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        empty = false;
        break;
    }
    // A listing that failed part way says nothing about what is left.
    if (empty && errno != 0) empty = false;
    ::closedir(dir);
    return empty;
}

bool describe(int dirFd, const char* name, DirectoryEntry& entry)
{
    struct statx sx;
    if (KernelCalls::status(dirFd, name, AT_SYMLINK_NOFOLLOW, statxMask, sx) != 0) {
        return false;
    }
    const auto type = sx.stx_mode & S_IFMT;
    entry.isDirectory = type == S_IFDIR;
    entry.isSymlink = type == S_IFLNK;
    entry.isDataless = entry.isDirectory && (sx.stx_attributes_mask & STATX_ATTR_AUTOMOUNT) &&
                       (sx.stx_attributes & STATX_ATTR_AUTOMOUNT);
    entry.allocatedBytes = static_cast<std::uint64_t>(sx.stx_blocks) * 512;
    entry.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    entry.inode = sx.stx_ino;
    entry.birth = InodeBirths::timeOf(sx).value_or(InodeBirth{});
    entry.mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    entry.linkCount = sx.stx_nlink;
    entry.owner = sx.stx_uid;
    entry.mode = sx.stx_mode & 07777;
    const auto marked = [&sx](std::uint64_t attribute) {
        return (sx.stx_attributes_mask & attribute) != 0 && (sx.stx_attributes & attribute) != 0;
    };
    entry.immutable = marked(STATX_ATTR_IMMUTABLE);
    entry.appendOnly = marked(STATX_ATTR_APPEND);
    entry.modified = dateOf(sx.stx_mtime);
    const Date accessed = dateOf(sx.stx_atime);
    entry.accessed = accessed.secondsSince1970 > 0 ? accessed : entry.modified;
    return true;
}

Result::Kind visitDescriptor(int fd, const Visitor& visit)
{
    FileDescriptor owned(fd);
    if (!owned) return failureKind(EBADF);
    return visitOpen(fd, visit);
}

namespace {

// Visits every entry of the folder open at `fd`. 0, or the errno of the
// first listing or status that failed; with `passOver`, a failed status
// leaves its entry out and a failed listing ends with what was read, as a
// stream would.
int visitEntries(int fd, const Visitor& visit, bool passOver)
{
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer = std::make_unique<char[]>(direntBufferSize);
    DirectoryEntry entry;
    while (true) {
        const ssize_t got = KernelCalls::readEntries(fd, buffer.get(), direntBufferSize);
        if (got < 0) {
            const int error = errno != 0 ? errno : EIO;
            // Not a folder at all: nothing was read.
            return passOver && error != ENOTDIR ? 0 : error;
        }
        if (got == 0) return 0;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            if (!describe(fd, name, entry)) {
                // An entry that vanished between the listing and its status is left out.
                if (passOver || errno == ENOENT) continue;
                return errno != 0 ? errno : EIO;
            }
            visit(std::string_view(name), entry);
        }
    }
}

}  // namespace

Result::Kind visitOpen(int fd, const Visitor& visit)
{
    const int error = visitEntries(fd, visit, true);
    return error == 0 ? Result::Kind::entries : failureKind(error);
}

int visitEvery(int fd, const Visitor& visit) { return visitEntries(fd, visit, false); }

Result listDescriptor(int fd)
{
    Result result;
    result.kind = visitDescriptor(fd, [&](std::string_view name, const DirectoryEntry& entry) {
        result.entries.push_back(entry);
        result.entries.back().name = name;
    });
    return result;
}

Result::Kind visit(const std::string& path, const Visitor& visit)
{
    const int fd = openToRead(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failureKind(errno);
    return visitDescriptor(fd, visit);
}

Result list(const std::string& path)
{
    const int fd = openToRead(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result{.kind = failureKind(errno), .entries = {}};
    return listDescriptor(fd);
}

Result listAt(int dirFd, const std::string& name)
{
    const int fd = openToRead(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Result{.kind = failureKind(errno), .entries = {}};
    return listDescriptor(fd);
}

}  // namespace lumetry::DirectoryListing
