/*
 * Drives TrashSelfTest with real and faked trash functions and checks its verdict, its messages
 * and what it leaves on disk. The self test builds a scratch home in a temporary folder and passes
 * two items to the trash function: a folder inside that home, which must end up in a Trash, and a
 * path outside it, which must be refused and still exist. The fixture supplies the folder, a fixed
 * UUID and captured streams. Fakes either return made-up outcomes or wrap the real Trasher and
 * spoil one step.
 */
#include "app/entry/TrashSelfTest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/Trasher.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;
using Outcome = TrashResult::Outcome;

class TrashSelfTestTest : public ::testing::Test {
protected:
    using Fake = std::function<std::vector<TrashResult>(const std::string&, const std::vector<TrashItem>&)>;

    int run(Fake trash)
    {
        TrashSelfTest::Environment env;
        env.temporaryFolder = t.path("tmp");
        env.trash = std::move(trash);
        // A fixed value makes the scratch folder's name predictable, which scratch relies on.
        env.uuid = [] { return std::string("0C4D2B7E-0000-4000-8000-000000000001"); };
        env.out = &out;
        env.err = &err;
        return TrashSelfTest::run(env);
    }
    Fake realTrash()
    {
        // The self test passes in its scratch home, while the Trash itself lies in the data folder
        // of the test tree. The function captures the fixture, so it must not outlive the test.
        return [this](const std::string& home, const std::vector<TrashItem>& items) {
            return Trasher(home, {}, FreedesktopTrash(t.path("data"), ::getuid())).trash(items);
        };
    }
    std::string scratch() const { return t.path("tmp/qf-trash-test-0C4D2B7E-0000-4000-8000-000000000001"); }
    static std::vector<TrashResult> results(Outcome first, Outcome second)
    {
        // The order follows the items: first the folder in the home, then the path outside it.
        return {TrashResult{"a", 4096, std::move(first)}, TrashResult{"b", 4, std::move(second)}};
    }

    // The body runs once all members are built, so t can be used here although it is declared
    // below.
    TrashSelfTestTest() { t.dir("tmp"); }
    TempTree t;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(TrashSelfTestTest, PassesWithTheRealTrashAndLeavesNothingBehind)
{
    EXPECT_EQ(run(realTrash()), 0) << err.str();
    EXPECT_EQ(out.str(), "trash-test ok\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(testing::exists(scratch()));
    // is_empty throws for a missing folder, so this also shows that the Trash was really set up
    // and then emptied again.
    EXPECT_TRUE(std::filesystem::is_empty(t.path("data/Trash/files")));
    EXPECT_TRUE(std::filesystem::is_empty(t.path("data/Trash/info")));
}

TEST_F(TrashSelfTestTest, PassesThroughALinkedTemporaryFolderAndDataHome)
{
    t.dir("real-data");
    t.link("linked-tmp", t.path("tmp"));
    t.link("linked-data", t.path("real-data"));
    TrashSelfTest::Environment env;
    env.temporaryFolder = t.path("linked-tmp");
    env.trash = [this](const std::string& home, const std::vector<TrashItem>& items) {
        return Trasher(home, {}, FreedesktopTrash(t.path("linked-data"), ::getuid())).trash(items);
    };
    // With a random name scratch can't tell the path, so the test checks that the whole temporary
    // folder is empty.
    env.uuid = TrashSelfTest::randomUUID;
    env.out = &out;
    env.err = &err;
    EXPECT_EQ(TrashSelfTest::run(env), 0) << err.str();
    EXPECT_EQ(out.str(), "trash-test ok\n");
    EXPECT_TRUE(std::filesystem::is_empty(t.path("tmp")));
    EXPECT_TRUE(std::filesystem::is_empty(t.path("real-data/Trash/files")));
    EXPECT_TRUE(std::filesystem::is_empty(t.path("real-data/Trash/info")));
}

TEST_F(TrashSelfTestTest, ATemporaryFolderOnAnotherDiskLeavesNoTrashFolderBehind)
{
    // Both findings travel in one number: 1 stands for a failed self test, 2 for something left in
    // the temporary folder and 3 for both. The value -1 is kept apart for a mount that was not
    // permitted.
    const int answer = testing::withMounts({t.path("tmp")}, [this] {
        const int status = run(realTrash());
        return (status == 0 ? 0 : 1) + (std::filesystem::is_empty(t.path("tmp")) ? 0 : 2);
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
}

TEST_F(TrashSelfTestTest, ReportsWhatAFaultyTrasherDid)
{
    // The second outcome is the right one in all cases, so the failure comes from the first.
    const auto refused = Outcome::refused("It's outside your home folder");
    struct Case {
        Outcome first;
        std::string line;
    };
    const std::vector<Case> cases = {
        {Outcome::moved(""), "trash-test failed: the folder was not moved, moved(resultingPath: \"\")\n"},
        {Outcome::alreadyGone(), "trash-test failed: the folder was not moved, alreadyGone\n"},
        {Outcome::failed("Permission denied"),
         "trash-test failed: the folder was not moved, failed(message: \"Permission denied\")\n"},
        {Outcome::moved("/tmp/somewhere"), "trash-test failed: the folder did not end up in the Trash\n"},
    };
    for (const auto& c : cases) {
        // The fixture's stream gathers text across runs, so it is cleared before each case is
        // compared.
        err.str("");
        EXPECT_EQ(run([&](auto&, auto&) { return results(c.first, refused); }), 1);
        EXPECT_EQ(err.str(), c.line);
        EXPECT_EQ(out.str(), "");
        // These fakes leave the folder where it was, and the scratch home must be removed on
        // failure too.
        EXPECT_FALSE(testing::exists(scratch()));
    }
}

TEST_F(TrashSelfTestTest, AFolderMovedOutsideATrashIsNeitherAcceptedNorDeleted)
{
    // The path looks like a Trash, with its Trash/files folders, but no matching info record is
    // written. The look of the path alone must not be enough for the self test to accept or delete
    // the folder.
    const std::string elsewhere = t.path("elsewhere/Trash/files/old-folder");
    EXPECT_EQ(run([&](const std::string& home, auto&) {
                  // The parent folders must exist before the rename, which does not create them.
                  std::filesystem::create_directories(t.path("elsewhere/Trash/files"));
                  std::filesystem::rename(home + "/Downloads/old-folder", elsewhere);
                  return results(Outcome::moved(elsewhere), Outcome::refused("no"));
              }),
              1);
    EXPECT_EQ(err.str(), "trash-test failed: the folder did not end up in the Trash\n");
    EXPECT_TRUE(testing::exists(elsewhere + "/file.bin"));  // no .trashinfo: not ours to delete
}

TEST_F(TrashSelfTestTest, AnOutsidePathMustBeRefusedAndStillThere)
{
    auto trasher = realTrash();
    EXPECT_EQ(run([&](const std::string& home, const std::vector<TrashItem>& items) {
                  // The first item goes through the real Trasher so that the self test gets past
                  // its first check and reaches the one for the outside path.
                  auto r = trasher(home, {items[0]});
                  // Here the answer is the right one but the file is gone; in the second run below
                  // the file stays but the answer is deleted. Either one must fail.
                  std::filesystem::remove(items[1].path);
                  r.push_back(TrashResult{items[1].path, 4, Outcome::refused("It's outside your home folder")});
                  return r;
              }),
              1);
    EXPECT_EQ(err.str(), "trash-test failed: a path outside the home folder was not refused\n");
    EXPECT_EQ(run([&](auto& home, auto& items) {
                  auto r = trasher(home, {items[0]});
                  r.push_back(TrashResult{items[1].path, 4, Outcome::deleted()});
                  return r;
              }),
              1);
}

TEST_F(TrashSelfTestTest, SetupFailureIsReportedAndScratchRemoved)
{
    // A plain file stands where the temporary folder should be, so creating the scratch folder
    // beneath it fails with the system's "Not a directory".
    t.file("tmp-file", 1);
    TrashSelfTest::Environment env;
    env.temporaryFolder = t.path("tmp-file");
    env.trash = realTrash();
    env.uuid = TrashSelfTest::randomUUID;
    env.out = &out;
    env.err = &err;
    EXPECT_EQ(TrashSelfTest::run(env), 1);
    EXPECT_TRUE(err.str().starts_with("trash-test setup failed: ")) << err.str();
    EXPECT_EQ(err.str(), "trash-test setup failed: Not a directory\n");
}

TEST(TrashSelfTestUUID, IsUpperCaseVersionFour)
{
    const auto id = TrashSelfTest::randomUUID();
    ASSERT_EQ(id.size(), 36u);
    // Groups of 8, 4, 4, 4 and 12 digits put the version digit at index 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_NE(id, TrashSelfTest::randomUUID());
}

}  // namespace
}  // namespace lumetry
