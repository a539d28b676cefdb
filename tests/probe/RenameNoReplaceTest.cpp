/*
 * Runs two ways of renaming through the same checks: a move to a free name returns 0 and carries
 * the contents along, while a taken name returns EEXIST and leaves both sides in place. ways()
 * pairs each function with a label, and the first two tests loop over that table, printing the
 * label when a check fails. The last test calls renameOverClaim directly and looks for leftovers
 * after a failed move.
 */
#include "probe/RenameNoReplace.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/probe/TempDir.h"

namespace lumetry {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A file that can't be opened reads as an empty string, so a missing one fails the comparison with
// the expected text.
std::string contentsOf(const std::string& p)
{
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Rename = std::function<int(int, const char*, int, const char*)>;

// The kernel's way and the fallback for file systems without it promise the
// same: a move to a free name, never a replacement.
const std::vector<std::pair<const char*, Rename>>& ways()
{
    static const std::vector<std::pair<const char*, Rename>> all = {
        {"RENAME_NOREPLACE", renameNoReplace},
        {"claim", renameOverClaim},
    };
    return all;
}

TEST(RenameNoReplace, MovesFilesAndFoldersToAFreeName)
{
    for (const auto& [way, rename] : ways()) {
        TempDir d;
        d.write("file", "data");
        d.write("folder/inner", "kept");
        d.symlink("nowhere", "link");
        EXPECT_EQ(rename(AT_FDCWD, (d / "file").c_str(), AT_FDCWD, (d / "moved-file").c_str()), 0) << way;
        EXPECT_EQ(rename(AT_FDCWD, (d / "folder").c_str(), AT_FDCWD, (d / "moved-folder").c_str()), 0) << way;
        EXPECT_EQ(rename(AT_FDCWD, (d / "link").c_str(), AT_FDCWD, (d / "moved-link").c_str()), 0) << way;
        EXPECT_EQ(contentsOf(d / "moved-file"), "data") << way;
        EXPECT_EQ(contentsOf(d / "moved-folder/inner"), "kept") << way;
        // Asked of the link itself: exists() follows links, and with the target missing it would
        // be false even after a good move.
        EXPECT_TRUE(fs::is_symlink(d / "moved-link")) << way;
        EXPECT_FALSE(fs::exists(d / "file") || fs::exists(d / "folder")) << way;
    }
}

TEST(RenameNoReplace, NeverReplacesWhatIsThere)
{
    for (const auto& [way, rename] : ways()) {
        for (const char* source : {"file", "folder"}) {
            TempDir d;
            d.write("file", "data");
            d.write("folder/inner", "mine");
            d.write("taken-file", "theirs");
            d.mkdir("taken-empty-folder");
            d.write("taken-folder/x", "theirs");
            d.symlink("nowhere", "taken-dangling-link");
            // Plain rename() would let a file replace taken-file or the dangling link, and a
            // folder replace the empty folder; other pairs would fail with codes such as EISDIR or
            // ENOTDIR. Here all eight pairs of source and target must give EEXIST.
            for (const char* target : {"taken-file", "taken-empty-folder", "taken-folder", "taken-dangling-link"}) {
                EXPECT_EQ(rename(AT_FDCWD, (d / source).c_str(), AT_FDCWD, (d / target).c_str()), EEXIST)
                    << way << ": " << source << " onto " << target;
            }
            EXPECT_TRUE(fs::exists(d / source)) << way;
            EXPECT_EQ(contentsOf(d / "taken-file"), "theirs") << way;
            // Had the source folder replaced this one, inner would be in it.
            EXPECT_TRUE(fs::is_empty(d / "taken-empty-folder")) << way;
            EXPECT_TRUE(fs::is_symlink(d / "taken-dangling-link")) << way;
        }
    }
}

// A claim made for a move that then fails is taken back.
TEST(RenameNoReplace, AFailedMoveLeavesNoClaimBehind)
{
    TempDir d;
    d.mkdir("folder");
    // A folder can't move into itself; the claim was made inside it.
    EXPECT_EQ(renameOverClaim(AT_FDCWD, (d / "folder").c_str(), AT_FDCWD, (d / "folder/inside").c_str()), EINVAL);
    EXPECT_TRUE(fs::is_empty(d / "folder"));
    EXPECT_EQ(renameOverClaim(AT_FDCWD, (d / "missing").c_str(), AT_FDCWD, (d / "target").c_str()), ENOENT);
    EXPECT_FALSE(fs::exists(d / "target"));
}

}  // namespace
}  // namespace lumetry
