#include "probe/disk/FolderStack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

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

}  // namespace
}  // namespace lumetry
