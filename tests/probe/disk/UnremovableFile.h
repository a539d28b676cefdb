#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace lumetry::testing {

// A file or folder a delete can't remove: marked immutable (or, with
// FS_APPEND_FL, append-only: a folder so marked keeps its entries), where
// this process may set that (a read-only folder of the user's own no longer
// keeps a delete out: it is made writable). `error` is what its unlink
// answers, 0 where none can be had.
struct UnremovableFile {
    explicit UnremovableFile(const std::string& path, long which = FS_IMMUTABLE_FL)
        : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), mark(which)
    {
        immutable = set(true);
        if (immutable) error = EPERM;
    }
    // Through the file held: the delete may have left it under another name.
    ~UnremovableFile()
    {
        lift();
        if (fd >= 0) ::close(fd);
    }
    // Takes the mark off now, which changes the file's status time.
    void lift()
    {
        if (immutable) set(false);
        immutable = false;
    }
    UnremovableFile(const UnremovableFile&) = delete;
    UnremovableFile& operator=(const UnremovableFile&) = delete;
    int fd;
    long mark;
    bool immutable = false;
    int error = 0;

private:
    bool set(bool on) const
    {
        // Of the size the request names: a FUSE server may write all of it.
        long flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags = on ? flags | mark : flags & ~mark;
        return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
};

}  // namespace lumetry::testing
