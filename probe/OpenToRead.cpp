#include "probe/OpenToRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lumetry {

int openToRead(int dirFd, const char* name, int flags, std::optional<std::uint32_t> owner)
{
    // Asked each time: a process may change who it acts as.
    const uid_t euid = ::geteuid();
    if (!owner || euid == 0 || *owner == euid) {
        const int fd = ::openat(dirFd, name, flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM) return fd;
    }
    return ::openat(dirFd, name, flags);
}

}  // namespace lumetry
