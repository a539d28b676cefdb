#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace lumetry {

// Deletes for good through descriptors: a symbolic link is removed as a link
// and never followed, and no folder on another device is entered.
namespace RemoveTree {

// Asked with the path of every folder inside, before it is entered (the path
// is the item's `path` followed by the names on the way); false stops.
using FolderCheck = std::function<bool(const std::string& path, const std::string& name)>;

// Removes `name` inside the folder open at `parentFd`, with everything in it.
// Returns 0, or the errno of the first failure (EXDEV for a folder on
// another device than `device`, ECANCELED when `check` refused a folder),
// leaving the rest in place.
int removeAt(int parentFd, const std::string& name, dev_t device);
int removeAt(int parentFd, const std::string& name, dev_t device, const std::string& path,
             const FolderCheck& check);

}  // namespace RemoveTree

}  // namespace lumetry
