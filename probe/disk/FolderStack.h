#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "probe/FileDescriptor.h"
#include "probe/disk/MountId.h"

namespace lumetry {

// The folders from the top of a walk down to the one it is in, reached
// through descriptors and never by path, so a walk built on it has no limit
// on depth and needs no recursion. However deep it goes, at most
// `heldFolders` of them stay open: one let go is opened again through its
// child's "..", and only while it is still the folder that was entered (same
// device, inode and mount), so a folder moved meanwhile stops the walk
// rather than lead it elsewhere.
class FolderStack {
public:
    static constexpr unsigned defaultHeld = 64;

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        std::optional<std::uint64_t> mount;  // none when it can't be read

        // Whether `other` is known to be on the same mount: never when
        // either mount can't be read.
        bool sameMount(std::optional<std::uint64_t> other) const { return mount && other && *mount == *other; }
    };

    // `top` is an open folder, taken over; `path` names it. Check `error()`.
    // `mounts` reads each folder's mount.
    FolderStack(FileDescriptor top, std::string path, unsigned heldFolders = defaultHeld,
                MountId::Reader mounts = MountId::of);

    // 0, or the errno that kept the top from being examined.
    int error() const { return error_; }

    // The folder the walk is in, open.
    int fd() const { return levels_.back().fd.get(); }
    const Identity& identity() const { return levels_.back().identity; }
    // 0 at the top.
    std::size_t depth() const { return levels_.size() - 1; }
    // The top's path followed by the names entered.
    const std::string& path() const { return path_; }
    // The current folder's name in its parent; empty at the top.
    std::string name() const;
    // The current folder's path inside the top ("" at the top), or that of
    // `name` inside it: "a/b/name".
    std::string below(std::string_view name = {}) const;

    // Opens the folder `name` inside the current one to be read, never
    // following a link, and makes it current. 0, or the errno: ESTALE when
    // it is no longer the folder of `device` and `inode` a caller looked at.
    // `owner`, where the caller's listing told it, as openToRead takes it.
    int enter(const std::string& name, std::optional<std::uint32_t> owner = std::nullopt);
    int enter(const std::string& name, dev_t device, ino_t inode, std::optional<std::uint32_t> owner = std::nullopt);
    // Makes the parent current again (not at the top). 0, or ESTALE when the
    // parent let go is no longer the folder it was.
    int leave();

private:
    struct Level {
        FileDescriptor fd;
        Identity identity;
        std::size_t pathLength = 0;  // of the parent's path, before "/" + name
    };

    int examine(int fd, Identity& identity) const;

    std::vector<Level> levels_;
    std::string path_;
    unsigned held_;
    MountId::Reader mounts_;
    std::size_t firstOpen_ = 0;  // levels below this one were let go
    int error_ = 0;
};

}  // namespace lumetry
