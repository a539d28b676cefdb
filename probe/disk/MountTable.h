#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lumetry {

// The folders where a file system is mounted, as the kernel's mount table
// lists them. A walk that stays on one file system stops at these; a folder
// on another device that is no mount point (a btrfs subvolume) is part of
// the same file system.
class MountTable {
public:
    // None when the table can't be read, or lists no mount at "/": every
    // process sees one there, so such a list (an empty file, a piece of one)
    // is not the whole of it.
    static std::optional<MountTable> read(const std::string& mountinfo = "/proc/self/mountinfo");
    // The same, but only the kernel's own list: one read from a file that
    // isn't on /proc (a copy mounted over it, taken before some mount) is
    // none, as an unreadable one is.
    static std::optional<MountTable> readKernelList(const std::string& mountinfo = "/proc/self/mountinfo");
    // The text of a mountinfo file: the first field of each line, and the
    // fifth with the kernel's octal escapes ("\040" for a space) undone.
    static MountTable parse(std::string_view text);

    // Whether the table lists the mount of this id, as MountId reads it. A
    // list of another mount namespace (a copy kept from before this one was
    // made) names none of this one's mounts by their ids.
    bool lists(std::uint64_t mountId) const { return ids_.contains(mountId); }

    bool isMountPoint(const std::string& path) const { return points_.contains(path); }
    // Whether some mount point has `name` as its last component: a folder of
    // any other name is none, which a deep walk tells without its path.
    bool mayBeMountPoint(std::string_view name) const { return names_.contains(std::string(name)); }
    // A mount point that is `path` or lies inside it, compared by whole
    // components ("/a/bc" is not inside "/a/b"); the first in name order.
    // The kernel lists a mount whatever the rights on the folders above it,
    // so this sees what a walk that can't enter a folder can't.
    std::optional<std::string> mountAtOrBelow(std::string_view path) const;

private:
    std::unordered_set<std::uint64_t> ids_;
    std::unordered_set<std::string> points_;
    std::unordered_set<std::string> names_;
};

}  // namespace lumetry
