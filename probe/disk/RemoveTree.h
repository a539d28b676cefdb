#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "probe/disk/MountId.h"

namespace lumetry {

class OpenedItem;

// Deletes for good through descriptors: a symbolic link is removed as a link
// and never followed, and no folder on another device or mount is entered.
namespace RemoveTree {

// Asked for every folder inside, before it is entered, with the folder
// holding it (its path, the item's `path` followed by the names on the way,
// and its depth, 0 for the item) and its name; false stops. The walk is
// depth first, so a check may keep what it found per depth.
using FolderCheck = std::function<bool(const std::string& folder, std::size_t depth, const std::string& name)>;

// Removes `name` inside the folder open at `parentFd`, with everything in it.
// Returns 0, or the errno of the first failure (EXDEV for a folder on
// another device than `device` or another mount than `parentFd`, ECANCELED
// when `check` refused a folder), leaving the rest in place.
// A mount that can't be read (`mounts` answers none) counts as another
// mount: the removal stops there.
int removeAt(int parentFd, const std::string& name, dev_t device);
int removeAt(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check,
             MountId::Reader mounts = MountId::of);
// What a removal of a held item left and gave back, whatever its answer.
struct Report {
    // Where the name held another item that couldn't be put back: the name
    // it is under now, in the same folder.
    std::string strandedAs;
    // Where what is left of the item couldn't go back (its name made again
    // meanwhile, a rename refused): the name the rest is under, in the same
    // folder.
    std::string leftAs;
    // The path inside the item ("http/b/blob") of what stopped it: a folder
    // the check refused, an entry that wouldn't go; empty when nothing
    // inside did.
    std::string stoppedAt;
    // What went back to the disk: the folders removed and each file whose
    // last name was removed, by its link count just before.
    std::uint64_t freed = 0;
};

// The same for the item `item` holds, by its path, and only while its name
// still holds that item: ESTALE when it holds another, or nothing, or loses
// it before the end. The item is first renamed to a name of our own in its
// folder (LeftoverName, carrying its own) and judged by what that took; a
// folder is emptied through the item held, and what a failure leaves of it
// goes back under its name, when that still holds nothing. A folder inside
// of the user's own that forbids removing its entries (Go and Bazel make
// theirs read-only) is made writable, through the folder held, just before
// its entries go.
int removeAt(const OpenedItem& item, const FolderCheck& check = {}, MountId::Reader mounts = MountId::of,
             Report* report = nullptr);

// Whether anything at `name` inside the folder open at `parentFd`, the item
// itself included, is on another mount than `parentFd` (a bind mount of a
// folder of the same file system, say), or can't be told. Looked at before
// a removal so that it is refused before anything is gone.
bool holdsOtherMount(int parentFd, const std::string& name);

}  // namespace RemoveTree

}  // namespace lumetry
