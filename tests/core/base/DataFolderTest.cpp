/*
 * Checks the paths built from a home folder for the current and the former data folder, and the
 * rule that decides on a move from which of the two exist. The inputs are plain strings and flags,
 * so neither folder has to be on the disk.
 */
#include "core/base/DataFolder.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(DataFolderTest, PathsAreConcatenatedAsGiven)
{
    using namespace DataFolder;
    EXPECT_EQ(path("/Users/me", macLayout), "/Users/me/Library/Application Support/Lumetry");
    EXPECT_EQ(formerPath("/Users/me", macLayout), "/Users/me/Library/Application Support/Quillfen");
    // The home's trailing slash is kept and doubled, so two spellings of one home give paths that
    // differ as text.
    EXPECT_EQ(path("/Users/me/", macLayout), "/Users/me//Library/Application Support/Lumetry");
    EXPECT_EQ(path("/home/me"), "/home/me/.local/share/Lumetry");
    EXPECT_EQ(formerPath("/home/me"), "/home/me/.local/share/Quillfen");
    EXPECT_EQ(path("/home/me/"), "/home/me//.local/share/Lumetry");
}

TEST(DataFolderTest, ProtectedPathsListCurrentThenFormer)
{
    EXPECT_EQ(DataFolder::protectedPaths("/home/me"),
              (std::vector<std::string>{"/home/me/.local/share/Lumetry", "/home/me/.local/share/Quillfen"}));
    EXPECT_EQ(DataFolder::protectedPaths("/Users/me", DataFolder::macLayout).front(),
              "/Users/me/Library/Application Support/Lumetry");
}

TEST(DataFolderTest, MoveRule)
{
    struct Case {
        bool former, current;
        DataFolderMove expected;
    };
    for (Case c : {Case{false, false, DataFolderMove::nothingToMove}, Case{false, true, DataFolderMove::nothingToMove},
                   Case{true, false, DataFolderMove::move}, Case{true, true, DataFolderMove::keepBoth}}) {
        // The current flag goes first, the reverse of the struct's order. Both are bools, so a
        // swap would compile and turn the move row into nothingToMove.
        EXPECT_EQ(DataFolder::move(c.current, c.former), c.expected) << c.former << c.current;
    }
}

}  // namespace
}  // namespace lumetry
