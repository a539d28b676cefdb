#pragma once

// The Linux system calls that have no POSIX form, in one place: the disk
// scanner, the remover and the trasher reach the kernel through these.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

namespace lumetry::KernelCalls {

// Renames only while nothing is at `to`: -1 and EEXIST otherwise, and EINVAL
// or ENOSYS where the file system can't promise it.
inline int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}

// The status of `name` in `dirFd`, never crossing into an automount; `mask`
// says which fields are wanted (STATX_*).
inline int status(int dirFd, const char* name, int flags, unsigned mask, struct statx& out)
{
    return ::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, mask, &out);
}

// The next batch of a folder's entries as struct dirent64 records: the byte
// count, 0 at the end, -1 with errno on failure.
inline ssize_t readEntries(int fd, void* buffer, std::size_t size) { return ::getdents64(fd, buffer, size); }

}  // namespace lumetry::KernelCalls
