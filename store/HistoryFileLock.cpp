#include "store/HistoryFileLock.h"

#include "probe/PrivateFolders.h"
#include "probe/SystemError.h"
#include "store/HistoryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace lumetry {

namespace {

// SQLite locks the 512 bytes from 1 GiB on; this one lies well past them.
constexpr off_t lockByte = 0x50000000;

const char* const anotherUsers = "it belongs to another user";

struct flock lockByteFor(short type)
{
    struct flock byte {};
    byte.l_type = type;
    byte.l_whence = SEEK_SET;
    byte.l_start = lockByte;
    byte.l_len = 1;
    return byte;
}

}  // namespace

HistoryFileLock::HistoryFileLock(std::string historyFile) : historyFile_(std::move(historyFile)) {}

HistoryFileLock::Result HistoryFileLock::fail(std::string why)
{
    failure_ = std::move(why);
    return Result::failed;
}

HistoryFileLock::Result HistoryFileLock::tryLock()
{
    fd_.reset();
    realPath_.clear();
    identity_ = {};
    failure_.clear();
    const HistoryFile::Place place = HistoryFile::placeOf(historyFile_);
    if (place.name.empty()) return fail("there is no history file");
    if (const int error = makePrivateFolders(place.folder)) return fail(systemErrorText(error));
    std::optional<std::string> real = HistoryFile::realPath(historyFile_);
    if (!real) return fail(systemErrorText(errno));
    realPath_ = std::move(*real);

    // Two first launches both open the one file the first of them made.
    constexpr int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    FileDescriptor fd(::open(realPath_.c_str(), flags, 0644));
    if (!fd) {
        const int error = errno;
        struct stat st {};
        if (error == EACCES && ::lstat(realPath_.c_str(), &st) == 0 && st.st_uid != ::geteuid())
            return fail(anotherUsers);
        return fail(error == ELOOP ? "it is a link" : systemErrorText(error));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(systemErrorText(errno));
    if (!S_ISREG(st.st_mode)) return fail("it is not a plain file");
    if (st.st_uid != ::geteuid()) return fail(anotherUsers);
    identity_ = {st.st_dev, st.st_ino};
    // An open file description's lock: never let go when SQLite closes a
    // descriptor of its own on the file, and never shared with another one.
    struct flock byte = lockByteFor(F_WRLCK);
    while (::fcntl(fd.get(), F_OFD_SETLK, &byte) != 0) {
        if (errno == EAGAIN || errno == EACCES) return Result::held;
        if (errno != EINTR) return fail(systemErrorText(errno));
    }
    fd_ = std::move(fd);
    return Result::taken;
}

bool HistoryFileLock::isHeld(const std::string& historyFile)
{
    const std::optional<std::string> real = HistoryFile::realPath(historyFile);
    if (!real) return false;
    const FileDescriptor fd(::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct flock byte = lockByteFor(F_WRLCK);
    return fd && ::fcntl(fd.get(), F_OFD_GETLK, &byte) == 0 && byte.l_type != F_UNLCK;
}

}  // namespace lumetry
