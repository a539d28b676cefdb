#pragma once

#include <functional>
#include <string>
#include <utility>

namespace lumetry::testing {

// Called in this process right before each renameat2() (the removal's
// renames), with its arguments, while a ScopedRenameHook is alive: a test
// changes the disk there, between a removal's look and its rename. Renames
// the hook makes itself pass it by.
using RenameHook = std::function<void(int fromDir, const char* from, int toDir, const char* to, unsigned flags)>;

class ScopedRenameHook {
public:
    explicit ScopedRenameHook(RenameHook hook);
    ~ScopedRenameHook();
    ScopedRenameHook(const ScopedRenameHook&) = delete;
    ScopedRenameHook& operator=(const ScopedRenameHook&) = delete;
};

// While alive, every rename to the name `to` (its last piece) fails with
// `error`, as a full disk or a quota would have it fail.
class ScopedRenameFailure {
public:
    ScopedRenameFailure(std::string to, int error);
    ~ScopedRenameFailure();
    ScopedRenameFailure(const ScopedRenameFailure&) = delete;
    ScopedRenameFailure& operator=(const ScopedRenameFailure&) = delete;
};

// Called in this process right before each unlinkat() (the removal's
// unlinks) while a ScopedUnlinkHook is alive: a test sees there the folder
// the entry is removed from as it is then.
using UnlinkHook = std::function<void(int dir, const char* name, int flags)>;

class ScopedUnlinkHook {
public:
    explicit ScopedUnlinkHook(UnlinkHook hook);
    ~ScopedUnlinkHook();
    ScopedUnlinkHook(const ScopedUnlinkHook&) = delete;
    ScopedUnlinkHook& operator=(const ScopedUnlinkHook&) = delete;
};

// While alive, every unlinkat() of the name `name` (its last piece) fails
// with `error`, as a file system that refuses it for a reason of its own
// would (a FUSE server, a security module): nothing a check can see.
class ScopedUnlinkFailure {
public:
    ScopedUnlinkFailure(std::string name, int error);
    ~ScopedUnlinkFailure();
    ScopedUnlinkFailure(const ScopedUnlinkFailure&) = delete;
    ScopedUnlinkFailure& operator=(const ScopedUnlinkFailure&) = delete;
};

}  // namespace lumetry::testing
