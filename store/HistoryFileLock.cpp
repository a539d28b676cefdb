#include "store/HistoryFileLock.h"

#include "probe/PrivateFolders.h"
#include "probe/SystemError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace lumetry {

namespace {

std::optional<std::string> resolved(const std::string& path)
{
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

HistoryFileLock::HistoryFileLock(std::string historyFile) : historyFile_(std::move(historyFile)) {}

std::string HistoryFileLock::lockPath() const { return (realPath_.empty() ? historyFile_ : realPath_) + ".lock"; }

HistoryFileLock::Result HistoryFileLock::fail(std::string why)
{
    failure_ = std::move(why);
    return Result::failed;
}

HistoryFileLock::Result HistoryFileLock::tryLock()
{
    fd_.reset();
    realPath_.clear();
    failure_.clear();
    // "h.sqlite/" names the file h.sqlite.
    std::string file = historyFile_;
    while (file.size() > 1 && file.back() == '/') file.pop_back();
    const std::string::size_type slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty()) return fail("there is no history file");
    if (const int error = makePrivateFolders(folder)) return fail(systemErrorText(error));
    // The file itself once it exists (a link to it meets the file's own
    // lock); until then its folder's real path and its name.
    if (std::optional<std::string> real = resolved(file)) {
        realPath_ = std::move(*real);
    } else if (std::optional<std::string> realFolder = resolved(folder)) {
        realPath_ = *realFolder + (realFolder->back() == '/' ? "" : "/") + name;
    } else {
        return fail(systemErrorText(errno));
    }

    const std::string lock = lockPath();
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    FileDescriptor fd(::open(lock.c_str(), O_RDWR | O_CREAT | flags, 0644));
    if (!fd && errno == EACCES) {
        // Another user's lock file: read, it locks all the same.
        fd.reset(::open(lock.c_str(), O_RDONLY | flags));
        if (!fd && errno == ENOENT) errno = EACCES;
    }
    if (!fd) return fail(errno == ELOOP ? "it is a link" : systemErrorText(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(systemErrorText(errno));
    if (!S_ISREG(st.st_mode)) return fail("it is not a plain file");
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return Result::held;
        if (errno != EINTR) return fail(systemErrorText(errno));
    }
    fd_ = std::move(fd);
    return Result::taken;
}

}  // namespace lumetry
