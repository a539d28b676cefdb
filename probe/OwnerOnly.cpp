#include "probe/OwnerOnly.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "probe/SystemError.h"

namespace lumetry::OwnerOnly {

bool is(mode_t mode) { return (mode & (S_IRWXG | S_IRWXO)) == 0; }

namespace {

// The mode to give what has status `st`, or none when it is as it should be:
// a folder is 0700, since one the owner can't enter, read or write is no
// use to Lumetry either; a plain file keeps the owner's own bits.
std::optional<mode_t> privateModeFor(const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) {
        if ((st.st_mode & 0777) == S_IRWXU) return std::nullopt;
        return S_IRWXU;
    }
    if (is(st.st_mode)) return std::nullopt;
    return S_IRUSR | S_IWUSR;
}

}  // namespace

int make(int fd, const struct stat& st)
{
    if (st.st_uid != ::geteuid()) return EPERM;
    const std::optional<mode_t> mode = privateModeFor(st);
    if (!mode) return 0;
    return ::fchmod(fd, *mode) == 0 ? 0 : errno;
}

int makeAt(const std::string& path)
{
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) return errno == ENOENT ? 0 : errno;
    const bool folder = S_ISDIR(seen.st_mode);
    if ((!folder && !S_ISREG(seen.st_mode)) || seen.st_uid != ::geteuid() || !privateModeFor(seen)) return 0;
    // A path descriptor, which needs no right to the folder itself: one the
    // owner may not read or enter is reached as well.
    const FileDescriptor fd(::open(path.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0)));
    if (!fd) return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? 0 : errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    // Replaced since it was looked at: what is there now is looked at as it is.
    if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino || (st.st_mode & S_IFMT) != (seen.st_mode & S_IFMT) ||
        st.st_uid != ::geteuid())
        return 0;
    const std::optional<mode_t> mode = privateModeFor(st);
    if (!mode) return 0;
    // A path descriptor's mode is changed through its name in /proc, which
    // leads to the very file or folder it holds.
    const std::string held = "/proc/self/fd/" + std::to_string(fd.get());
    return ::chmod(held.c_str(), *mode) == 0 ? 0 : errno;
}

OpenedFile openFile(const std::string& path)
{
    OpenedFile opened;
    constexpr int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    opened.fd.reset(::open(path.c_str(), flags, S_IRUSR | S_IWUSR));
    if (!opened.fd) {
        const int error = errno;
        struct stat st {};
        if (error == EACCES && ::lstat(path.c_str(), &st) == 0 && st.st_uid != ::geteuid())
            opened.failure = anotherUsers;
        else
            opened.failure = error == ELOOP ? "it is a link" : systemErrorText(error);
        return opened;
    }
    if (::fstat(opened.fd.get(), &opened.status) != 0)
        opened.failure = systemErrorText(errno);
    else if (!S_ISREG(opened.status.st_mode))
        opened.failure = "it is not a plain file";
    else if (opened.status.st_uid != ::geteuid())
        opened.failure = anotherUsers;
    else if (const int error = make(opened.fd.get(), opened.status))
        opened.failure = systemErrorText(error);
    if (!opened.failure.empty()) opened.fd.reset();
    return opened;
}

}  // namespace lumetry::OwnerOnly
