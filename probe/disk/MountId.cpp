/*
 * Gets a mount id from a statx status, and from name_to_handle_at where the reply's mask lacks
 * STATX_MNT_ID. The public functions share one helper and differ in the flags they give it: the
 * open folder itself, a name with no link followed, or a path with links followed. A status that
 * already holds the id is answered without a call.
 */
#include "probe/disk/MountId.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "probe/linux/KernelCalls.h"

namespace lumetry::MountId {

namespace {

// The errno of a call that just failed.
int failure() { return errno != 0 ? errno : EIO; }

std::optional<std::uint64_t> read(int dirFd, const char* name, int flags, int& error)
{
    error = 0;
    struct statx sx;
    if (KernelCalls::status(dirFd, name, flags, STATX_MNT_ID, sx) != 0) {
        error = failure();
        return std::nullopt;
    }
    if (sx.stx_mask & STATX_MNT_ID) return sx.stx_mnt_id;
    // Kernels before 5.8 don't say; name_to_handle_at does.
    struct {
        struct file_handle handle;
        unsigned char bytes[MAX_HANDLE_SZ];
    } buffer{};
    // The call reads the handle's capacity from here and fails with EOVERFLOW if it is too small.
    buffer.handle.handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    // The defaults are opposite: statx follows a link unless told not to, name_to_handle_at only
    // when told to. So flags of 0 become AT_SYMLINK_FOLLOW.
    const int handleFlags =
        (flags & AT_EMPTY_PATH) ? AT_EMPTY_PATH : ((flags & AT_SYMLINK_NOFOLLOW) ? 0 : AT_SYMLINK_FOLLOW);
    if (::name_to_handle_at(dirFd, name, &buffer.handle, &mount, handleFlags) != 0) {
        error = failure();
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(mount);
}

}  // namespace

std::optional<std::uint64_t> at(int dirFd, const char* name, int& error)
{
    if (name == nullptr || name[0] == 0) return read(dirFd, "", AT_EMPTY_PATH, error);
    return read(dirFd, name, AT_SYMLINK_NOFOLLOW, error);
}

std::optional<std::uint64_t> at(int dirFd, const char* name)
{
    int error = 0;
    return at(dirFd, name, error);
}

std::optional<std::uint64_t> of(const struct statx& status, int dirFd, const char* name)
{
    if (status.stx_mask & STATX_MNT_ID) return status.stx_mnt_id;
    return at(dirFd, name);
}

std::optional<std::uint64_t> of(const char* path)
{
    int error = 0;
    return read(AT_FDCWD, path, 0, error);
}

}  // namespace lumetry::MountId
