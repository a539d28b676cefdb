#include "probe/disk/InodeBirths.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "probe/FileDescriptor.h"

namespace lumetry::InodeBirths {

namespace {

// The generation is asked of an open file; a link or a special file isn't
// opened for it (opening a device can act).
InodeBirth generationOf(int dirFd, const char* name, const struct statx& status)
{
    const bool folder = S_ISDIR(status.stx_mode);
    if (!folder && !S_ISREG(status.stx_mode)) return {};
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
    // An O_PATH descriptor takes no ioctl: it is opened again through /proc.
    const std::string viaProc = "/proc/self/fd/" + std::to_string(dirFd);
    FileDescriptor fd(*name != '\0' ? ::openat(dirFd, name, flags) : ::open(viaProc.c_str(), flags & ~O_NOFOLLOW));
    if (!fd.isOpen()) return {};
    struct stat opened;
    // What was opened must be what was read.
    if (::fstat(fd.get(), &opened) != 0 || opened.st_ino != status.stx_ino ||
        makedev(status.stx_dev_major, status.stx_dev_minor) != opened.st_dev) {
        return {};
    }
    return generationOfOpen(fd.get());
}

}  // namespace

std::optional<InodeBirth> timeOf(const struct statx& status)
{
    if ((status.stx_mask & STATX_BTIME) == 0) return std::nullopt;
    const auto seconds = static_cast<std::uint64_t>(status.stx_btime.tv_sec);
    return InodeBirth{.source = InodeBirth::Source::time,
                      .value = seconds * 1'000'000'000ull + status.stx_btime.tv_nsec};
}

InodeBirth generationOfOpen(int fd)
{
    // The request is declared with a long: ext4 writes an int into it, while
    // a FUSE server that passes the call on (bindfs) writes all of the long.
    // The generation is the low 32 bits either way.
    long generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0) return {};
    return {.source = InodeBirth::Source::generation, .value = static_cast<std::uint32_t>(generation)};
}

InodeBirth at(int dirFd, const char* name)
{
    struct statx status {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, name, flags, STATX_BTIME | STATX_TYPE | STATX_INO, &status) != 0) return {};
    if (auto time = timeOf(status)) return *time;
    return generationOf(dirFd, name, status);
}

}  // namespace lumetry::InodeBirths
