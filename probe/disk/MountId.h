#pragma once

#include <cstdint>
#include <optional>

struct statx;

namespace lumetry {

// Which mount a file or folder is reached through. A bind mount of a folder
// of the same file system shares its device number, so only this tells a
// bind-mounted folder from an ordinary one.
namespace MountId {

// The mount of `name` inside the folder open at `dirFd`, not following a
// link at `name`; with an empty name, of `dirFd` itself. None when it can't
// be read.
std::optional<std::uint64_t> at(int dirFd, const char* name);
// The same, with the errno of the call that failed in `error` (0 on success).
std::optional<std::uint64_t> at(int dirFd, const char* name, int& error);

// The mount a status read with STATX_MNT_ID names; where the kernel didn't
// fill it in, read again for `name` inside `dirFd` as at() does.
std::optional<std::uint64_t> of(const struct statx& status, int dirFd, const char* name);

// How a walk reads a mount from a status it holds: of() above, or in tests
// one that fails. None (errno set) when it can't be read, which a walk takes
// for another mount, never the same one.
using Reader = std::optional<std::uint64_t> (*)(const struct statx& status, int dirFd, const char* name);

// The mount of an absolute path, following links.
std::optional<std::uint64_t> of(const char* path);

}  // namespace MountId

}  // namespace lumetry
