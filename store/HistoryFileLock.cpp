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

// History tells which apps ran and when, and whoever may open the file may
// also hold its lock: it is its owner's alone. Only the file checked is
// changed, through its own descriptor.
int makePrivate(int fd, const struct stat& st)
{
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return 0;
    return ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
}

// SQLite reuses a log or index left beside the file with the mode it has,
// and they hold the same rows: a plain file of ours there is made private
// too. Anything else there is SQLite's to refuse.
int makeBesidePrivate(const std::string& path)
{
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || (seen.st_mode & (S_IRWXG | S_IRWXO)) == 0) return 0;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd) return errno == ENOENT ? 0 : errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    // Replaced since it was looked at: what is there now is looked at as the file is.
    if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return 0;
    return makePrivate(fd.get(), st);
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
    FileDescriptor fd(::open(realPath_.c_str(), flags, S_IRUSR | S_IWUSR));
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
    if (const int error = makePrivate(fd.get(), st)) return fail(systemErrorText(error));
    for (const auto& [suffix, what] : {std::pair{"-wal", "its log"}, std::pair{"-shm", "its log's index"}})
        if (const int error = makeBesidePrivate(realPath_ + suffix))
            return fail(std::string(what) + " can't be made private: " + systemErrorText(error));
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
