#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace lumetry::testing {

// A file a delete can't remove: immutable, where this process may set that
// (a read-only folder of the user's own no longer keeps a delete out: it is
// made writable). `error` is what its unlink answers, 0 where none can be had.
struct UnremovableFile {
    explicit UnremovableFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // Of the size the request names: a FUSE server may write all of it.
        long flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (immutable) error = EPERM;
    }
    // Through the file held: the delete may have left it under another name.
    ~UnremovableFile()
    {
        long flags = 0;
        if (immutable && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    UnremovableFile(const UnremovableFile&) = delete;
    UnremovableFile& operator=(const UnremovableFile&) = delete;
    int fd;
    bool immutable = false;
    int error = 0;
};

}  // namespace lumetry::testing
