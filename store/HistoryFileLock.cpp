#include "store/HistoryFileLock.h"

#include "probe/OwnerOnly.h"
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

struct flock lockByteFor(short type)
{
    struct flock byte {};
    byte.l_type = type;
    byte.l_whence = SEEK_SET;
    byte.l_start = HistoryFileLock::lockByte;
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
    // History tells which apps ran and when, and whoever may open the file
    // may also hold its lock: it is its owner's alone.
    OwnerOnly::OpenedFile opened = OwnerOnly::openFile(realPath_);
    if (!opened.fd) return fail(std::move(opened.failure));
    FileDescriptor fd = std::move(opened.fd);
    identity_ = {opened.status.st_dev, opened.status.st_ino};
    // SQLite reuses a log or index left beside the file with the mode it
    // has, and they hold the same rows: a plain file of ours there is made
    // private too. Anything else there is SQLite's to refuse.
    for (const auto& [suffix, what] : {std::pair{"-wal", "its log"}, std::pair{"-shm", "its log's index"}}) {
        if (const int error = OwnerOnly::makeAt(realPath_ + suffix))
            return fail(std::string(what) + " can't be made private: " + systemErrorText(error));
    }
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
