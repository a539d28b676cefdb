/*
 * Stands in for renameat2 and unlinkat in the test program, so a test can run code just before the
 * call or make it fail. The scoped objects fill static slots, one hook and one failure for each
 * call. The two functions read those slots in order: hook, then failure by name, then the kernel.
 * Destructors empty a slot rather than restore what it held, so two live objects of one kind would
 * share it.
 */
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

// Set while the hook runs, so a rename the hook makes goes straight on instead of calling the hook
// again without end. It is per thread: a rename on another thread still meets the hook.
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

UnlinkHook& unlinkHook()
{
    static UnlinkHook hook;
    return hook;
}

Failure& unlinkFailure()
{
    static Failure failure;
    return failure;
}

// An error of 0 means no failure is set, so an emptied slot matches nothing. Both "/a/b.txt" and
// "b.txt" match the name "b.txt".
bool named(const Failure& failure, const char* path)
{
    const char* last = std::strrchr(path, '/');
    return failure.error != 0 && failure.to == (last ? last + 1 : path);
}

}  // namespace

ScopedRenameHook::ScopedRenameHook(RenameHook hook) { renameHook() = std::move(hook); }

ScopedRenameHook::~ScopedRenameHook() { renameHook() = {}; }

ScopedRenameFailure::ScopedRenameFailure(std::string to, int error) { renameFailure() = Failure{std::move(to), error}; }

ScopedRenameFailure::~ScopedRenameFailure() { renameFailure() = {}; }

ScopedUnlinkHook::ScopedUnlinkHook(UnlinkHook hook) { unlinkHook() = std::move(hook); }

ScopedUnlinkHook::~ScopedUnlinkHook() { unlinkHook() = {}; }

ScopedUnlinkFailure::ScopedUnlinkFailure(std::string name, int error)
{
    unlinkFailure() = Failure{std::move(name), error};
}

ScopedUnlinkFailure::~ScopedUnlinkFailure() { unlinkFailure() = {}; }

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
    if (named(renameFailure(), to)) {
        errno = renameFailure().error;
        return -1;
    }
    // Goes by number, since calling renameat2 by name would come back here. syscall() sets errno
    // and returns -1 on failure, as callers expect.
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

// Stands in for the C library's unlinkat the same way.
extern "C" int unlinkat(int dir, const char* path, int flags) noexcept
{
    using namespace lumetry::testing;
    if (unlinkHook()) unlinkHook()(dir, path, flags);
    if (named(unlinkFailure(), path)) {
        errno = unlinkFailure().error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_unlinkat, dir, path, flags));
}
