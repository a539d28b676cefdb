/*
 * Renames without replacing: the kernel's atomic call is tried first, and a claim followed by a
 * plain rename stands in where that call isn't supported. Both paths return an errno value instead
 * of leaving it in errno.
 */
#include "probe/RenameNoReplace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "probe/FileDescriptor.h"
#include "probe/linux/KernelCalls.h"

namespace lumetry {

int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (KernelCalls::renameNoReplace(fromDir, from, toDir, to) == 0) return 0;
    // Just these two codes mean the call itself is unsupported; others, such as EEXIST, are real
    // answers and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return renameOverClaim(fromDir, from, toDir, to);
}

int renameOverClaim(int fromDir, const char* from, int toDir, const char* to)
{
    struct stat source {};
    if (::fstatat(fromDir, from, &source, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    const bool folder = S_ISDIR(source.st_mode);
    if (folder) {
        if (::mkdirat(toDir, to, 0700) != 0) return errno;
    } else {
        const FileDescriptor claim(::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!claim) return errno;
    }
    struct stat claimed {};
    const bool known = ::fstatat(toDir, to, &claimed, AT_SYMLINK_NOFOLLOW) == 0;
    if (::renameat(fromDir, from, toDir, to) == 0) return 0;
    // Saved first, since the cleanup calls below can overwrite errno.
    const int error = errno;
    // Only our own claim goes, and a claimed folder only while still empty.
    struct stat now {};
    if (known && ::fstatat(toDir, to, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == claimed.st_dev &&
        now.st_ino == claimed.st_ino) {
        ::unlinkat(toDir, to, folder ? AT_REMOVEDIR : 0);
    }
    // A claimed folder filled meanwhile gives ENOTEMPTY, which callers see as EEXIST.
    return error == ENOTEMPTY || error == EISDIR ? EEXIST : error;
}

}  // namespace lumetry
