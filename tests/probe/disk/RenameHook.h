#pragma once

#include <functional>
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

}  // namespace lumetry::testing
