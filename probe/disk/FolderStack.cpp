/*
 * Walks down and up a folder tree with one open descriptor per level, closing those farthest up
 * once too many are held. Entering opens a child through the current folder and records its
 * identity; leaving drops the last level, first reopening a closed parent through ".." and
 * checking it against that record. Closed levels form one run from the top, so a single index
 * tells them from open ones.
 */
#include "probe/disk/FolderStack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>

#include "probe/OpenToRead.h"
#include "probe/disk/MountId.h"
#include "probe/linux/KernelCalls.h"

namespace lumetry {

namespace {

constexpr int openFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

// With at least two held, a folder just entered still has its parent open, so backing out of it
// needs no reopening.
FolderStack::FolderStack(FileDescriptor top, std::string path, unsigned heldFolders, MountId::Reader mounts)
    : path_(std::move(path)), held_(std::max(heldFolders, 2u)), mounts_(mounts)
{
    Level level{.fd = std::move(top), .identity = {}, .pathLength = 0};
    error_ = level.fd ? examine(level.fd.get(), level.identity) : EBADF;
    levels_.push_back(std::move(level));
}

int FolderStack::examine(int fd, Identity& identity) const
{
    // One call for all three: a walk examines every folder twice.
    struct statx sx;
    if (KernelCalls::status(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_MNT_ID, sx) != 0) return errno;
    identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    identity.inode = sx.stx_ino;
    identity.mount = mounts_(sx, fd, "");
    return 0;
}

std::string FolderStack::name() const
{
    // With top "/data" and "a", "b" entered, the last level's length is 7, which gives "b";
    // below() starts from level 1's length, 5, and gives "a/b".
    if (levels_.size() < 2) return {};
    return path_.substr(levels_.back().pathLength + 1);
}

std::string FolderStack::below(std::string_view name) const
{
    std::string out = levels_.size() < 2 ? std::string() : path_.substr(levels_[1].pathLength + 1);
    if (!name.empty()) {
        if (!out.empty()) out += '/';
        out += name;
    }
    return out;
}

int FolderStack::enter(const std::string& name, std::optional<std::uint32_t> owner)
{
    FileDescriptor fd(openToRead(this->fd(), name.c_str(), openFlags, owner));
    if (!fd) return errno;
    Level level{.fd = std::move(fd), .identity = {}, .pathLength = path_.size()};
    // Nothing is recorded until this succeeds, so a failure leaves the walk where it was.
    if (const int error = examine(level.fd.get(), level.identity); error != 0) return error;
    levels_.push_back(std::move(level));
    path_ += '/';
    path_ += name;
    // The folder farthest up is let go first: it is needed last.
    if (levels_.size() - firstOpen_ > held_) levels_[firstOpen_++].fd.reset();
    return 0;
}

int FolderStack::enter(const std::string& name, dev_t device, ino_t inode, std::optional<std::uint32_t> owner)
{
    if (const int error = enter(name, owner); error != 0) return error;
    if (identity().device == device && identity().inode == inode) return 0;
    leave();
    return ESTALE;
}

int FolderStack::leave()
{
    if (levels_.size() < 2) return EINVAL;
    Level& parent = levels_[levels_.size() - 2];
    if (!parent.fd) {
        FileDescriptor above(openToRead(fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!above) return errno;
        Identity found;
        if (const int error = examine(above.get(), found); error != 0) return error;
        // An unreadable mount, then or now, counts as a mismatch; the walk then stays in the
        // child.
        if (found.device != parent.identity.device || found.inode != parent.identity.inode ||
            !found.sameMount(parent.identity.mount)) {
            return ESTALE;
        }
        parent.fd = std::move(above);
        --firstOpen_;
    }
    // The length is stored in the level being left, so the path is cut before that level goes.
    path_.resize(levels_.back().pathLength);
    levels_.pop_back();
    return 0;
}

}  // namespace lumetry
