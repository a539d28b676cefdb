#pragma once

#include <cstdint>
#include <optional>

namespace lumetry {

// The one way a file or folder of the user's is opened to be read. Reading
// marks it used (its access time), which the disk map shows as "Last used"
// and tools that age caches go by, so the kernel is asked to leave that
// time alone (O_NOATIME). It allows that for the owner's own files, or a
// process that may act for any owner, and refuses (EPERM) elsewhere, where
// the open is made plainly. `name` is relative to `dirFd` (AT_FDCWD for a
// path). An `owner` a listing already told spares the refused attempt at
// another user's folder. A descriptor, or -1 with errno set.
int openToRead(int dirFd, const char* name, int flags, std::optional<std::uint32_t> owner = std::nullopt);

}  // namespace lumetry
