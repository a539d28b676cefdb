#include "probe/LockFile.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

#include "core/base/PathParts.h"
#include "probe/OwnerOnly.h"
#include "probe/SystemError.h"
#include "probe/linux/ProcLink.h"

namespace lumetry {

namespace {

// Whether the file at `path`, not followed through a link, is the one with
// this identity.
bool isAt(const std::string& path, dev_t device, ino_t inode)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

// Writes "pid\nprogram\nhost\n", the lines a Qt lock file begins with;
// whether it could. Only for whoever reads the file: the lock itself is the
// kernel's.
bool nameHolder(int fd)
{
    std::string text = std::to_string(::getpid()) + "\n";
    char link[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", link, sizeof link);
    if (size > 0) text += PathParts::fileName(ProcLink::withoutDeleted(std::string_view(link, std::size_t(size))));
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    text += "\n" + std::string(host) + "\n";
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size());
}

}  // namespace

LockFile::LockFile(std::string path) : path_(std::move(path)) {}

LockFile::Result LockFile::tryLock()
{
    unlock();
    failure_.clear();
    // A holder letting go removes its file: a lock taken on it just then
    // holds a file no longer there, and the one made since is tried instead.
    for (int attempt = 0; attempt < 8; ++attempt) {
        OwnerOnly::OpenedFile opened = OwnerOnly::openFile(path_);
        if (!opened.fd) {
            failure_ = std::move(opened.failure);
            return Result::failed;
        }
        while (::flock(opened.fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return Result::held;
            if (errno != EINTR) {
                failure_ = systemErrorText(errno);
                return Result::failed;
            }
        }
        if (!isAt(path_, opened.status.st_dev, opened.status.st_ino)) continue;
        fd_ = std::move(opened.fd);
        device_ = opened.status.st_dev;
        inode_ = opened.status.st_ino;
        nameHolder(fd_.get());
        return Result::taken;
    }
    return Result::held;
}

void LockFile::unlock()
{
    if (!fd_) return;
    // Removed while still held, so nobody takes a file on its way out.
    if (isAt(path_, device_, inode_)) ::unlink(path_.c_str());
    fd_.reset();
}

}  // namespace lumetry
