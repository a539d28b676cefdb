#pragma once

#include <sys/types.h>

#include <string>

namespace lumetry {

// Deletes for good through descriptors: a symbolic link is removed as a link
// and never followed, and no folder on another device is entered.
namespace RemoveTree {

// Removes `name` inside the folder open at `parentFd`, with everything in it.
// Returns 0, or the errno of the first failure (EXDEV for a folder on
// another device than `device`), leaving the rest in place.
int removeAt(int parentFd, const std::string& name, dev_t device);

}  // namespace RemoveTree

}  // namespace lumetry
