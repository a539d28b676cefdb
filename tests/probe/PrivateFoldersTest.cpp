/*
 * Checks that creating a nested path gives the new folders mode 0700, keeps an existing parent's
 * mode, and returns ENOTDIR when a file is in the way.
 */
#include "probe/PrivateFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "tests/probe/TempDir.h"
#include "tests/support/FileMode.h"

namespace lumetry {
namespace {

using test::modeOf;
using test::TempDir;

TEST(PrivateFolders, MakesWhatIsMissingAndLeavesWhatIsThere)
{
    TempDir d;
    // Opened to others first, so that tightening a folder already there would show below.
    ASSERT_EQ(::chmod(d.str().c_str(), 0755), 0);
    EXPECT_EQ(makePrivateFolders(d / "a/b/c"), 0);
    EXPECT_EQ(modeOf(d / "a"), "0700");
    EXPECT_EQ(modeOf(d / "a/b/c"), "0700");
    EXPECT_EQ(modeOf(d.str()), "0755");
    EXPECT_EQ(makePrivateFolders(d / "a/b/c"), 0);

    d.write("file", "in the way");
    EXPECT_EQ(makePrivateFolders(d / "file"), ENOTDIR);
    EXPECT_EQ(makePrivateFolders(d / "file/below"), ENOTDIR);
}

}  // namespace
}  // namespace lumetry
