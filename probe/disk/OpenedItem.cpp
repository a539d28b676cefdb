#include "probe/disk/OpenedItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "core/base/PathParts.h"
#include "probe/OpenToRead.h"
#include "probe/RenameNoReplace.h"
#include "probe/disk/MountId.h"

namespace lumetry {

std::optional<OpenedItem> OpenedItem::open(const std::string& path, int& error)
{
    error = 0;
    if (path.empty() || path[0] != '/') {
        error = EINVAL;
        return std::nullopt;
    }
    // "." and empty pieces mean nothing, ".." is refused.
    const std::vector<std::string_view> parts = PathParts::pieces(path);
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) {
        error = EINVAL;
        return std::nullopt;
    }
    if (parts.empty()) {
        error = EINVAL;  // the root folder itself has no parent to act through
        return std::nullopt;
    }
    // Folders on the way are opened as paths: that needs only the right to
    // pass through them (as the path lookup itself would), not to list them.
    FileDescriptor fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        error = errno;
        return std::nullopt;
    }
    std::vector<std::uint64_t> wayMounts;
    wayMounts.reserve(parts.size());
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        wayMounts.push_back(MountId::at(fd.get(), "").value_or(0));
        fd.reset(::openat(fd.get(), std::string(parts[i]).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            error = errno;
            return std::nullopt;
        }
    }
    OpenedItem item;
    item.parentFd_ = std::move(fd);
    item.name_ = parts.back();
    item.path_ = path;
    const int parentFd = item.parentFd_.get();
    item.itemFd_.reset(::openat(parentFd, item.name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat parent;
    if (!item.itemFd_ || ::fstat(parentFd, &parent) != 0 || ::fstat(item.itemFd_.get(), &item.status_) != 0) {
        error = errno;
        return std::nullopt;
    }
    item.parentDevice_ = parent.st_dev;
    // Unknown mounts count as different ones, so nothing is moved or deleted on a guess.
    item.parentMount_ = MountId::at(parentFd, "").value_or(0);
    wayMounts.push_back(item.parentMount_);
    item.wayMounts_ = std::move(wayMounts);
    item.mount_ = MountId::at(item.itemFd_.get(), "").value_or(~std::uint64_t{0});
    return item;
}

bool OpenedItem::onOneMountFrom(std::size_t depth) const
{
    if (depth > wayMounts_.size()) return false;
    const std::uint64_t top = depth < wayMounts_.size() ? wayMounts_[depth] : mount_;
    if (top == 0 || mount_ != top) return false;
    return std::all_of(wayMounts_.begin() + static_cast<std::ptrdiff_t>(depth), wayMounts_.end(),
                       [top](std::uint64_t mount) { return mount == top; });
}

int OpenedItem::openFolder() const
{
    // An O_PATH descriptor can't be read: the one held is opened again
    // through /proc, which reaches that very item, whatever its name holds now.
    const std::string held = "/proc/self/fd/" + std::to_string(itemFd_.get());
    return openToRead(AT_FDCWD, held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, status_.st_uid);
}

bool OpenedItem::unchanged() const { return isAt(parentFd_.get(), name_); }

bool OpenedItem::isAt(int dirFd, const std::string& name) const
{
    struct stat now;
    if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return now.st_dev == status_.st_dev && now.st_ino == status_.st_ino;
}

int OpenedItem::takeTo(int toDirFd, const std::string& toName, bool& putBack) const
{
    return take(parentFd_.get(), name_, toDirFd, toName, putBack);
}

int OpenedItem::bringBack(int fromDirFd, const std::string& fromName, bool& putBack) const
{
    return take(fromDirFd, fromName, parentFd_.get(), name_, putBack);
}

int OpenedItem::take(int fromDirFd, const std::string& fromName, int toDirFd, const std::string& toName,
                     bool& putBack) const
{
    putBack = true;
    if (const int error = renameNoReplace(fromDirFd, fromName.c_str(), toDirFd, toName.c_str()); error != 0)
        return error == ENOENT ? ESTALE : error;
    if (isAt(toDirFd, toName)) return 0;
    putBack = renameNoReplace(toDirFd, toName.c_str(), fromDirFd, fromName.c_str()) == 0;
    return ESTALE;
}

}  // namespace lumetry
