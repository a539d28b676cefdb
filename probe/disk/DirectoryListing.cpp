#include "probe/disk/DirectoryListing.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "probe/FileDescriptor.h"

namespace lumetry::DirectoryListing {

namespace {

Date dateOf(const struct statx_timestamp& t)
{
    return Date{static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9};
}

Result refused(int error)
{
    Result r;
    r.kind = (error == EACCES || error == EPERM) ? Result::Kind::locked : Result::Kind::unreadable;
    return r;
}

constexpr unsigned statxMask =
    STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_MNT_ID;

}  // namespace

Result listAt(int dirFd, const std::string& name, const FileKey& expected)
{
    FileDescriptor fd(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return refused(errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || st.st_dev != expected.device || st.st_ino != expected.inode) {
        return refused(ESTALE);
    }
    return listDescriptor(fd.release());
}

bool isEmptyFolder(const std::string& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, statxMask, &sx) != 0) {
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
    entry.mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    entry.linkCount = sx.stx_nlink;
    entry.modified = dateOf(sx.stx_mtime);
    const Date accessed = dateOf(sx.stx_atime);
    entry.accessed = accessed.secondsSince1970 > 0 ? accessed : entry.modified;
    return true;
}

Result listDescriptor(int fd)
{
    FileDescriptor owned(fd);
    if (!owned) return refused(EBADF);
    DIR* dir = ::fdopendir(fd);
    if (!dir) return refused(errno);
    owned.release();  // the stream owns it now
    Result result;
    result.kind = Result::Kind::entries;
    while (const dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        DirectoryEntry entry;
        // An entry that vanished between the listing and its status is left out.
        if (!describe(fd, name, entry)) continue;
        entry.name = name;
        result.entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return result;
}

Result list(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refused(errno);
    return listDescriptor(fd);
}

Result listAt(int dirFd, const std::string& name)
{
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return refused(errno);
    return listDescriptor(fd);
}

}  // namespace lumetry::DirectoryListing
