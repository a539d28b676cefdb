#include "tests/probe/disk/RenameHook.h"

#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace lumetry::testing {

namespace {

RenameHook& renameHook()
{
    static RenameHook hook;
    return hook;
}

thread_local bool inRenameHook = false;

struct Failure {
    std::string to;
    int error = 0;
};

Failure& renameFailure()
{
    static Failure failure;
    return failure;
}

}  // namespace

ScopedRenameHook::ScopedRenameHook(RenameHook hook) { renameHook() = std::move(hook); }

ScopedRenameHook::~ScopedRenameHook() { renameHook() = {}; }

ScopedRenameFailure::ScopedRenameFailure(std::string to, int error) { renameFailure() = Failure{std::move(to), error}; }

ScopedRenameFailure::~ScopedRenameFailure() { renameFailure() = {}; }

}  // namespace lumetry::testing

// Stands in for the C library's renameat2 in the test program, which the
// code under test reaches through it; the kernel's call does the rename.
extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    using namespace lumetry::testing;
    if (renameHook() && !inRenameHook) {
        inRenameHook = true;
        renameHook()(fromDir, from, toDir, to, flags);
        inRenameHook = false;
    }
    if (const Failure& failure = renameFailure(); failure.error != 0) {
        const char* last = std::strrchr(to, '/');
        if (failure.to == (last ? last + 1 : to)) {
            errno = failure.error;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}
