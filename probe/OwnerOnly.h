#pragma once

// What Lumetry keeps for the user alone: the history, its lock files and
// the data folder holding them. Whoever else may open a file of ours may
// also hold a lock on it and keep the user's Lumetry from starting.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "probe/FileDescriptor.h"

namespace lumetry::OwnerOnly {

// Whether `mode` gives group and others nothing at all.
bool is(mode_t mode);

// Makes what is open at `fd`, whose status is `st`, this user's alone: a
// plain file 0600, a folder 0700, through that descriptor, so nothing but
// what was checked is changed. A plain file already private is left as it
// is, a folder only when it is 0700 (the owner needs all of one), and one of
// another user is never changed (EPERM). Returns 0 or the errno value.
int make(int fd, const struct stat& st);

// The same for what lies at `path`, when it is a plain file or a folder of
// this user, not a link; anything else there is left as it is (0). Returns
// 0 or the errno value that stopped it.
int makeAt(const std::string& path);

struct OpenedFile {
    FileDescriptor fd;
    struct stat status {};
    // Why it wasn't opened, in words; empty when it was.
    std::string failure;
};

// Opens the plain file of this user at `path` for reading and writing,
// making it when it is missing, and makes it private. A link at its last
// name is never followed, and another user's file is refused, never
// changed.
OpenedFile openFile(const std::string& path);

// The words for a file or folder of another user.
inline constexpr const char* anotherUsers = "it belongs to another user";

}  // namespace lumetry::OwnerOnly
