/*
 * Runs the storage check flow end to end against temporary folders, then tests its clean-up step,
 * eraseMoved, on its own. The first test compares the exit code and both output streams exactly,
 * then looks at the disk for leftovers. The second builds a trash layout by hand and tries paths
 * that must be refused before the one that must be erased.
 */
#include "app/entry/StorageCheckFlow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "core/storage/RemovalRules.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::ScopedDataHome;
using testing::TempTree;
namespace fs = std::filesystem;

// A missing path counts as empty, so a check passes whether the folder was removed or merely
// cleared.
bool emptyFolder(const std::string& path)
{
    std::error_code ec;
    return !fs::exists(path, ec) || fs::is_empty(path, ec);
}

TEST(StorageCheckFlow, DeletesTwiceLandsOnTheParentAndLeavesNothingBehind)
{
    TempTree t;
    const std::string data = t.dir("data");
    const std::string scratch = t.dir("tmp");
    ScopedDataHome dataHome(data);
    std::ostringstream out, err;
    StorageCheckFlow::Environment env{.temporaryFolder = scratch,
                                      .uuid = [] { return std::string("0F0F0F0F-1111-4222-8333-444455556666"); },
                                      .out = &out,
                                      .err = &err,
                                      .waitScale = 0.5};
    EXPECT_EQ(StorageCheckFlow::run(env), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // Root bypasses permission bits, so a folder can't be made unreadable for it; the expected
    // report differs by effective user.
    const std::string locked = ::geteuid() == 0 ? "not tried with root's rights" : RemovalRules::unseenInside("locked");
    EXPECT_EQ(out.str(), "flow-test ok: 14 MB before, 3 MB after the delete, a second delete worked without Done, "
                         "gone after a new scan\nflow-test refused: the data folder (Lumetry needs it to run); a "
                         "folder holding one that can't be opened (" +
                             locked + ")\n");
    EXPECT_TRUE(emptyFolder(scratch)) << "the scratch root is removed";
    EXPECT_TRUE(emptyFolder(data + "/Trash/files"));
    EXPECT_TRUE(emptyFolder(data + "/Trash/info"));
}

TEST(StorageCheckFlow, CleanUpDeletesOnlyAVerifiedMovedFolder)
{
    TempTree t;
    const std::string trash = t.dir("Trash/files");
    t.dir("Trash/info");
    t.dir("Trash/files/old-stuff.2");
    t.file("Trash/info/old-stuff.2.trashinfo", 10);
    // Has its own trashinfo record, so only the mismatch with "old-stuff" sets it apart from the
    // folder that gets erased.
    t.dir("Trash/files/other");
    t.file("Trash/info/other.trashinfo", 10);
    t.dir("home/old-stuff");
    // In order: empty, bare name, relative path, another item's folder, the trash folder itself,
    // the right name outside the trash, and a suffix that doesn't exist.
    for (const std::string& refused : {std::string(), std::string("old-stuff"), std::string("Trash/files/old-stuff.2"),
                                       trash + "/other", trash, t.path("home/old-stuff"), trash + "/old-stuff.9"}) {
        EXPECT_FALSE(StorageCheckFlow::eraseMoved(refused, "old-stuff")) << refused;
    }
    EXPECT_TRUE(fs::exists(trash + "/other"));
    EXPECT_TRUE(fs::exists(t.path("home/old-stuff")));
    // The ".2" suffix is accepted for "old-stuff", and the matching trashinfo must go with the
    // folder.
    EXPECT_TRUE(StorageCheckFlow::eraseMoved(trash + "/old-stuff.2", "old-stuff"));
    EXPECT_FALSE(fs::exists(trash + "/old-stuff.2"));
    EXPECT_FALSE(fs::exists(t.path("Trash/info/old-stuff.2.trashinfo")));
}

}  // namespace
}  // namespace lumetry
