#include "probe/disk/OpenedItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "probe/disk/MountId.h"

namespace lumetry {

std::optional<OpenedItem> OpenedItem::open(const std::string& path, int& error)
{
    error = 0;
    if (path.empty() || path[0] != '/') {
        error = EINVAL;
        return std::nullopt;
    }
    // Split into components; "." and empty pieces mean nothing, ".." is refused.
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string piece = path.substr(start, end - start);
        if (piece == "..") {
            error = EINVAL;
            return std::nullopt;
        }
        if (!piece.empty() && piece != ".") parts.push_back(std::move(piece));
        start = end + 1;
    }
    if (parts.empty()) {
        error = EINVAL;  // the root folder itself has no parent to act through
        return std::nullopt;
    }
    // Folders on the way are opened as paths: that needs only the right to
    // pass through them (as the path lookup itself would), not to list them.
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(fd, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int openError = errno;
        ::close(fd);
        if (next < 0) {
            error = openError;
            return std::nullopt;
        }
        fd = next;
    }
    OpenedItem item;
    item.parentFd_ = fd;
    item.name_ = parts.back();
    item.path_ = path;
    struct stat parent;
    if (::fstat(fd, &parent) != 0 || ::fstatat(fd, item.name_.c_str(), &item.status_, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return std::nullopt;  // the destructor closes fd
    }
    item.parentDevice_ = parent.st_dev;
    // Unknown mounts count as different ones, so nothing is moved or deleted on a guess.
    item.parentMount_ = MountId::at(fd, "").value_or(0);
    item.mount_ = MountId::at(fd, item.name_.c_str()).value_or(~std::uint64_t{0});
    return item;
}

OpenedItem::OpenedItem(OpenedItem&& other) noexcept
    : parentFd_(std::exchange(other.parentFd_, -1)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      status_(other.status_),
      parentDevice_(other.parentDevice_),
      mount_(other.mount_),
      parentMount_(other.parentMount_)
{
}

OpenedItem& OpenedItem::operator=(OpenedItem&& other) noexcept
{
    if (this != &other) {
        if (parentFd_ >= 0) ::close(parentFd_);
        parentFd_ = std::exchange(other.parentFd_, -1);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        status_ = other.status_;
        parentDevice_ = other.parentDevice_;
        mount_ = other.mount_;
        parentMount_ = other.parentMount_;
    }
    return *this;
}

OpenedItem::~OpenedItem()
{
    if (parentFd_ >= 0) ::close(parentFd_);
}

int OpenedItem::openFolder() const
{
    return ::openat(parentFd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool OpenedItem::unchanged() const
{
    struct stat now;
    if (::fstatat(parentFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return now.st_dev == status_.st_dev && now.st_ino == status_.st_ino;
}

}  // namespace lumetry
