#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "probe/FileDescriptor.h"

namespace lumetry {

// An item reached through a descriptor of its parent folder, opened one
// component at a time without following any symbolic link on the way, and
// held open itself from the check to the act: held, its inode can't be freed,
// so its number is handed to no file made later. What its name holds is
// renamed or removed through `parentFd` only while it is still this item.
class OpenedItem {
public:
    // `path` must be absolute. On failure `error` holds the errno: ELOOP or
    // ENOTDIR when a component is a symbolic link.
    static std::optional<OpenedItem> open(const std::string& path, int& error);

    int parentFd() const { return parentFd_.get(); }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    // The item itself, as an O_PATH descriptor (a link is the link); what is
    // read of it is read through this.
    int fd() const { return itemFd_.get(); }
    const struct stat& status() const { return status_; }
    // Whether the item is the top of another mount than its folder's (a
    // mount point, a bind mount of the same file system included): it can't
    // be moved, and deleting it would reach into what is mounted there. A
    // file is told by its mount alone: an overlay's files report the device
    // of the layer they lie in.
    bool isMountTop() const
    {
        return mount_ != parentMount_ || (S_ISDIR(status_.st_mode) && status_.st_dev != parentDevice_);
    }
    // The device of the file system the item lies on: a folder's own, a
    // file's folder's (an overlay's files report their layer's).
    dev_t device() const { return S_ISDIR(status_.st_mode) ? status_.st_dev : parentDevice_; }
    // The mount the item is reached through; 0 when it can't be read.
    std::uint64_t mount() const { return mount_; }
    // Whether the folder `depth` components down the path (0 for "/") and
    // everything on the way below it, the item included, are on one mount.
    bool onOneMountFrom(std::size_t depth) const;

    // The item held, opened again as a folder to read; -1 with errno set.
    int openFolder() const;
    // Whether its name still holds the item held (device and inode, a
    // number no other file can have meanwhile).
    bool unchanged() const;
    // Takes what its name holds to `toName` in the folder open at `toDirFd`
    // (never over anything) and keeps it there only while it is the item
    // held: what else the name held by then (a file another program renamed
    // there, say) goes back. A look before a rename by name leaves a gap for
    // such a swap; judging what the rename took leaves none. 0 when the item
    // held is at `toName` now; ESTALE when the name held another or nothing;
    // else the rename's errno. `putBack` is false only when something else
    // was taken and couldn't be put back: it is still at `toName`.
    int takeTo(int toDirFd, const std::string& toName, bool& putBack) const;
    // The way back: takes what `fromName` in the folder open at `fromDirFd`
    // holds to the item's own name, never over anything, and keeps it there
    // only while it is the item held; anything else goes back to `fromName`.
    // 0, ESTALE or the rename's errno (EEXIST when the name was made again
    // meanwhile), as takeTo answers.
    int bringBack(int fromDirFd, const std::string& fromName, bool& putBack) const;
    // Whether the item at `name` in the folder open at `dirFd` is the one held.
    bool isAt(int dirFd, const std::string& name) const;

private:
    OpenedItem() = default;
    int take(int fromDirFd, const std::string& fromName, int toDirFd, const std::string& toName, bool& putBack) const;
    FileDescriptor parentFd_;
    FileDescriptor itemFd_;
    std::string name_;
    std::string path_;
    struct stat status_ {};
    dev_t parentDevice_ = 0;
    std::uint64_t mount_ = 0;
    std::uint64_t parentMount_ = 0;
    // Of every folder on the way, from "/" to the parent; 0 when unknown.
    std::vector<std::uint64_t> wayMounts_;
};

}  // namespace lumetry
