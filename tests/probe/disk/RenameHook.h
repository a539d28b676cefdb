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

}  // namespace lumetry::testing
