#include "probe/disk/Trasher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/base/PathParts.h"
#include "core/storage/LeftoverName.h"
#include "probe/SystemError.h"
#include "probe/UserDirsFile.h"
#include "probe/UserName.h"
#include "probe/disk/InodeBirths.h"
#include "probe/disk/MountId.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/OpenedItem.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/SeenItems.h"
#include "tests/probe/disk/LoopFileSystem.h"
#include "tests/probe/disk/MadeAgain.h"
#include "tests/probe/disk/RenameHook.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/probe/disk/UnremovableFile.h"
#include "tests/support/FileMode.h"

namespace lumetry {
namespace {

using testing::exists;
using testing::TempTree;
using Outcome = TrashResult::Outcome;

const std::string cantCheckMounts = "Lumetry couldn't check what is mounted inside it";

// This process's list of mounts as it stands.
std::string mountList()
{
    std::ifstream in("/proc/self/mountinfo");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TrasherTest : public ::testing::Test {
protected:
    TrasherTest() { t.dir("home"); }
    std::string home() const { return t.path("home"); }
    Trasher trasher(std::vector<std::string> extras = {}) const
    {
        return Trasher(home(), std::move(extras), FreedesktopTrash(t.path("data"), ::getuid()));
    }
    Outcome perform(const std::string& path, CleanAction action, std::vector<std::string> extras = {}) const
    {
        auto results = trasher(std::move(extras)).perform({TrashItem{path, 7}}, action);
        EXPECT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].path, path);
        EXPECT_EQ(results[0].bytes, 7u);
        return results[0].outcome;
    }
    TempTree t;
};

TEST_F(TrasherTest, OutcomesBeforeAnythingIsTouched)
{
    t.file("outside.txt", 4);
    t.dir("home/Downloads");
    t.link("home/Downloads/broken", t.path("nowhere"));
    t.file("home/Documents/target.txt", 4);
    t.link("home/Downloads/shortcut", t.path("home/Documents/target.txt"));
    struct Case {
        std::string path;
        CleanAction action;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {home() + "/Downloads/missing", CleanAction::trash, Outcome::alreadyGone()},
        {home() + "/Downloads/missing", CleanAction::delete_, Outcome::alreadyGone()},
        {home() + "/Downloads/broken", CleanAction::trash, Outcome::failed("Lumetry couldn't find it on disk")},
        {home() + "/Downloads/shortcut", CleanAction::trash, Outcome::refused("It's a shortcut to somewhere else")},
        {home() + "/Downloads/shortcut", CleanAction::delete_, Outcome::refused("It's a shortcut to somewhere else")},
        {t.path("outside.txt"), CleanAction::trash, Outcome::refused("It's outside your home folder")},
        {home() + "/Documents/target.txt", CleanAction::delete_,
         Outcome::refused("Lumetry only deletes caches and logs for good")},
    };
    for (const auto& c : cases) EXPECT_EQ(perform(c.path, c.action), c.expected) << c.path;
    EXPECT_TRUE(exists(t.path("outside.txt")));
    EXPECT_TRUE(exists(home() + "/Documents/target.txt"));
    EXPECT_TRUE(exists(home() + "/Downloads/shortcut"));
    EXPECT_TRUE(trasher().perform({}, CleanAction::trash).empty());
}

// Only a path where nothing is counts as already gone; one that can't be
// looked at is a failure, never a success.
TEST_F(TrasherTest, AnItemThatCannotBeInspectedFailsRatherThanCountingAsGone)
{
    t.file("home/Downloads/locked/kept.bin", 10);
    t.link("home/Downloads/loop", home() + "/Downloads/loop");
    ::chmod(t.path("home/Downloads/locked").c_str(), 0);
    const Outcome unreadable = Outcome::failed("Lumetry couldn't read it");
    // Refused by a parent that may not be passed (seen only without root's rights).
    const int answer = testing::asNobody([&] {
        int failures = 0;
        for (CleanAction action : {CleanAction::trash, CleanAction::delete_}) {
            if (perform(home() + "/Downloads/locked/kept.bin", action) != unreadable) failures |= 1;
        }
        return failures;
    });
    ::chmod(t.path("home/Downloads/locked").c_str(), 0755);
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
    // A path that leads through a link to itself.
    for (CleanAction action : {CleanAction::trash, CleanAction::delete_}) {
        EXPECT_EQ(perform(home() + "/Downloads/loop/file", action), unreadable);
    }
    EXPECT_TRUE(exists(home() + "/Downloads/locked/kept.bin"));
}

TEST_F(TrasherTest, ANameThatIsNotUtf8MovesUnderItsExactBytes)
{
    const std::string name = "caf\xe9-\xff.bin";
    t.file("home/Downloads/" + name, 2'500'000);
    EXPECT_EQ(perform(home() + "/Downloads/" + name, CleanAction::trash),
              Outcome::moved(t.path("data/Trash/files/" + name)));
    EXPECT_FALSE(exists(home() + "/Downloads/" + name));
    std::ifstream info(t.path("data/Trash/info/" + name + ".trashinfo"));
    const std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("/Downloads/caf%E9-%FF.bin\n"), std::string::npos) << text;
}

TEST_F(TrasherTest, MovesToTheTrashAndKeepsRequestOrder)
{
    t.file("home/Downloads/old/file.bin", 4096);
    t.file("home/Downloads/old/sub/deeper/x", 10);
    t.file("outside.txt", 4);
    const auto results = trasher().trash(
        {{home() + "/Downloads/missing", 1}, {home() + "/Downloads/old", 2}, {t.path("outside.txt"), 3}});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, Outcome::alreadyGone());
    EXPECT_EQ(results[1].outcome, Outcome::moved(t.path("data/Trash/files/old")));
    EXPECT_EQ(results[2].outcome.kind, Outcome::Kind::refused);
    EXPECT_FALSE(exists(home() + "/Downloads/old"));
    EXPECT_TRUE(exists(t.path("data/Trash/files/old/sub/deeper/x")));
    EXPECT_TRUE(exists(t.path("data/Trash/info/old.trashinfo")));
}

TEST_F(TrasherTest, DeletesACleanableCacheForGood)
{
    t.file("home/.cache/tool/blob/data.bin", 100'000);
    t.link("home/.cache/tool/link-out", home() + "/Documents");
    t.file("home/Documents/precious.txt", 10);
    EXPECT_EQ(perform(home() + "/.cache/tool", CleanAction::delete_), Outcome::deleted());
    EXPECT_FALSE(exists(home() + "/.cache/tool"));
    EXPECT_TRUE(exists(home() + "/Documents/precious.txt"));  // the link went, not its target
}

TEST_F(TrasherTest, ADeleteThroughALinkedParentIsRefused)
{
    t.file("home/Documents/project/notes.txt", 10);
    t.dir("home/.cache");
    t.link("home/.cache/alias", home() + "/Documents/project");
    EXPECT_EQ(perform(home() + "/.cache/alias/notes.txt", CleanAction::delete_),
              Outcome::refused("Lumetry only deletes caches and logs for good"));
    EXPECT_TRUE(exists(home() + "/Documents/project/notes.txt"));
}

// A folder on the way that links into Documents: the item it leads to is
// not what the user was shown, and stays where it is.
TEST_F(TrasherTest, AMoveThroughALinkedParentIsRefused)
{
    t.file("home/Documents/d0/notes.txt", 10);
    t.file("home/Documents/project/notes.txt", 10);
    t.dir("home/Downloads");
    t.link("home/Downloads/tool", home() + "/Documents");
    t.link("home/Music", home() + "/Documents");
    for (const std::string& path : {home() + "/Downloads/tool/d0", home() + "/Music/project/notes.txt"})
        EXPECT_EQ(perform(path, CleanAction::trash), Outcome::refused("It's inside a shortcut to somewhere else"))
            << path;
    EXPECT_TRUE(exists(home() + "/Documents/d0/notes.txt"));
    EXPECT_TRUE(exists(home() + "/Documents/project/notes.txt"));
    EXPECT_FALSE(exists(t.path("data/Trash/files/d0")));
    EXPECT_FALSE(exists(t.path("data/Trash/files/notes.txt")));
}

// On a German desktop the documents folder is ~/Dokumente: read from the
// user's user-dirs.dirs, it is a main folder like ~/Documents.
TEST_F(TrasherTest, AMainFolderByItsRealNameIsRefused)
{
    t.file("home/Dokumente/brief.txt", 10);
    t.file("home/Documents/report.txt", 10);
    t.dir("config");
    std::ofstream(t.path("config/user-dirs.dirs"))
        << "# xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    const std::string file = UserDirsFile::path(t.path("config"), home());
    EXPECT_EQ(file, t.path("config/user-dirs.dirs"));
    UserDirs::use(UserDirsFile::read(file, home()), home());
    const auto main = Outcome::refused("It's one of your main folders");
    EXPECT_EQ(perform(home() + "/Dokumente", CleanAction::trash), main);
    EXPECT_EQ(perform(home() + "/Documents", CleanAction::trash), main);
    UserDirs::use({}, home());
    EXPECT_TRUE(exists(home() + "/Dokumente/brief.txt"));
    EXPECT_TRUE(exists(home() + "/Documents/report.txt"));
}

TEST(UserDirsFile, FollowsTheConfigHomeWhenItIsAbsolute)
{
    EXPECT_EQ(UserDirsFile::path(std::nullopt, "/home/me"), "/home/me/.config/user-dirs.dirs");
    EXPECT_EQ(UserDirsFile::path("", "/home/me"), "/home/me/.config/user-dirs.dirs");
    EXPECT_EQ(UserDirsFile::path("relative/config", "/home/me"), "/home/me/.config/user-dirs.dirs");
    EXPECT_EQ(UserDirsFile::path("/etc/me", "/home/me"), "/etc/me/user-dirs.dirs");
    TempTree t;
    EXPECT_TRUE(UserDirsFile::read(t.path("missing"), "/home/me").empty());
    EXPECT_TRUE(UserDirsFile::read(t.dir("folder"), "/home/me").empty());
}

TEST_F(TrasherTest, AProtectedFolderNestedInACacheIsRefusedForBothActions)
{
    t.file("home/.cache/tool/keep/state.db", 10);
    t.file("home/.cache/tool/junk.bin", 10);
    const std::vector<std::string> extras = {home() + "/.cache/tool/keep"};
    const auto refused = Outcome::refused("It holds “keep”, which Lumetry keeps safe");
    EXPECT_EQ(perform(home() + "/.cache/tool", CleanAction::delete_, extras), refused);
    EXPECT_EQ(perform(home() + "/.cache/tool", CleanAction::trash, extras), refused);
    EXPECT_TRUE(exists(home() + "/.cache/tool/junk.bin"));
}

TEST_F(TrasherTest, ADeleteRefusesANestedFolderThatIsNotCleanable)
{
    t.file("home/.cache/tool/.git/HEAD", 10);
    EXPECT_EQ(perform(home() + "/.cache/tool", CleanAction::delete_),
              Outcome::refused("It holds “.git”, which Lumetry keeps safe"));
    EXPECT_TRUE(exists(home() + "/.cache/tool/.git/HEAD"));
}

TEST_F(TrasherTest, AHomeReachedThroughALinkIsReRooted)
{
    t.file("real-home/.cache/tool/x.bin", 10);
    t.link("linked-home", t.path("real-home"));
    const Trasher trasher(t.path("linked-home"), {}, FreedesktopTrash(t.path("data"), ::getuid()));
    EXPECT_EQ(trasher.resolvedHome(), t.path("real-home"));
    const auto results = trasher.perform({{t.path("linked-home/.cache/tool"), 1}}, CleanAction::delete_);
    EXPECT_EQ(results[0].outcome, Outcome::deleted());
    EXPECT_FALSE(exists(t.path("real-home/.cache/tool")));
}

TEST_F(TrasherTest, AHomeBehindAFolderThatCanOnlyBePassedThrough)
{
    // Like a /home that others may pass through but not list: the removal
    // needs no more than the path lookup itself.
    t.file("gate/home/Downloads/old/file.bin", 10);
    t.file("gate/home/.cache/tool/x.bin", 10);
    t.dir("gate/home/.local/share");
    testing::giveToNobody(t.path("gate/home"));
    ::chmod(t.path("gate").c_str(), 0111);
    const std::string gated = t.path("gate/home");
    const int answer = testing::asNobody([&] {
        const Trasher trasher(gated, {}, FreedesktopTrash(gated + "/.local/share", ::getuid()));
        const auto moved = trasher.trash({{gated + "/Downloads/old", 1}});
        const auto deleted = trasher.perform({{gated + "/.cache/tool", 1}}, CleanAction::delete_);
        return (moved[0].outcome == Outcome::moved(gated + "/.local/share/Trash/files/old") ? 0 : 1) +
               (deleted[0].outcome == Outcome::deleted() ? 0 : 2);
    });
    ::chmod(t.path("gate").c_str(), 0755);
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(gated + "/.local/share/Trash/files/old/file.bin"));
    EXPECT_FALSE(exists(gated + "/.cache/tool"));
}

TEST_F(TrasherTest, NothingIsRemovedAcrossDevices)
{
    t.dir("home/.cache/mounted");
    t.file("home/.cache/tool/junk.bin", 10);
    t.dir("home/.cache/tool/inner");
    const std::string mounted = home() + "/.cache/mounted";
    const std::string inner = home() + "/.cache/tool/inner";
    const int answer = testing::withMounts({mounted, inner}, [&] {
        t.file("home/.cache/mounted/precious.txt", 10);
        t.file("home/.cache/tool/inner/precious.txt", 10);
        int failures = 0;
        // A folder that is itself another file system's top is not deleted for good,
        if (perform(mounted, CleanAction::delete_) !=
            Outcome::refused("Lumetry only deletes caches and logs for good")) {
            failures |= 1;
        }
        // nor is it moved to the Trash, nor trash folders left beside it,
        if (perform(mounted, CleanAction::trash) != Outcome::refused(std::string(RemovalRules::mountReason)))
            failures |= 2;
        if (exists(home() + "/.cache/.Trash-" + std::to_string(::getuid()))) failures |= 4;
        // and a delete never reaches into one nested inside.
        if (perform(home() + "/.cache/tool", CleanAction::delete_) !=
            Outcome::refused("It holds “inner”, where another disk or folder is mounted; unmount it first")) {
            failures |= 8;
        }
        if (!exists(mounted + "/precious.txt") || !exists(inner + "/precious.txt")) failures |= 16;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
}

TEST_F(TrasherTest, ADeleteRefusesABindMountOfTheUsersOwnFolderBeforeRemovingAnything)
{
    t.file("home/Documents/precious.txt", 10);
    t.file("home/.cache/tool/a-junk.bin", 10);
    t.dir("home/.cache/tool/docs");
    const std::string tool = home() + "/.cache/tool";
    const int answer = testing::withBindMounts({{home() + "/Documents", tool + "/docs"}}, [&] {
        int failures = 0;
        if (perform(tool, CleanAction::delete_) != Outcome::refused(RemovalRules::mountedInside("docs"))) {
            failures |= 1;
        }
        // The bind mount's own top is refused too: it is the main folder it binds.
        if (perform(tool + "/docs", CleanAction::delete_) !=
            Outcome::refused(std::string(RemovalRules::mainFolderReason))) {
            failures |= 2;
        }
        if (!exists(tool + "/docs/precious.txt") || !exists(tool + "/a-junk.bin")) failures |= 4;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(home() + "/Documents/precious.txt"));
}

// With the user's documents bind-mounted inside the cache, an item below
// that mount is not the cache's to delete, however deep it lies; it may
// still go to the Trash, the Trash of that mount.
TEST_F(TrasherTest, ADeleteNeverReachesThroughABindMountAboveTheItem)
{
    t.file("home/Documents/keep.txt", 10);
    t.file("home/Documents/sub/inner.txt", 10);
    t.file("home/Documents/sub/more.txt", 10);
    t.dir("home/.cache/bound");
    const std::string bound = home() + "/.cache/bound";
    const std::string uid = std::to_string(::getuid());
    const Outcome refused = Outcome::refused("Lumetry only deletes caches and logs for good");
    const int answer = testing::withBindMounts({{home() + "/Documents", bound}}, [&] {
        int failures = 0;
        for (const char* item : {"/keep.txt", "/sub", "/sub/inner.txt"}) {
            if (perform(bound + item, CleanAction::delete_) != refused) failures |= 1;
        }
        if (perform(bound + "/sub/more.txt", CleanAction::trash) !=
            Outcome::moved(bound + "/.Trash-" + uid + "/files/more.txt")) {
            failures |= 2;
        }
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(home() + "/Documents/keep.txt"));
    EXPECT_TRUE(exists(home() + "/Documents/sub/inner.txt"));
    EXPECT_TRUE(exists(home() + "/Documents/.Trash-" + uid + "/files/more.txt"));
    EXPECT_TRUE(exists(home() + "/Documents/.Trash-" + uid + "/info/more.txt.trashinfo"));
}

// A cache that is a file system of its own (a tmpfs, say) is where deleting
// starts: what lies inside it is deleted for good as usual.
TEST_F(TrasherTest, ACacheMountedOnItsOwnIsStillCleaned)
{
    t.dir("home/.cache");
    const int answer = testing::withMounts({home() + "/.cache"}, [&] {
        t.file("home/.cache/tool/junk.bin", 10);
        if (perform(home() + "/.cache/tool", CleanAction::delete_) != Outcome::deleted()) return 1;
        return exists(home() + "/.cache/tool") ? 2 : 0;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
}

TEST_F(TrasherTest, AnItemInABindMountGoesToThatMountsTrash)
{
    // Same file system, other mount: a rename to the home trash would fail
    // with "Invalid cross-device link".
    t.file("elsewhere/report.txt", 10);
    t.dir("home/Downloads/bound");
    const std::string bound = home() + "/Downloads/bound";
    const std::string uid = std::to_string(::getuid());
    const int answer = testing::withBindMounts({{t.path("elsewhere"), bound}}, [&] {
        const Outcome outcome = perform(bound + "/report.txt", CleanAction::trash);
        if (outcome != Outcome::moved(bound + "/.Trash-" + uid + "/files/report.txt")) return 1;
        return exists(bound + "/.Trash-" + uid + "/info/report.txt.trashinfo") ? 0 : 2;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(t.path("elsewhere/.Trash-" + uid + "/files/report.txt")));
}

// Whether this process's mount table lists anything below `folder`.
bool mountedBelow(const std::string& folder)
{
    std::ifstream mounts("/proc/self/mounts");
    for (std::string line; std::getline(mounts, line);) {
        if (line.find(" " + folder + "/") != std::string::npos) return true;
    }
    return false;
}

// Nothing mounted inside an item goes to the Trash with it, at any depth:
// emptying the Trash would delete the files of whatever is mounted there
// (the user's own folder bound into a cache, a stick mounted in a project).
TEST_F(TrasherTest, AMoveToTheTrashNeverCarriesAMountAlong)
{
    t.file("home/Documents/orig/precious.txt", 10);
    t.file("home/Documents/notes.txt", 10);
    t.file("home/.cache/app/junk.bin", 10);
    t.dir("home/.cache/app/bm");
    t.file("home/.cache/tool/notes.txt", 1);
    t.dir("home/Projects/old/2019/usb");
    const std::string app = home() + "/.cache/app";
    const auto refused = [&](const std::string& item, const std::string& name, const std::string& kept) {
        int failures = 0;
        if (perform(item, CleanAction::trash) != Outcome::refused(RemovalRules::mountedInside(name))) {
            failures |= 1;
        }
        if (!exists(kept)) failures |= 2;
        if (mountedBelow(t.path("data"))) failures |= 4;
        return failures;
    };
    int answer = testing::withBindMounts(
        {{home() + "/Documents/orig", app + "/bm"},
         {home() + "/Documents/notes.txt", home() + "/.cache/tool/notes.txt"}},
        [&] {
            int failures = refused(app, "bm", app + "/bm/precious.txt");
            // A file mounted over a file counts the same.
            failures |= refused(home() + "/.cache/tool", "notes.txt", home() + "/.cache/tool/notes.txt") << 3;
            // What holds no mount still goes.
            if (perform(app + "/junk.bin", CleanAction::trash) != Outcome::moved(t.path("data/Trash/files/junk.bin"))) {
                failures |= 64;
            }
            return failures;
        });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    answer = testing::withMounts({home() + "/Projects/old/2019/usb"}, [&] {
        t.file("home/Projects/old/2019/usb/photo.jpg", 10);
        return refused(home() + "/Projects/old", "2019/usb", home() + "/Projects/old/2019/usb/photo.jpg");
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(home() + "/Documents/orig/precious.txt"));
    EXPECT_TRUE(exists(home() + "/Documents/notes.txt"));
    EXPECT_FALSE(exists(t.path("data/Trash/files/app")));
    EXPECT_FALSE(exists(t.path("data/Trash/files/old")));
}

// The top of a mount in the caches (a bind mount, a file system of its own,
// an overlay) can't be moved: the check the delete list asks as an item is
// listed refuses it with the move's own reason, and so does the move, before
// anything is touched.
TEST_F(TrasherTest, TheTopOfAMountIsRefusedByTheListsCheckAndTheMoveAlike)
{
    t.file("elsewhere/kept.txt", 10);
    t.file("lower/low.txt", 10);
    t.dir("upper");
    t.dir("work");
    for (const char* point : {"bound", "fresh", "overlay"}) t.dir("home/.cache/" + std::string(point));
    const std::string cache = home() + "/.cache";
    const std::string busy = "It's where another disk or folder is mounted; unmount it first";
    const int answer = testing::withBindMounts({}, [&] {
        const std::string overlay =
            "lowerdir=" + t.path("lower") + ",upperdir=" + t.path("upper") + ",workdir=" + t.path("work");
        if (::mount(t.path("elsewhere").c_str(), (cache + "/bound").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount("lumetry-test", (cache + "/fresh").c_str(), "tmpfs", 0, "size=1m") != 0 ||
            ::mount("lumetry-test", (cache + "/overlay").c_str(), "overlay", 0, overlay.c_str()) != 0) {
            return 255;
        }
        t.file("home/.cache/fresh/x.bin", 10);
        int faults = 0;
        int bit = 1;
        for (const char* point : {"bound", "fresh", "overlay"}) {
            const std::string item = cache + "/" + point;
            const auto listed = trasher().refusal(item, CleanAction::trash);
            if (listed != busy) {
                ADD_FAILURE() << point << " is refused when listed with " << listed.value_or("nothing");
                faults |= bit;
            }
            const Outcome moved = perform(item, CleanAction::trash);
            if (moved != Outcome::refused(busy)) {
                ADD_FAILURE() << point << " is moved with " << moved.text;
                faults |= bit << 1;
            }
            bit <<= 2;
        }
        if (!exists(cache + "/bound/kept.txt") || !exists(cache + "/fresh/x.bin") ||
            !exists(cache + "/overlay/low.txt")) {
            faults |= 64;
        }
        return faults;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(t.path("elsewhere/kept.txt")));
    EXPECT_FALSE(exists(t.path("data/Trash/files/bound")));
}

// What trash-list, the standard tool, lists in the Trash of the data home
// `data` that came from below `from`; none when trash-cli isn't installed.
// It lists the Trash of every mounted volume too, which this machine's
// other users may have filled: their lines are not the test's.
std::optional<std::string> trashListing(const std::string& data, const std::string& from)
{
    if (std::system("command -v trash-list >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string command = "XDG_DATA_HOME='" + data + "' trash-list 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    ::pclose(pipe);
    std::string ours;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" " + from + "/") != std::string::npos) ours += line + "\n";
    return ours;
}

// A folder the check can't look into might hold anything, a mount of the
// user's own files included: the move is refused, never passed over.
TEST_F(TrasherTest, AMoveRefusesAFolderItCannotLookInsideWithAMountInIt)
{
    t.file("home/Documents/orig/precious.txt", 10);
    t.file("home/Projects/old/notes.txt", 10);
    t.dir("home/Projects/old/locked/usb");
    t.dir("data");
    testing::giveToNobody(home());
    testing::giveToNobody(t.path("data"));
    const std::string old = home() + "/Projects/old";
    ::chmod((old + "/locked").c_str(), 0);
    const int answer = testing::asUserWithBindMounts({{home() + "/Documents/orig", old + "/locked/usb"}}, [&] {
        int failures = 0;
        if (perform(old, CleanAction::trash) != Outcome::refused(RemovalRules::unseenInside("locked"))) {
            failures |= 1;
        }
        if (!exists(old + "/notes.txt")) failures |= 2;
        if (mountedBelow(t.path("data"))) failures |= 4;
        return failures;
    });
    ::chmod((old + "/locked").c_str(), 0755);
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(exists(t.path("data/Trash/files/old")));
    if (const auto listed = trashListing(t.path("data"), t.root())) {
        EXPECT_EQ(*listed, "");
    }
}

// Whatever the check can't see inside stops it, for either action: the item
// itself, a folder it can't open, a folder it can list but whose entries it
// can't examine.
TEST_F(TrasherTest, WhatTheCheckCannotSeeIsRefusedBeforeAnythingIsTouched)
{
    t.file("home/Downloads/sealed/inside.txt", 10);
    t.file("home/Downloads/box/names-only/sub/inside.txt", 10);
    t.file("home/.cache/tool/locked/inside.bin", 10);
    t.file("home/.cache/tool/junk.bin", 10);
    t.dir("data");
    testing::giveToNobody(home());
    testing::giveToNobody(t.path("data"));
    struct Case {
        std::string item;
        CleanAction action;
        std::string reason;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"Downloads/sealed", CleanAction::trash, "Lumetry can't look inside it", "Downloads/sealed/inside.txt"},
        {"Downloads/box", CleanAction::trash, RemovalRules::unseenInside("names-only"),
         "Downloads/box/names-only/sub/inside.txt"},
        {".cache/tool", CleanAction::delete_, RemovalRules::unseenInside("locked"), ".cache/tool/junk.bin"},
    };
    ::chmod(t.path("home/Downloads/sealed").c_str(), 0);
    ::chmod(t.path("home/Downloads/box/names-only").c_str(), 0444);
    ::chmod(t.path("home/.cache/tool/locked").c_str(), 0);
    const int answer = testing::asNobody([&] {
        int failures = 0;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (perform(home() + "/" + cases[i].item, cases[i].action) != Outcome::refused(cases[i].reason)) {
                failures |= 1 << i;
            }
        }
        return failures;
    });
    for (const char* folder : {"Downloads/sealed", "Downloads/box/names-only", ".cache/tool/locked"}) {
        ::chmod((home() + "/" + folder).c_str(), 0755);
    }
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
    for (const Case& c : cases) EXPECT_TRUE(exists(home() + "/" + c.kept)) << c.item;
    EXPECT_FALSE(exists(t.path("data/Trash/files/sealed")));
}

// The check the delete list asks before the user confirms answers as the
// removal then does: the removal's reason when it refuses, nothing when it
// would go ahead, fail or find nothing; and it touches nothing. A cache that
// can't be opened is refused for either action, as what can't be seen is;
// so is a move that the list of mounts alone can't clear.
TEST_F(TrasherTest, TheCheckBeforeConfirmingAnswersAsTheRemovalDoes)
{
    t.file("home/Downloads/box/names-only/sub/inside.txt", 10);
    t.file("home/Downloads/sealed/inside.txt", 10);
    t.file("home/.cache/sealed/inside.bin", 10);
    t.file("home/.cache/tool/locked/inside.bin", 10);
    t.file("home/.cache/tool/junk.bin", 10);
    t.file("home/.cache/plain/junk.bin", 10);
    t.file("home/work/old/notes.txt", 10);
    t.file("home/work/kept/notes.txt", 10);
    t.dir("data");
    std::ofstream(t.path("mountinfo-copy")) << mountList();
    testing::giveToNobody(home());
    testing::giveToNobody(t.path("data"));
    struct Case {
        std::string item;
        CleanAction action;
        std::string reason;  // none when the removal goes ahead
    };
    const std::vector<Case> cases = {
        {"Downloads/box", CleanAction::trash, RemovalRules::unseenInside("names-only")},
        {"Downloads/sealed", CleanAction::trash, "Lumetry can't look inside it"},
        {".cache/sealed", CleanAction::delete_, "Lumetry can't look inside it"},
        {".cache/tool", CleanAction::delete_, RemovalRules::unseenInside("locked")},
        {"Documents", CleanAction::trash, "It's one of your main folders"},
        {"work/old", CleanAction::delete_, "Lumetry only deletes caches and logs for good"},
        {"work/missing", CleanAction::trash, ""},
        {".cache/plain", CleanAction::delete_, ""},
        {"work/old", CleanAction::trash, ""},
    };
    t.dir("home/Documents");
    ::chmod(t.path("home/Downloads/sealed").c_str(), 0);
    ::chmod(t.path("home/.cache/sealed").c_str(), 0);
    ::chmod(t.path("home/Downloads/box/names-only").c_str(), 0444);
    ::chmod(t.path("home/.cache/tool/locked").c_str(), 0);
    const int answer = testing::asNobody([&] {
        int failures = 0;
        const Trasher checker = trasher();
        for (const Case& c : cases) {
            if (checker.refusal(home() + "/" + c.item, c.action).value_or("") != c.reason) failures |= 1;
        }
        if (!exists(home() + "/.cache/plain/junk.bin") || !exists(home() + "/work/old/notes.txt")) failures |= 2;
        for (const Case& c : cases) {
            const Outcome outcome = perform(home() + "/" + c.item, c.action);
            const bool refused = outcome.kind == Outcome::Kind::refused;
            if (refused != !c.reason.empty() || (refused && outcome.text != c.reason)) failures |= 4;
        }
        // A list of mounts that can't be read, or isn't the kernel's own.
        for (const std::string& list : {t.path("no-mountinfo"), t.path("mountinfo-copy")}) {
            Trasher blind = trasher();
            blind.setMountTable(list);
            if (blind.refusal(home() + "/work/kept", CleanAction::trash) != cantCheckMounts) failures |= 8;
            if (blind.trash({{home() + "/work/kept", 1}}).at(0).outcome != Outcome::refused(cantCheckMounts)) {
                failures |= 16;
            }
        }
        return failures;
    });
    for (const char* folder : {"Downloads/sealed", ".cache/sealed", "Downloads/box/names-only", ".cache/tool/locked"}) {
        ::chmod((home() + "/" + folder).c_str(), 0755);
    }
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(exists(home() + "/.cache/plain"));
    EXPECT_TRUE(exists(home() + "/.cache/tool/junk.bin"));
    EXPECT_TRUE(exists(home() + "/work/kept/notes.txt"));

    // Kernel's lists that can't clear a move: another mount namespace's,
    // which lacks the item's mount, and that of a process shut in a folder
    // of its own, which lacks the item's mount when the item lies outside
    // that folder, and names in its own spelling a mount that lies, as this
    // process spells paths, below the real place of an item in a linked
    // home: no walk finds that mount, and the check must look for it where
    // the item really is.
    const std::string jail = t.dir("jail");
    t.link("linked-home", jail + "/home");
    const int mounts = testing::withMounts({jail}, [&] {
        t.file("jail/home/work/old/notes.txt", 10);
        const std::string mirrored = t.dir("jail" + jail + "/home/work/old/usb");
        if (::mount("lumetry-test", mirrored.c_str(), "tmpfs", 0, "size=1m") != 0) return 64;
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) return 64;
        const pid_t jailed = ::fork();
        if (jailed == 0) {
            char byte = 1;
            if (::chroot(jail.c_str()) != 0 || ::write(ready[1], &byte, 1) != 1) ::_exit(1);
            // Until the test closes its end.
            ::close(hold[1]);
            (void)!::read(hold[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        pollfd shut{ready[0], POLLIN, 0};
        char byte = 0;
        const bool inJail = jailed > 0 && ::poll(&shut, 1, 10'000) == 1 && ::read(ready[0], &byte, 1) == 1;
        struct ListCase {
            std::string list;
            std::string home;
            std::string item;
            std::string reason;
        };
        const std::string jailedList = "/proc/" + std::to_string(jailed) + "/mountinfo";
        const std::vector<ListCase> lists = {
            {"/proc/" + std::to_string(::getppid()) + "/mountinfo", home(), home() + "/work/kept", cantCheckMounts},
            {jailedList, home(), home() + "/work/kept", cantCheckMounts},
            {jailedList, t.path("linked-home"), t.path("linked-home") + "/work/old",
             RemovalRules::mountedInside("usb")},
        };
        int failures = inJail ? 0 : 128;
        for (std::size_t i = 0; inJail && i < lists.size(); ++i) {
            Trasher checker(lists[i].home, {}, FreedesktopTrash(t.path("data"), ::getuid()));
            checker.setMountTable(lists[i].list);
            if (checker.refusal(lists[i].item, CleanAction::trash) != lists[i].reason) failures |= 1 << i;
            if (checker.trash({{lists[i].item, 1}}).at(0).outcome != Outcome::refused(lists[i].reason)) {
                failures |= 8 << i;
            }
        }
        ::close(hold[1]);
        ::close(ready[0]);
        if (jailed > 0) ::waitpid(jailed, nullptr, 0);
        if (!exists(jail + "/home/work/old/notes.txt") || !exists(home() + "/work/kept/notes.txt")) failures |= 64;
        return failures;
    });
    if (mounts == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(mounts, 0);
}

// A check asked to stop ends at the next folder it would enter, refusing:
// what it hasn't seen may hold anything. An item with no folder left to
// enter was seen whole and keeps its answer.
TEST_F(TrasherTest, AStoppedCheckNeverLetsAFolderGo)
{
    t.file("home/work/old/inside/notes.txt", 10);
    t.file("home/work/flat/notes.txt", 10);
    std::stop_source stop;
    Trasher checker = trasher();
    checker.setStop(stop.get_token());
    EXPECT_EQ(checker.refusal(home() + "/work/old", CleanAction::trash), std::nullopt);
    stop.request_stop();
    EXPECT_EQ(checker.refusal(home() + "/work/old", CleanAction::trash).value_or("allowed"), NestedCheck::stopped);
    EXPECT_EQ(checker.refusal(home() + "/work/flat", CleanAction::trash), std::nullopt);
    EXPECT_TRUE(exists(home() + "/work/old/inside/notes.txt"));
}

// A mount made after the folders inside were checked is still seen: in the
// kernel's list of mounts just before the move, or at the item's new place
// right after it, from where the item goes back where it was.
TEST_F(TrasherTest, AMountMadeWhileTheMoveIsUnderWayNeverStaysInTheTrash)
{
    t.file("home/Documents/orig/precious.txt", 10);
    t.file("home/Projects/old/a/keep.txt", 10);
    t.dir("home/Projects/old/a/usb");
    const std::string old = home() + "/Projects/old";
    const std::string orig = home() + "/Documents/orig";
    const std::string usb = old + "/a/usb";
    for (const Trasher::Step when : {Trasher::Step::checked, Trasher::Step::moving}) {
        const int answer = testing::withBindMounts({}, [&] {
            Trasher moving = trasher();
            std::vector<Trasher::Step> steps;
            bool mounted = false;
            moving.setStepHook([&](Trasher::Step step) {
                steps.push_back(step);
                if (step == when) mounted = ::mount(orig.c_str(), usb.c_str(), nullptr, MS_BIND, nullptr) == 0;
            });
            const auto results = moving.trash({{old, 1}});
            if (!mounted) return 64;
            int failures = 0;
            if (results.at(0).outcome != Outcome::refused(RemovalRules::mountedInside("a/usb"))) failures |= 1;
            if (!exists(usb + "/precious.txt") || !exists(old + "/a/keep.txt")) failures |= 2;
            if (mountedBelow(t.path("data"))) failures |= 4;
            if (exists(t.path("data/Trash/files/old")) || exists(t.path("data/Trash/info/old.trashinfo"))) {
                failures |= 8;
            }
            // A mount there to be seen before the move stops it from starting.
            const std::vector<Trasher::Step> expected =
                when == Trasher::Step::checked ? std::vector{Trasher::Step::checked}
                                               : std::vector{Trasher::Step::checked, Trasher::Step::moving};
            if (steps != expected) failures |= 16;
            return failures;
        });
        if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
        EXPECT_EQ(answer, 0) << (when == Trasher::Step::checked ? "mounted after the check" : "mounted at the move");
    }
    if (const auto listed = trashListing(t.path("data"), t.root())) {
        EXPECT_EQ(*listed, "");
    }
    EXPECT_TRUE(exists(old + "/a/keep.txt"));
}

// A list of mounts that can't be read can't tell that nothing is mounted inside.
TEST_F(TrasherTest, AMoveWithoutTheListOfMountsIsRefused)
{
    t.file("home/Downloads/old/file.bin", 10);
    Trasher blind = trasher();
    blind.setMountTable(t.path("no-mountinfo"));
    EXPECT_EQ(blind.trash({{home() + "/Downloads/old", 1}}).at(0).outcome,
              Outcome::refused("Lumetry couldn't check what is mounted inside it"));
    EXPECT_TRUE(exists(home() + "/Downloads/old/file.bin"));
}

// Nor can a list read from any file but the kernel's own: an empty one, a
// piece of one, a copy kept from another mount namespace, not even a copy of
// this list as it stands, which a mount made later is missing from. The
// kernel's list of another mount namespace lacks the item's mount.
TEST_F(TrasherTest, AListOfMountsThatIsNotTheKernelsOwnIsNoList)
{
    t.file("home/Downloads/old/file.bin", 10);
    const std::string old = home() + "/Downloads/old";
    const auto mount = MountId::of(old.c_str());
    ASSERT_TRUE(mount);
    const std::string list = t.path("mountinfo");
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"an empty list", ""},
        {"no mount at /", std::to_string(*mount) + " 1 0:1 / /elsewhere rw - tmpfs none rw\n"},
        {"not the item's mount", std::to_string(*mount + 1) + " 1 0:1 / / rw - tmpfs none rw\n"},
        {"a copy of the list as it stands", mountList()},
    };
    for (const Case& c : cases) {
        std::ofstream(list) << c.text;
        Trasher misled = trasher();
        misled.setMountTable(list);
        EXPECT_EQ(misled.trash({{old, 1}}).at(0).outcome, Outcome::refused(cantCheckMounts)) << c.what;
        EXPECT_TRUE(exists(old + "/file.bin")) << c.what;
    }
    // The kernel's own list is the list, by either of its names.
    for (const std::string& kernels :
         {std::string("/proc/self/mountinfo"), "/proc/" + std::to_string(::getpid()) + "/mountinfo"}) {
        Trasher reading = trasher();
        reading.setMountTable(kernels);
        EXPECT_EQ(reading.refusal(old, CleanAction::trash), std::nullopt) << kernels;
    }

    // In a namespace of its own, the kernel's list of the namespace outside
    // names none of its mounts by their ids, and misses a mount made there
    // after the check.
    t.file("home/Documents/orig/precious.txt", 10);
    t.dir("home/Projects/gallery/usb");
    const std::string project = home() + "/Projects/gallery";
    const int answer = testing::withBindMounts({}, [&] {
        Trasher outside = trasher();
        outside.setMountTable("/proc/" + std::to_string(::getppid()) + "/mountinfo");
        bool mounted = false;
        outside.setStepHook([&](Trasher::Step step) {
            if (step != Trasher::Step::checked) return;
            mounted = ::mount((home() + "/Documents/orig").c_str(), (project + "/usb").c_str(), nullptr, MS_BIND,
                              nullptr) == 0;
        });
        const auto outcome = outside.trash({{project, 1}}).at(0).outcome;
        if (!mounted) return 64;
        return (outcome == Outcome::refused(cantCheckMounts) ? 0 : 1) |
               (exists(project + "/usb/precious.txt") ? 0 : 2) | (mountedBelow(t.path("data")) ? 4 : 0);
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(project + "/usb"));
    EXPECT_FALSE(exists(t.path("data/Trash/files/gallery")));
}

// A copy of the list put over the kernel's own (taken before a mount made
// after the check, or while the item moves) is no list: the move is refused
// or the item put back, and nothing mounted is carried into the Trash, where
// emptying it would delete the files of whatever is mounted there.
TEST_F(TrasherTest, AStaleCopyOverTheKernelsListCarriesNoMountIntoTheTrash)
{
    t.file("home/Documents/orig/precious.txt", 10);
    t.file("home/Projects/old/a/keep.txt", 10);
    t.dir("home/Projects/old/a/usb");
    const std::string old = home() + "/Projects/old";
    const std::string orig = home() + "/Documents/orig";
    const std::string usb = old + "/a/usb";
    for (const Trasher::Step when : {Trasher::Step::checked, Trasher::Step::moving}) {
        const int answer = testing::withBindMounts({}, [&] {
            const std::string stale = t.path("stale-mountinfo");
            std::ofstream(stale) << mountList();
            const std::string own = "/proc/" + std::to_string(::getpid()) + "/mountinfo";
            Trasher moving = trasher();
            bool staged = false;
            moving.setStepHook([&](Trasher::Step step) {
                if (step != when) return;
                staged = ::mount(stale.c_str(), own.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                         ::mount(orig.c_str(), usb.c_str(), nullptr, MS_BIND, nullptr) == 0;
            });
            const auto results = moving.trash({{old, 1}});
            if (!staged) return 64;
            int failures = 0;
            if (results.at(0).outcome != Outcome::refused(cantCheckMounts)) failures |= 1;
            if (!exists(usb + "/precious.txt") || !exists(old + "/a/keep.txt")) failures |= 2;
            if (mountedBelow(t.path("data"))) failures |= 4;
            if (exists(t.path("data/Trash/files/old")) || exists(t.path("data/Trash/info/old.trashinfo"))) {
                failures |= 8;
            }
            return failures;
        });
        if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
        EXPECT_EQ(answer, 0) << (when == Trasher::Step::checked ? "put over after the check" : "put over at the move");
    }
    EXPECT_TRUE(exists(old + "/a/keep.txt"));
}

// Whether the folder `path` holds nothing, or isn't there.
bool emptyOrMissing(const std::string& path)
{
    std::error_code ec;
    return !exists(path) || std::filesystem::is_empty(path, ec);
}

// The item the check saw is the one moved or deleted. Deleted and made again
// at its name after the check or right before the act, given its inode
// number back where the file system hands it out again, the new item is left
// where it is with what it holds, nothing beside it is taken, and the Trash
// gets nothing.
TEST_F(TrasherTest, AnItemMadeAgainAfterItsCheckIsLeftAlone)
{
    struct Row {
        const char* what;
        CleanAction action;
        Trasher::Step at;
        bool folder;
    };
    const Row rows[] = {
        {"a folder made again after the move's check", CleanAction::trash, Trasher::Step::checked, true},
        {"a file made again after the move's check", CleanAction::trash, Trasher::Step::checked, false},
        {"a folder made again right before the move", CleanAction::trash, Trasher::Step::moving, true},
        {"a file made again right before the move", CleanAction::trash, Trasher::Step::moving, false},
        {"a folder made again right before the delete", CleanAction::delete_, Trasher::Step::deleting, true},
        {"a file made again right before the delete", CleanAction::delete_, Trasher::Step::deleting, false},
    };
    if (!testing::givesFreedNumbersAgain(home()))
        GTEST_SKIP() << "the file system here never gives a freed inode number to a new item";
    const std::string victim = home() + "/.cache/victim";
    const std::string fresh = "made after the check\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(home() + "/.cache");
        std::filesystem::remove_all(t.path("data"));
        row.folder ? t.file("home/.cache/victim/blob", 30'000) : t.file("home/.cache/victim", 30'000);
        t.file("home/.cache/other/keep", 10);
        Trasher removing = trasher();
        bool madeAgain = false;
        removing.setStepHook([&](Trasher::Step step) {
            if (step != row.at) return;
            struct stat checked {};
            if (::lstat(victim.c_str(), &checked) != 0) return;
            std::filesystem::remove_all(victim);
            // Where the number stays taken, the item is made again under another.
            if (!testing::madeAgainWithInode(victim, checked.st_ino, row.folder) && row.folder)
                t.dir("home/.cache/victim");
            std::ofstream(row.folder ? victim + "/new" : victim) << fresh;
            madeAgain = true;
        });
        const auto results = removing.perform({TrashItem{victim, 30'000}}, row.action);
        ASSERT_TRUE(madeAgain);
        EXPECT_EQ(results.at(0).outcome, Outcome::refused(std::string(NestedCheck::changed)));
        EXPECT_EQ(testing::contents(row.folder ? victim + "/new" : victim), fresh);
        EXPECT_EQ(testing::contents(home() + "/.cache/other/keep"), std::string(10, 'x'));
        EXPECT_TRUE(emptyOrMissing(t.path("data/Trash/files")));
        EXPECT_TRUE(emptyOrMissing(t.path("data/Trash/info")));
    }
}

// Swaps what the two names hold, as a program of the user's may at any moment.
bool swapNames(const std::string& a, const std::string& b)
{
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Makes the cache item and the document of a swap: a file each, or a folder
// each holding one.
void makeSwapPair(const TempTree& t, bool folder)
{
    std::filesystem::remove_all(t.path("home/.cache"));
    std::filesystem::remove_all(t.path("home/Documents"));
    std::filesystem::remove_all(t.path("data"));
    t.file(folder ? "home/.cache/victim/blob" : "home/.cache/victim", 30'000, 'c');
    t.file(folder ? "home/Documents/report/page.txt" : "home/Documents/report", 2'000, 'd');
}

// Where the document of a swap is now, by its content: "" when it is nowhere
// it may be (deleted, or in the Trash).
std::string whereTheDocumentIs(const std::string& home, bool folder)
{
    const std::string page = folder ? "/page.txt" : "";
    for (const std::string& at : {home + "/Documents/report", home + "/.cache/victim"}) {
        if (testing::contents(at + page) == std::string(2'000, 'd')) return at;
    }
    return "";
}

// Whatever another program renames to the item's name after its last check,
// only the item checked goes: a document swapped in at the act stays, and
// the row is refused.
TEST_F(TrasherTest, ADocumentSwappedInAtTheActIsLeftWhereItIs)
{
    struct Row {
        const char* what;
        CleanAction action;
        Trasher::Step at;
        bool folder;
    };
    const Row rows[] = {
        {"a file, right before the delete", CleanAction::delete_, Trasher::Step::deleting, false},
        {"a folder, right before the delete", CleanAction::delete_, Trasher::Step::deleting, true},
        {"a file, right before the move", CleanAction::trash, Trasher::Step::moving, false},
        {"a folder, right before the move", CleanAction::trash, Trasher::Step::moving, true},
    };
    const std::string victim = home() + "/.cache/victim";
    const std::string document = home() + "/Documents/report";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        makeSwapPair(t, row.folder);
        Trasher removing = trasher();
        bool swapped = false;
        removing.setStepHook([&](Trasher::Step step) {
            if (step == row.at) swapped = swapNames(victim, document);
        });
        const auto results = removing.perform({TrashItem{victim, 30'000}}, row.action);
        ASSERT_TRUE(swapped);
        EXPECT_EQ(results.at(0).outcome, Outcome::refused(std::string(NestedCheck::changed)));
        // Each stays where the swap put it.
        EXPECT_EQ(whereTheDocumentIs(home(), row.folder), victim);
        EXPECT_EQ(testing::contents(row.folder ? document + "/blob" : document), std::string(30'000, 'c'));
        EXPECT_TRUE(emptyOrMissing(t.path("data/Trash/files")));
        EXPECT_TRUE(emptyOrMissing(t.path("data/Trash/info")));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home() + "/.cache"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// The same swap made over and over by a program running beside the removal,
// landing wherever it happens to: the document is never deleted or moved,
// and an item reported gone is gone.
TEST_F(TrasherTest, ADocumentSwappedOverAndOverIsNeverTaken)
{
    constexpr int rounds = 60;
    const std::string victim = home() + "/.cache/victim";
    const std::string document = home() + "/Documents/report";
    for (const CleanAction action : {CleanAction::delete_, CleanAction::trash}) {
        for (const bool folder : {false, true}) {
            int removed = 0;
            for (int round = 0; round < rounds; ++round) {
                SCOPED_TRACE(std::string(action == CleanAction::trash ? "move" : "delete") +
                             (folder ? " of a folder, round " : " of a file, round ") + std::to_string(round));
                makeSwapPair(t, folder);
                const auto seen = SeenItems::look(victim, ProtectedPlaces::home(home()));
                ASSERT_TRUE(seen);
                std::atomic<bool> stop = false;
                std::thread swapper([&] {
                    while (!stop.load(std::memory_order_relaxed)) swapNames(victim, document);
                });
                const auto results = trasher().perform({TrashItem{victim, 30'000, seen}}, action);
                stop = true;
                swapper.join();
                ASSERT_NE(whereTheDocumentIs(home(), folder), "") << results.at(0).outcome.description();
                if (results.at(0).outcome.kind == Outcome::Kind::deleted ||
                    results.at(0).outcome.kind == Outcome::Kind::moved) {
                    ++removed;
                    const std::string blob = folder ? "/blob" : "";
                    EXPECT_NE(testing::contents(victim + blob), std::string(30'000, 'c'));
                    EXPECT_NE(testing::contents(document + blob), std::string(30'000, 'c'));
                }
            }
            // The swaps leave the item at its name some of the time.
            EXPECT_GT(removed, 0);
        }
    }
}

// Two caches made alike on two file systems number their files alike and,
// with no birth times, give them one generation: only the device tells the
// file shown (and held) from the one there at the delete, its file system
// mounted in the place of the other's meanwhile.
TEST_F(TrasherTest, AFileOnAnotherFileSystemUnderTheSameNumberIsNotTheOneShown)
{
    t.file("contents/blob", 20'000);
    const std::string cache = t.dir("home/.cache");
    const std::string item = cache + "/blob";
    enum Fault {
        notAlike = 1,  // the two files differ by more than their device
        notRefused = 2,
        touched = 4,
        notMounted = 8,
        heldIsThere = 16,  // the file held from the first counts as the one there now
    };
    std::vector<std::pair<std::string, std::string>> attached;
    {
        const testing::LoopExt4 shown(t.path("shown.img"), t.path("contents"));
        const testing::LoopExt4 there(t.path("there.img"), t.path("contents"));
        for (const testing::LoopExt4* fs : {&shown, &there})
            if (!fs->why().empty()) GTEST_SKIP() << fs->why();
        attached = {{shown.device(), t.path("shown.img")}, {there.device(), t.path("there.img")}};
        const int answer = shown.mountIn(cache, [&] {
            const std::optional<SeenItem> seen = SeenItems::look(item, ProtectedPlaces::home(home()));
            struct stat before {};
            int error = 0;
            const std::optional<OpenedItem> held = OpenedItem::open(item, error);
            if (!seen || !held || ::lstat(item.c_str(), &before) != 0) return int(notAlike);
            if (::umount2(cache.c_str(), MNT_DETACH) != 0 ||
                ::mount(there.device().c_str(), cache.c_str(), "ext4", MS_NOSUID | MS_NODEV, nullptr) != 0) {
                return int(notMounted);
            }
            struct stat now {};
            int faults = 0;
            if (::lstat(item.c_str(), &now) != 0 || now.st_ino != before.st_ino || now.st_dev == before.st_dev ||
                InodeBirths::at(AT_FDCWD, item.c_str()) != seen->item.birth) {
                faults |= notAlike;
            }
            if (held->isAt(AT_FDCWD, item)) faults |= heldIsThere;
            const auto results = trasher().perform({TrashItem{item, 20'000, seen}}, CleanAction::delete_);
            if (results.at(0).outcome != Outcome::refused(std::string(Trasher::changedSinceShown)))
                faults |= notRefused;
            if (!exists(item)) faults |= touched;
            return faults;
        });
        if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
        EXPECT_EQ(answer, 0);
    }
    // No test leaves a loop device behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const auto& [device, image] : attached) {
        while (testing::attachedTo(device, image) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(testing::attachedTo(device, image)) << device;
    }
}

// A move that takes what another program swapped in at the item's name and
// can't put it back (its name made again meanwhile) says where that is now:
// in the Trash, with its info, where trash tools restore it.
TEST_F(TrasherTest, AMoveThatCantPutBackWhatItTookSaysItIsInTheTrash)
{
    makeSwapPair(t, false);
    const std::string victim = home() + "/.cache/victim";
    const std::string document = home() + "/Documents/report";
    Trasher removing = trasher();
    removing.setStepHook([&](Trasher::Step step) {
        if (step == Trasher::Step::moving) swapNames(victim, document);
    });
    int renames = 0;
    std::vector<TrashResult> results;
    {
        const testing::ScopedRenameHook remake([&](int, const char*, int, const char* to, unsigned) {
            // The second rename to the item's name is the one putting back.
            if (std::string(to) == "victim" && ++renames == 2) t.file("home/.cache/victim", 5, 'n');
        });
        results = removing.perform({TrashItem{victim, 30'000}}, CleanAction::trash);
    }
    ASSERT_EQ(renames, 2);
    const std::string inTrash = t.path("data/Trash/files/victim");
    EXPECT_EQ(results.at(0).outcome.kind, Outcome::Kind::failed) << results.at(0).outcome.description();
    EXPECT_NE(results.at(0).outcome.text.find("it is in the Trash, at " + inTrash), std::string::npos)
        << results.at(0).outcome.text;
    EXPECT_EQ(testing::contents(inTrash), std::string(2'000, 'd'));
    EXPECT_TRUE(FreedesktopTrash::isTrashedItem(inTrash));
    EXPECT_EQ(testing::contents(victim), std::string(5, 'n'));
    EXPECT_EQ(testing::contents(document), std::string(30'000, 'c'));
}

// Makes (or removes) the folder `name` in the deepest folder of a chain that
// deepChain() made.
bool atBottom(const std::string& top, int depth, const char* name, bool make)
{
    int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; at >= 0 && i < depth; ++i) {
        char level[24];
        std::snprintf(level, sizeof level, "d%07d", i);
        const int next = ::openat(at, level, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
    }
    if (at < 0) return false;
    const bool done = make ? ::mkdirat(at, name, 0755) == 0 : ::unlinkat(at, name, AT_REMOVEDIR) == 0;
    ::close(at);
    return done;
}

// Go and Bazel keep their caches read-only to their user on purpose (folders
// 0555, files 0444): a delete for good empties such a cache all the same,
// each folder inside made writable just before its entries go, and nothing
// outside it changes, the read-only folder beside it and the one holding it
// included.
TEST_F(TrasherTest, ADeleteEmptiesTheUsersOwnReadOnlyFolders)
{
    for (const char* rel : {"home/.cache/bazel/_bazel_u/1a2b/execroot/main/bazel-out/lib.a",
                            "home/.cache/bazel/_bazel_u/1a2b/execroot/main/BUILD", "home/.cache/bazel/install/tool",
                            "home/.cache/beside/kept.txt"}) {
        t.file(rel, 30'000);
    }
    t.dir("data");
    testing::giveToNobody(home());
    testing::giveToNobody(t.path("data"));
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home() + "/.cache")) {
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    const std::string bazel = home() + "/.cache/bazel";
    const std::string cacheMode = test::modeOf(home() + "/.cache");
    // As its owner, not as root, whom no mode keeps out.
    const int answer = testing::asNobody([&] {
        int failures = trasher().refusal(bazel, CleanAction::delete_) ? 1 : 0;
        const std::uint64_t before = testing::duBytes(home());
        const auto results = trasher().perform({TrashItem{bazel, 7}}, CleanAction::delete_);
        if (results.at(0).outcome != Outcome::deleted()) {
            std::fprintf(stderr, "%s\n", results.at(0).outcome.text.c_str());
            failures |= 2;
        }
        // What it says it freed is what the disk gained.
        const auto& measured = results.at(0).measured;
        if (!measured || measured->bytes != before - testing::duBytes(home())) failures |= 4;
        return failures;
    });
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(exists(bazel));
    EXPECT_EQ(testing::namesInside(home() + "/.cache"), std::vector<std::string>{"beside"});
    EXPECT_EQ(test::modeOf(home() + "/.cache"), cacheMode);
    EXPECT_EQ(test::modeOf(home() + "/.cache/beside"), "0555");
    EXPECT_EQ(testing::contents(home() + "/.cache/beside/kept.txt"), std::string(30'000, 'x'));
    for (const std::string& folder : folders) ::chmod(folder.c_str(), 0755);
}

// The modes of everything inside `top`, by its path there ("" for `top`).
std::map<std::string, mode_t> modesInside(const std::string& top)
{
    std::map<std::string, mode_t> modes;
    struct stat st {};
    if (::lstat(top.c_str(), &st) == 0) modes[""] = st.st_mode & 07777;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        if (::lstat(entry.path().c_str(), &st) == 0)
            modes[std::string(*PathParts::below(entry.path().string(), top))] = st.st_mode & 07777;
    }
    return modes;
}

// Go keeps its module cache read-only to its user (folders 0555, files
// 0444): such a folder of the user's own goes to the Trash, which holds it
// as it was, every mode and file, listed by the standard tool; the folder
// that held it and the one beside it are as they were.
TEST_F(TrasherTest, AReadOnlyFolderOfTheUsersOwnGoesToTheTrashAsItWas)
{
    t.file("home/go/pkg/mod/golang.org/x/text@v0.3.0/go.mod", 3'000);
    t.file("home/go/pkg/mod/golang.org/x/text@v0.3.0/unicode/tables.go", 30'000);
    t.file("home/go/pkg/mod/cache/download/x.zip", 3'000);
    t.file("home/go/pkg/beside/kept.txt", 10);
    t.dir("data");
    testing::giveToNobody(home());
    testing::giveToNobody(t.path("data"));
    const std::string mod = home() + "/go/pkg/mod";
    for (const std::string& top : {mod, home() + "/go/pkg/beside"}) {
        ::chmod(top.c_str(), 0555);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
    }
    const auto before = modesInside(mod);
    const auto pkgBefore = modesInside(home() + "/go/pkg").at("");
    const auto besideBefore = modesInside(home() + "/go/pkg/beside");
    // As its owner: root moves any folder.
    const int answer = testing::asNobody([&] {
        int failures = trasher().refusal(mod, CleanAction::trash) ? 1 : 0;
        const auto results = trasher().perform({TrashItem{mod, 7}}, CleanAction::trash);
        if (results.at(0).outcome != Outcome::moved(t.path("data/Trash/files/mod"))) {
            std::fprintf(stderr, "%s\n", results.at(0).outcome.text.c_str());
            failures |= 2;
        }
        return failures;
    });
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(exists(mod));
    const std::string trashed = t.path("data/Trash/files/mod");
    EXPECT_EQ(modesInside(trashed), before);
    EXPECT_EQ(testing::contents(trashed + "/golang.org/x/text@v0.3.0/unicode/tables.go"), std::string(30'000, 'x'));
    EXPECT_EQ(testing::contents(t.path("data/Trash/info/mod.trashinfo"))
                  .find("Path=" + FreedesktopTrash::encodePath(mod) + "\n"),
              std::string("[Trash Info]\n").size());
    if (const auto listed = trashListing(t.path("data"), home() + "/go/pkg")) {
        EXPECT_NE(listed->find(" " + mod + "\n"), std::string::npos) << *listed;
    }
    EXPECT_EQ(modesInside(home() + "/go/pkg").at(""), pkgBefore);
    EXPECT_EQ(modesInside(home() + "/go/pkg/beside"), besideBefore);
}

// A rename takes a folder whole, so what a move to the Trash needs is write
// access to the folder holding the item and, for a folder moved elsewhere,
// to the folder itself: root's folder in the user's Downloads (what `sudo
// tar x` leaves) is refused by the list's check with what to do, while a
// folder of the user's own holding root's folders goes whole, and a file of
// root's goes as well. A folder of root's that is closed to the user, by its
// mode or by an access list, is said as the quick clean says it.
TEST_F(TrasherTest, WhatAMoveToTheTrashTakesWholeAndWhatItLeavesWithWhatToDo)
{
    t.file("home/Downloads/untarred/README", 10);
    t.file("home/Downloads/proj/src/main.c", 10);
    t.file("home/Downloads/proj/build/out.o", 10);
    t.file("home/Downloads/rootfile.txt", 10);
    t.file("home/Downloads/sealedproj/sealed/inside", 10);
    t.file("home/Downloads/aclproj/shut/inside", 10);
    t.dir("data");
    testing::giveToNobody(home());
    testing::giveToNobody(t.path("data"));
    for (const char* rel : {"home/Downloads/untarred", "home/Downloads/untarred/README", "home/Downloads/proj/build",
                            "home/Downloads/proj/build/out.o", "home/Downloads/rootfile.txt",
                            "home/Downloads/sealedproj/sealed", "home/Downloads/aclproj/shut"}) {
        ::lchown(t.path(rel).c_str(), 0, 0);
    }
    ::chmod(t.path("home/Downloads/sealedproj/sealed").c_str(), 0700);
    const bool shut = testing::shutOut(t.path("home/Downloads/aclproj/shut"), 65534);
    const std::string root = userName(0);
    struct Case {
        std::string item;
        std::optional<std::string> refusal;  // none: moved
        bool held = true;                    // the row's set-up could be made here
    };
    const std::vector<Case> cases = {
        {"untarred", RemovalRules::othersInside("", root)},
        {"proj", std::nullopt},
        {"rootfile.txt", std::nullopt},
        {"sealedproj", RemovalRules::othersInside("sealed", root)},
        {"aclproj", RemovalRules::othersInside("shut", root), shut},
    };
    EXPECT_EQ(RemovalRules::othersInside("", root),
              "It belongs to " + root + "; remove it as the administrator, then clean again");
    const int answer = testing::asNobody([&] {
        int failures = 0;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            if (!c.held) continue;
            const std::string path = home() + "/Downloads/" + c.item;
            const auto checked = trasher().refusal(path, CleanAction::trash);
            const Outcome done = perform(path, CleanAction::trash);
            const Outcome expected =
                c.refusal ? Outcome::refused(*c.refusal) : Outcome::moved(t.path("data/Trash/files/" + c.item));
            if (checked != c.refusal || done != expected) {
                std::fprintf(stderr, "%s: %s\n", c.item.c_str(), done.description().c_str());
                failures |= 1 << i;
            }
        }
        return failures;
    });
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(home() + "/Downloads/untarred/README"));
    EXPECT_TRUE(exists(t.path("data/Trash/files/proj/build/out.o")));
    EXPECT_TRUE(exists(t.path("data/Trash/files/rootfile.txt")));
    EXPECT_TRUE(exists(home() + "/Downloads/sealedproj/sealed/inside"));
}

// A folder of root's that shuts the user out, by its mode or by an access
// list, reads the same sentence whether the quick clean deletes the cache
// holding it or the delete list moves that cache to the Trash.
TEST_F(TrasherTest, AFolderThatShutsTheUserOutReadsTheSameForADeleteAndAMove)
{
    t.file("home/.cache/byMode/inner/blob", 10);
    t.file("home/.cache/byList/inner/blob", 10);
    t.dir("data");
    testing::giveToNobody(home());
    testing::giveToNobody(t.path("data"));
    for (const char* rel : {"home/.cache/byMode/inner", "home/.cache/byList/inner"})
        ::lchown(t.path(rel).c_str(), 0, 0);
    ::chmod(t.path("home/.cache/byMode/inner").c_str(), 0700);
    std::vector<std::string> items{"byMode"};
    if (testing::shutOut(t.path("home/.cache/byList/inner"), 65534)) items.push_back("byList");
    const std::string why = RemovalRules::othersInside("inner", userName(0));
    const int answer = testing::asNobody([&] {
        int failures = 0;
        for (const std::string& item : items) {
            const std::string path = home() + "/.cache/" + item;
            for (const CleanAction action : {CleanAction::delete_, CleanAction::trash}) {
                if (trasher().refusal(path, action) != why || perform(path, action) != Outcome::refused(why)) {
                    std::fprintf(stderr, "%s\n", path.c_str());
                    failures = 1;
                }
            }
        }
        return failures;
    });
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
    for (const std::string& item : items) EXPECT_TRUE(exists(home() + "/.cache/" + item + "/inner/blob"));
}

// A delete that stops part-way while an app makes the cache's folder again
// leaves the rest under a name that carries the cache's own, and the row says
// where it is; that rest is then deleted as the cache it was. Deleting such a
// rest again that stops too leaves it under one name of that kind, never one
// wrapped around another.
TEST_F(TrasherTest, ADeleteThatStopsPartWaySaysWhereTheRestIs)
{
    const std::string cache = home() + "/.cache";
    struct Case {
        const char* name;
        bool madeAgain;  // else the rename back fails as a full quota has it fail
        const char* why;
    };
    for (const std::string& item : {std::string("bazel"), LeftoverName::make("bazel", 0x0123456789abcdef)}) {
        for (const Case& c :
             {Case{"its name made again", true, ", since something new took its name"},
              Case{"the rename back refused", false, ", since it couldn't go back under its own name"}}) {
            SCOPED_TRACE(item + ": " + c.name);
            t.file("home/.cache/" + item + "/a.bin", 10);
            t.file("home/.cache/" + item + "/install/keep.bin", 10);
            // Made to stay after the check: what stops the delete is what no check saw.
            std::unique_ptr<testing::UnremovableFile> pinned;
            Trasher deleting = trasher();
            deleting.setStepHook([&](Trasher::Step step) {
                if (step == Trasher::Step::deleting)
                    pinned = std::make_unique<testing::UnremovableFile>(cache + "/" + item + "/install/keep.bin");
            });
            bool madeAgain = false;
            std::vector<TrashResult> results;
            {
                const testing::ScopedRenameHook remake([&](int, const char*, int, const char* to, unsigned) {
                    if (c.madeAgain && std::string(to) == item && !madeAgain)
                        madeAgain = !t.dir("home/.cache/" + item).empty();
                });
                const testing::ScopedRenameFailure refused(c.madeAgain ? "" : item, EDQUOT);
                results = deleting.perform({TrashItem{cache + "/" + item, 20}}, CleanAction::delete_);
            }
            if (!pinned || pinned->error == 0) GTEST_SKIP() << "no file here can be made to stay";
            ASSERT_EQ(madeAgain, c.madeAgain);
            std::vector<std::string> names = testing::namesInside(cache);
            ASSERT_EQ(names.size(), c.madeAgain ? 2u : 1u);
            if (c.madeAgain) {
                ASSERT_NE(std::find(names.begin(), names.end(), item), names.end());
            }
            const std::string left = names[0] == item ? names.at(1) : names[0];
            EXPECT_EQ(left.find(LeftoverName::prefix), 0u);
            EXPECT_EQ(left.find(LeftoverName::prefix, 1), std::string::npos) << left;
            EXPECT_EQ(LeftoverName::originalOf(left), "bazel");
            EXPECT_EQ(results.at(0).outcome,
                      Outcome::failed(
                          RemovalRules::stoppedAt("install/keep.bin", systemErrorText(pinned->error), pinned->error) +
                          ". What is left of it is in " + cache + ", named " + left + c.why));
            EXPECT_TRUE(exists(cache + "/" + left + "/install/keep.bin"));
            EXPECT_FALSE(exists(cache + "/" + left + "/a.bin"));
            // The next case starts from an empty cache folder.
            pinned.reset();
            ::chmod((cache + "/" + left + "/install").c_str(), 0700);
            std::error_code ignored;
            for (const std::string& name : names) std::filesystem::remove_all(cache + "/" + name, ignored);
        }
    }
}

// What an earlier delete left is judged as the item it was, by that item's
// name in the same folder: the rest of a cache goes, the rest of a folder
// that is no cache stays.
TEST_F(TrasherTest, ALeftoverIsDeletedAsTheItemItWas)
{
    const std::string ofCache = LeftoverName::make("cache", 0x0123456789abcdef);
    const std::string ofIndex = LeftoverName::make("index", 0x0123456789abcdef);
    t.file("home/.cargo/registry/" + ofCache + "/a.crate", 10);
    // The folders inside are judged as the cache's too, on the way down.
    t.file("home/.cargo/registry/" + ofCache + "/index.crates.io-1949cf8c6b5b557f/b.crate", 10);
    t.file("home/.cargo/registry/" + ofIndex + "/b.json", 10);
    EXPECT_EQ(perform(home() + "/.cargo/registry/" + ofCache, CleanAction::delete_), Outcome::deleted());
    EXPECT_FALSE(exists(home() + "/.cargo/registry/" + ofCache));
    EXPECT_EQ(perform(home() + "/.cargo/registry/" + ofIndex, CleanAction::delete_),
              Outcome::refused("Lumetry only deletes caches and logs for good"));
    EXPECT_TRUE(exists(home() + "/.cargo/registry/" + ofIndex + "/b.json"));
}

// A cache deeper than any path can name is deleted for good whole, every
// folder inside checked on the way, with few descriptors open; a project's
// change history at the bottom of one keeps all of it.
TEST_F(TrasherTest, ADeepCacheIsDeletedForGoodWhole)
{
    constexpr int depth = testing::deeperThanAnyPath;
    const std::string deep = home() + "/.cache/deep";
    ASSERT_TRUE(t.deepChain("home/.cache/deep", depth));
    ASSERT_TRUE(atBottom(deep, depth, ".git", true));
    // Named by its whole way down from the item.
    std::string way;
    for (int i = 0; i < depth; ++i)
        way += "d" + std::string(7 - std::to_string(i).size(), '0') + std::to_string(i) + "/";
    EXPECT_EQ(perform(deep, CleanAction::delete_),
              Outcome::refused("It holds “" + way + ".git”, which Lumetry keeps safe"));
    EXPECT_TRUE(exists(deep + "/d0000000/f.txt"));
    ASSERT_TRUE(atBottom(deep, depth, ".git", false));
    EXPECT_EQ(perform(deep, CleanAction::delete_), Outcome::deleted());
    EXPECT_FALSE(exists(deep));
}

TEST_F(TrasherTest, ProtectedPlacesStayProtectedAtTheirRealLocation)
{
    // A dotfile manager made ~/.local a link into its own folder; the data
    // home in use is another folder of the home.
    for (const char* folder : {"Trash/files", "keyrings", "Lumetry", "flatpak"}) {
        t.dir(std::string("home/dotfiles/local/share/") + folder);
        t.dir(std::string("home/data/") + folder);
    }
    t.link("home/.local", home() + "/dotfiles/local");
    const Trasher linked(home(), {}, FreedesktopTrash(home() + "/data", ::getuid()));
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::string real = home() + "/dotfiles/local/share";
    const std::vector<Case> cases = {
        {real + "/Trash", "It's your Trash"},
        {real + "/Trash/files", "It's your Trash"},
        {real + "/keyrings", "It holds your passwords and keys"},
        {real + "/Lumetry", "Lumetry needs it to run"},
        {real + "/flatpak", "Linux needs it to run"},
        {real, "It holds data for all your apps. Open it and pick one app's folder"},
        {home() + "/dotfiles/local", "It's one of your main folders"},
        {home() + "/data/Trash", "It's your Trash"},
        {home() + "/data/keyrings", "It holds your passwords and keys"},
        {home() + "/data/Lumetry", "Lumetry needs it to run"},
    };
    for (const auto& c : cases) {
        for (const CleanAction action : {CleanAction::trash, CleanAction::delete_}) {
            const auto results = linked.perform({TrashItem{c.path, 1}}, action);
            const auto& outcome = results.at(0).outcome;
            if (action == CleanAction::trash) {
                EXPECT_EQ(outcome, Outcome::refused(c.reason)) << c.path;
            } else {
                EXPECT_EQ(outcome.kind, Outcome::Kind::refused) << c.path;
            }
            EXPECT_TRUE(exists(c.path)) << c.path;
        }
    }
    // The program's own paths, given through a link, are kept at their real place too.
    t.dir("home/dotfiles/state");
    t.link("home/state-link", home() + "/dotfiles/state");
    const Trasher withExtra(home(), {home() + "/state-link"}, FreedesktopTrash(home() + "/data", ::getuid()));
    EXPECT_EQ(withExtra.trash({{home() + "/dotfiles/state", 1}})[0].outcome,
              Outcome::refused("Lumetry needs it to run"));
}

// A home reached through a link names every item asked about by that link:
// with ~/.local a link too, each protected place is kept at its real path
// spelled through the home's link.
TEST_F(TrasherTest, ALinkedHomeWithALinkedLocalKeepsItsPlacesUnderTheHomesLink)
{
    for (const char* folder : {"Trash/files", "keyrings", "Lumetry"}) {
        t.dir(std::string("home/dotfiles/local/share/") + folder);
    }
    t.link("home/.local", home() + "/dotfiles/local");
    t.dir("home/dotfiles/state");
    t.link("home/state-link", home() + "/dotfiles/state");
    t.link("linked-home", home());
    const std::string linked = t.path("linked-home");
    const Trasher trasher(linked, {linked + "/state-link"}, FreedesktopTrash(t.path("data"), ::getuid()));
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::string share = linked + "/dotfiles/local/share";
    const std::vector<Case> cases = {
        {share + "/Trash", "It's your Trash"},
        {share + "/keyrings", "It holds your passwords and keys"},
        {share + "/Lumetry", "Lumetry needs it to run"},
        {share, "It holds data for all your apps. Open it and pick one app's folder"},
        {linked + "/dotfiles/local", "It's one of your main folders"},
        {linked + "/dotfiles/state", "Lumetry needs it to run"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trasher.trash({{c.path, 1}}).at(0).outcome, Outcome::refused(c.reason)) << c.path;
        EXPECT_EQ(trasher.perform({{c.path, 1}}, CleanAction::delete_).at(0).outcome.kind, Outcome::Kind::refused)
            << c.path;
        EXPECT_TRUE(exists(c.path)) << c.path;
    }
}

TEST_F(TrasherTest, ATrailingSlashOrDotOnALinkJudgesTheLink)
{
    t.file("home/Documents/thesis/chapter.txt", 10);
    t.dir("home/Downloads");
    t.link("home/Downloads/thesis-link", home() + "/Documents/thesis");
    for (const std::string suffix : {"/", "/.", "//./"}) {
        for (const CleanAction action : {CleanAction::trash, CleanAction::delete_}) {
            EXPECT_EQ(perform(home() + "/Downloads/thesis-link" + suffix, action),
                      Outcome::refused("It's a shortcut to somewhere else"))
                << suffix;
        }
    }
    EXPECT_TRUE(exists(home() + "/Documents/thesis/chapter.txt"));
    EXPECT_TRUE(exists(home() + "/Downloads/thesis-link"));
}

TEST_F(TrasherTest, AHomeWithATrailingSlashStillDeletesCaches)
{
    t.file("home/.cache/tool/x.bin", 10);
    t.file("home/Downloads/old.bin", 10);
    const Trasher slashed(home() + "/", {}, FreedesktopTrash(t.path("data"), ::getuid()));
    EXPECT_EQ(slashed.home(), home());
    EXPECT_EQ(slashed.perform({{home() + "/.cache/tool", 1}}, CleanAction::delete_)[0].outcome, Outcome::deleted());
    EXPECT_EQ(slashed.trash({{home() + "/Downloads/old.bin", 1}})[0].outcome,
              Outcome::moved(t.path("data/Trash/files/old.bin")));
    EXPECT_FALSE(exists(home() + "/.cache/tool"));
}

TEST(TrashResult, DefaultTextualForm)
{
    EXPECT_EQ(Outcome::moved("").description(), "moved(resultingPath: \"\")");
    EXPECT_EQ(Outcome::refused("It's your Trash").description(), "refused(reason: \"It\\'s your Trash\")");
    EXPECT_EQ(Outcome::failed("a \"b\" \\ c\n").description(), "failed(message: \"a \\\"b\\\" \\\\ c\\n\")");
    EXPECT_EQ(Outcome::deleted().description(), "deleted");
    EXPECT_EQ(Outcome::alreadyGone().description(), "alreadyGone");
}

// The user's config, state and data homes are kept wherever the XDG
// variables put them, as at their usual spots: refused as the item and inside
// an item at any depth, with what their usual spots keep inside them, for the
// Trash and for good; and nothing in a home set inside the caches is deleted
// for good, though the caches' folder is cleanable.
TEST_F(TrasherTest, TheUsersHomesAreKeptWhereverTheVariablesPutThem)
{
    const std::string shared = "It holds data for all your apps. Open it and pick one app's folder";
    const std::string linuxNeeds = "Linux needs it to run";
    struct Case {
        const char* variable;
        std::string at;      // the home, below the home folder
        std::string reason;  // the home's own
        std::string holder;  // a cache folder holding it; empty for none
        std::string kept;    // a folder in it that its usual spot keeps too
        std::string keptReason;
    };
    const std::vector<Case> cases = {
        {"XDG_CONFIG_HOME", ".cache/conf", shared, ".cache", "dconf", linuxNeeds},
        {"XDG_STATE_HOME", ".cache/conf", shared, ".cache", "", ""},
        {"XDG_DATA_HOME", ".cache/conf", shared, ".cache", "keyrings", "It holds your passwords and keys"},
        {"XDG_CONFIG_HOME", ".cache/a/b/conf", shared, ".cache/a", "systemd", linuxNeeds},
        {"XDG_DATA_HOME", ".cache", shared, "", "Trash", "It's your Trash"},
    };
    const Outcome onlyCaches = Outcome::refused("Lumetry only deletes caches and logs for good");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=~/" + c.at);
        const std::string at = home() + "/" + c.at;
        for (const char* own : {"Lumetry/Lumetry.json", "applications/x.desktop", "autostart/x.desktop"})
            t.file("home/" + c.at + "/" + own, 10);
        if (!c.kept.empty()) t.file("home/" + c.at + "/" + c.kept + "/files/x", 10);
        // Whatever else the test's account says, a move stays in the tree.
        const testing::ScopedDataHome data(t.path("data"));
        const testing::ScopedXdgHome scoped(c.variable, at);
        const Trasher trasher(home(), {});
        for (const CleanAction action : {CleanAction::trash, CleanAction::delete_}) {
            const char* how = action == CleanAction::trash ? "to the Trash" : "for good";
            EXPECT_EQ(trasher.perform({{at, 1}}, action).at(0).outcome, Outcome::refused(c.reason)) << how;
            if (!c.holder.empty()) {
                EXPECT_EQ(trasher.perform({{home() + "/" + c.holder, 1}}, action).at(0).outcome,
                          Outcome::refused("It holds “" + std::string(*PathParts::below(c.at, c.holder)) +
                                           "”, which Lumetry keeps safe"))
                    << how;
            }
            if (!c.kept.empty()) {
                EXPECT_EQ(trasher.perform({{at + "/" + c.kept, 1}}, action).at(0).outcome,
                          Outcome::refused(c.keptReason))
                    << how;
            }
        }
        for (const char* own : {"Lumetry", "applications", "autostart"}) {
            // The data home's Lumetry is this program's data folder.
            const bool dataFolder = own == std::string("Lumetry") && c.variable == std::string("XDG_DATA_HOME");
            EXPECT_EQ(trasher.perform({{at + "/" + own, 1}}, CleanAction::delete_).at(0).outcome,
                      dataFolder ? Outcome::refused("Lumetry needs it to run") : onlyCaches)
                << own;
        }
        for (const char* own : {"Lumetry/Lumetry.json", "applications/x.desktop", "autostart/x.desktop"})
            EXPECT_TRUE(exists(at + "/" + own)) << own;
        std::filesystem::remove_all(home() + "/.cache");
    }
}

// A data home set inside a cache but not made yet: the move would make the
// Trash inside the item, then fail. The move, and the check before
// confirming, refuse it first, and nothing is made inside it; the same when
// the data home is named through a link.
TEST_F(TrasherTest, AnItemThatHoldsThePlaceOfItsTrashIsRefusedBeforeAnythingIsMade)
{
    t.file("home/.cache/victim/blob", 10);
    t.link("home/victim-link", home() + "/.cache/victim");
    const std::string victim = home() + "/.cache/victim";
    for (const std::string& dataHome : {victim + "/notyet", home() + "/victim-link/notyet/deeper"}) {
        const Trasher trasher(home(), {}, FreedesktopTrash(dataHome, ::getuid()));
        for (const std::string& item : {victim, home() + "/.cache"}) {
            EXPECT_EQ(trasher.refusal(item, CleanAction::trash), std::string("Your Trash belongs inside it"))
                << dataHome;
            EXPECT_EQ(trasher.trash({{item, 1}}).at(0).outcome, Outcome::refused("Your Trash belongs inside it"))
                << dataHome;
        }
        EXPECT_TRUE(exists(victim + "/blob"));
        EXPECT_FALSE(exists(victim + "/notyet")) << dataHome;
    }
    // Beside it, the Trash is no matter.
    t.file("home/.cache/other/blob", 10);
    const Trasher beside(home(), {}, FreedesktopTrash(victim + "/notyet", ::getuid()));
    EXPECT_EQ(beside.refusal(home() + "/.cache/other", CleanAction::trash), std::nullopt);
}

// A file where the Trash or its files/ should be: the move, and the check
// before confirming, refuse the item with words that name the Trash, and
// nothing is made in the Trash; deleting a cache for good needs no Trash.
TEST_F(TrasherTest, AnItemWhoseTrashIsNotAFolderIsRefusedBeforeAnythingIsMade)
{
    const std::string notAFolder = "The Trash folder there is a link or a file, so Lumetry left it alone";
    t.file("home/Downloads/old/blob", 10);
    t.file("home/.cache/tool/blob", 10);
    for (const std::string inPlace : {"Trash/files", "Trash"}) {
        t.file("data/" + inPlace, 10);
        const auto entries = [&] {
            return std::distance(std::filesystem::recursive_directory_iterator(t.path("data")),
                                 std::filesystem::recursive_directory_iterator());
        };
        const auto before = entries();
        EXPECT_EQ(trasher().refusal(home() + "/Downloads/old", CleanAction::trash), notAFolder) << inPlace;
        EXPECT_EQ(perform(home() + "/Downloads/old", CleanAction::trash), Outcome::refused(notAFolder)) << inPlace;
        EXPECT_EQ(trasher().refusal(home() + "/.cache/tool", CleanAction::delete_), std::nullopt) << inPlace;
        EXPECT_TRUE(exists(home() + "/Downloads/old/blob")) << inPlace;
        EXPECT_EQ(entries(), before) << inPlace;
        std::filesystem::remove_all(t.path("data"));
    }
}

// A data home that is a file, or lies below one, holds no Trash: the check
// the delete list asks refuses, naming where the Trash belongs, and so does
// the move, with nothing made; deleting a cache for good needs no Trash.
TEST_F(TrasherTest, AnItemWhoseDataHomeIsNotAFolderIsRefusedBeforeAnythingIsMade)
{
    t.file("home/Downloads/old/blob", 10);
    t.file("home/.cache/tool/blob", 10);
    t.file("flat", 10);
    for (const std::string& dataHome : {t.path("flat"), t.path("flat/share")}) {
        const Trasher trasher(home(), {}, FreedesktopTrash(dataHome, ::getuid()));
        const std::string reason =
            "Your Trash belongs in " + dataHome + ", which isn't a folder, so Lumetry left it alone";
        EXPECT_EQ(trasher.refusal(home() + "/Downloads/old", CleanAction::trash), reason);
        EXPECT_EQ(trasher.trash({{home() + "/Downloads/old", 1}})[0].outcome, Outcome::refused(reason));
        EXPECT_EQ(trasher.refusal(home() + "/.cache/tool", CleanAction::delete_), std::nullopt);
        EXPECT_TRUE(exists(home() + "/Downloads/old/blob"));
        EXPECT_TRUE(std::filesystem::is_regular_file(t.path("flat")));
    }
}

TEST_F(TrasherTest, TheDataFolderStaysWhereverTheDataHomeIs)
{
    // A data home inside the home folder, away from the usual place: only the
    // environment says where the running application keeps its data.
    t.dir("home/elsewhere/Lumetry");
    t.dir("home/elsewhere/Quillfen");
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", (home() + "/elsewhere").c_str(), 1);
    const auto results =
        Trasher(home(), {})
            .trash({TrashItem{home() + "/elsewhere/Lumetry", 1}, TrashItem{home() + "/elsewhere/Quillfen", 1}});
    if (saved)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) EXPECT_EQ(r.outcome.kind, Outcome::Kind::refused) << r.path;
    EXPECT_TRUE(exists(t.path("home/elsewhere/Lumetry")));
    EXPECT_TRUE(exists(t.path("home/elsewhere/Quillfen")));
}

}  // namespace
}  // namespace lumetry
