#include "probe/disk/FolderStack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::openDescriptors;
using testing::TempTree;

FolderStack stackAt(const std::string& top, unsigned held)
{
    return FolderStack(FileDescriptor(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), top, held);
}

ino_t inodeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Holding two folders open, the way back up opens the ones let go again
// and finds each where it was entered.
TEST(FolderStack, GoesDownAndBackUpHoldingFewFolders)
{
    TempTree t;
    t.dir("top/a/b/c");
    FolderStack stack = stackAt(t.path("top"), 2);
    ASSERT_EQ(stack.error(), 0);
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(stack.enter(name), 0) << name;
    EXPECT_EQ(stack.depth(), 3u);
    EXPECT_EQ(stack.path(), t.path("top/a/b/c"));
    EXPECT_EQ(stack.name(), "c");
    for (const char* name : {"top/a/b", "top/a", "top"}) {
        ASSERT_EQ(stack.leave(), 0) << name;
        EXPECT_EQ(stack.identity().inode, inodeOf(t.path(name))) << name;
        EXPECT_EQ(stack.path(), t.path(name));
    }
    EXPECT_EQ(stack.leave(), EINVAL);
}

// A walk goes up and down many times (every branch of a tree): a folder
// opened again on the way up is let go again on the next way down, so no
// more than the held folders are ever open.
TEST(FolderStack, GoingUpAndDownAgainStillHoldsFewFolders)
{
    TempTree t;
    constexpr unsigned held = 4;
    constexpr int depth = 12;
    std::string chain = "top";
    for (int i = 0; i < depth; ++i) chain += "/d";
    t.dir(chain);
    const std::size_t before = openDescriptors();
    FolderStack stack = stackAt(t.path("top"), held);
    std::size_t mostOpen = 0;
    const auto walk = [&](int steps, bool down) {
        for (int i = 0; i < steps; ++i) {
            ASSERT_EQ(down ? stack.enter("d") : stack.leave(), 0);
            mostOpen = std::max(mostOpen, openDescriptors() - before);
        }
    };
    // Up past the held folders, so that some are opened again, and down.
    walk(depth, true);
    walk(held + 1, false);
    walk(held + 1, true);
    EXPECT_EQ(stack.path(), t.path(chain));
    walk(depth, false);
    EXPECT_EQ(stack.identity().inode, inodeOf(t.path("top")));
    EXPECT_LE(mostOpen, held);
}

// A folder moved while the walk was below it: the way up is not followed
// to wherever it now leads, and a folder that is no longer the one looked
// at is not entered.
TEST(FolderStack, AFolderMovedMeanwhileStopsTheWalk)
{
    TempTree t;
    t.dir("top/a/b/c");
    t.dir("top/other");
    FolderStack stack = stackAt(t.path("top"), 2);
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(stack.enter(name), 0) << name;
    ASSERT_EQ(::rename(t.path("top/a/b").c_str(), t.path("top/b").c_str()), 0);
    ASSERT_EQ(stack.leave(), 0);       // back in b, still open
    EXPECT_EQ(stack.leave(), ESTALE);  // b's parent is no longer a

    FolderStack again = stackAt(t.path("top"), 2);
    EXPECT_EQ(again.enter("other", 0, inodeOf(t.path("top/b"))), ESTALE);
    EXPECT_EQ(again.depth(), 0u);
    EXPECT_EQ(again.enter("missing"), ENOENT);
}

// A folder let go is opened again only when it is still reached the way it
// was entered: with something mounted over it meanwhile (here the folder
// itself, bound onto itself: the same device and inode), the way up ends
// rather than go on in the other mount.
TEST(FolderStack, AFolderMountedOverMeanwhileStopsTheWayUp)
{
    TempTree t;
    t.dir("top/a/b/c");
    const std::string a = t.path("top/a");
    const int answer = testing::withBindMounts({}, [&] {
        FolderStack stack = stackAt(t.path("top"), 2);
        for (const char* name : {"a", "b", "c"}) {
            if (stack.enter(name) != 0) return 64;
        }
        if (::mount(a.c_str(), a.c_str(), nullptr, MS_BIND, nullptr) != 0) return 255;
        int failures = 0;
        if (stack.leave() != 0) failures |= 1;       // back in b, still open
        if (stack.leave() != ESTALE) failures |= 2;  // a, let go, is now another mount's
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
}

// A mount that can't be read is never taken for the one a folder had, even
// when that one couldn't be read either: the way up through a folder let go
// ends there.
TEST(FolderStack, AMountThatCannotBeReadNeverMatches)
{
    TempTree t;
    t.dir("top/a/b/c");
    const MountId::Reader unreadable = [](const struct statx&, int, const char*) -> std::optional<std::uint64_t> {
        errno = EIO;
        return std::nullopt;
    };
    FolderStack stack(FileDescriptor(::open(t.path("top").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), t.path("top"),
                      2, unreadable);
    ASSERT_EQ(stack.error(), 0);
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(stack.enter(name), 0) << name;
    EXPECT_FALSE(stack.identity().sameMount(stack.identity().mount));
    EXPECT_EQ(stack.leave(), 0);       // back in b, still open
    EXPECT_EQ(stack.leave(), ESTALE);  // a, let go, can't be told from another mount's folder
}

}  // namespace
}  // namespace lumetry
