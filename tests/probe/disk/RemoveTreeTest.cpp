#include "probe/disk/RemoveTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/PathParts.h"
#include "core/storage/LeftoverName.h"
#include "probe/disk/MountId.h"
#include "probe/disk/OpenedItem.h"
#include "tests/probe/disk/RenameHook.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/support/FileMode.h"

namespace lumetry {
namespace {

using testing::contents;
using testing::exists;
using testing::openDescriptors;
using testing::TempTree;

int removeWith(const std::string& path, const RemoveTree::FolderCheck& check = {})
{
    int error = 0;
    auto item = OpenedItem::open(path, error);
    if (!item) return error;
    return RemoveTree::removeAt(item->parentFd(), item->name(), item->status().st_dev, path, check);
}

TEST(RemoveTree, RemovesEverythingButNeverFollowsALink)
{
    TempTree t;
    t.file("keep/precious.txt", 10);
    t.file("doomed/a/b/c.bin", 5000);
    t.link("doomed/a/to-keep", t.path("keep"));
    t.link("doomed/to-file", t.path("keep/precious.txt"));
    std::vector<std::string> asked;
    EXPECT_EQ(removeWith(t.path("doomed"),
                         [&](const std::string& folder, std::size_t depth, const std::string& name) {
                             asked.push_back(std::to_string(depth) + " " + PathParts::child(folder, name));
                             return true;
                         }),
              0);
    EXPECT_FALSE(exists(t.path("doomed")));
    EXPECT_TRUE(exists(t.path("keep/precious.txt")));
    EXPECT_EQ(asked, (std::vector<std::string>{"0 " + t.path("doomed/a"), "1 " + t.path("doomed/a/b")}));
}

TEST(RemoveTree, ARefusedFolderStopsTheRemovalAndStays)
{
    TempTree t;
    t.file("doomed/keep/state.db", 10);
    const int result = removeWith(
        t.path("doomed"), [](const std::string&, std::size_t, const std::string& name) { return name != "keep"; });
    EXPECT_EQ(result, ECANCELED);
    EXPECT_TRUE(exists(t.path("doomed/keep/state.db")));
}

TEST(RemoveTree, NeverEntersABindMountOfTheSameFileSystem)
{
    // A bind mount shares the device number of what is around it: only the
    // mount tells the user's own folder from the cache around it.
    TempTree t;
    t.file("home/Documents/precious.txt", 10);
    t.file("home/.cache/tool/a-junk.bin", 10);
    t.dir("home/.cache/tool/docs");
    const std::string tool = t.path("home/.cache/tool");
    const int answer = testing::withBindMounts({{t.path("home/Documents"), tool + "/docs"}}, [&] {
        int failures = 0;
        int error = 0;
        auto item = OpenedItem::open(tool, error);
        if (!item) return 64;
        if (!RemoveTree::holdsOtherMount(item->parentFd(), item->name())) failures |= 1;
        if (removeWith(tool) != EXDEV) failures |= 2;
        if (!exists(tool + "/docs/precious.txt")) failures |= 4;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(t.path("home/Documents/precious.txt")));
}

// Deeper than a path can name: removed whole, with a handful of
// descriptors open even at the bottom.
TEST(RemoveTree, AChainDeeperThanAnyPathIsRemovedWholeWithFewDescriptors)
{
    TempTree t;
    const std::string doomed = t.path("doomed");
    ASSERT_TRUE(t.deepChain("doomed", testing::deeperThanAnyPath));
    int error = 0;
    auto item = OpenedItem::open(doomed, error);
    ASSERT_TRUE(item);
    // Looking for other mounts inside walks it the same way.
    EXPECT_FALSE(RemoveTree::holdsOtherMount(item->parentFd(), item->name()));
    const std::size_t before = openDescriptors();
    std::size_t asked = 0;
    std::size_t mostOpen = 0;
    const int result = removeWith(doomed, [&](const std::string&, std::size_t, const std::string&) {
        if (++asked % 256 == 0) mostOpen = std::max(mostOpen, openDescriptors());
        return true;
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(exists(doomed));
    EXPECT_EQ(asked, static_cast<std::size_t>(testing::deeperThanAnyPath));
    EXPECT_LT(mostOpen, before + 100);
}

// Which mount reads fail: that of the entry named `unreadableName`, and that
// of the folder of inode `unreadableInode` read through its own descriptor.
std::string unreadableName;
ino_t unreadableInode = 0;

std::optional<std::uint64_t> failingMounts(const struct statx& status, int dirFd, const char* name)
{
    if (name[0] != 0 ? unreadableName == name : status.stx_ino == unreadableInode) {
        errno = EIO;
        return std::nullopt;
    }
    return MountId::of(status, dirFd, name);
}

ino_t inodeAt(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A mount that can't be read may be another: the removal stops there, and
// what it hasn't reached stays.
TEST(RemoveTree, AMountThatCannotBeReadStopsTheRemoval)
{
    struct Case {
        const char* what;
        std::string name;    // an entry whose mount can't be read
        std::string folder;  // a folder whose own mount can't be read
        std::string kept;    // what must still be there
    };
    const std::vector<Case> cases = {
        {"the folder holding the item", "", "", "doomed/d/e.bin"},
        {"the item", "doomed", "", "doomed/d/e.bin"},
        {"a file inside", "a.bin", "", "doomed/a.bin"},
        {"a folder inside, as listed", "d", "", "doomed/d/e.bin"},
        {"a folder inside, as entered", "", "doomed/d", "doomed/d/e.bin"},
    };
    for (const Case& c : cases) {
        TempTree t;
        t.file("doomed/a.bin", 10);
        t.file("doomed/d/e.bin", 10);
        t.file("doomed/d/f/g.bin", 10);
        unreadableName = c.name;
        unreadableInode = c.folder.empty() ? (c.name.empty() ? inodeAt(t.root()) : 0) : inodeAt(t.path(c.folder));
        int error = 0;
        auto item = OpenedItem::open(t.path("doomed"), error);
        ASSERT_TRUE(item) << c.what;
        const int result = RemoveTree::removeAt(item->parentFd(), item->name(), item->status().st_dev, t.path("doomed"),
                                                {}, failingMounts);
        EXPECT_NE(result, 0) << c.what;
        EXPECT_TRUE(exists(t.path(c.kept))) << c.what;
    }
    unreadableName.clear();
    unreadableInode = 0;
}

// Where the item goes the first time the removal reads the mount of an entry
// of the folder of inode `movingFrom`: another program moving it away while
// it is being deleted.
ino_t movingFrom = 0;
std::string movingTo;

std::optional<std::uint64_t> mountsWhileMovingAway(const struct statx& status, int dirFd, const char* name)
{
    struct stat folder;
    if (name[0] != 0 && movingFrom != 0 && ::fstat(dirFd, &folder) == 0 && folder.st_ino == movingFrom) {
        movingFrom = 0;
        ::renameat(dirFd, name, AT_FDCWD, movingTo.c_str());
    }
    return MountId::of(status, dirFd, name);
}

// A held item whose name is gone before its last system call was not
// deleted: whatever the name holds by then, the item is still on disk.
TEST(RemoveTree, AHeldItemWhoseNameGoesDuringItsRemovalIsNotRemoved)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "a file");
        TempTree t;
        folder ? t.file("cache/doomed/a.bin", 10) : t.file("cache/doomed", 10);
        int error = 0;
        auto item = OpenedItem::open(t.path("cache/doomed"), error);
        ASSERT_TRUE(item);
        movingFrom = inodeAt(t.path("cache"));
        movingTo = t.path("moved");
        EXPECT_EQ(RemoveTree::removeAt(*item, {}, mountsWhileMovingAway), ESTALE);
        EXPECT_EQ(movingFrom, 0u) << "the item was never moved away";
        EXPECT_TRUE(exists(t.path("moved")));
        movingFrom = 0;
    }
}

// Deleting a held item renames it aside in its folder first; a removal that
// stops part-way leaves what is left under the item's own name.
TEST(RemoveTree, AHeldItemThatCantAllGoStaysUnderItsOwnName)
{
    TempTree t;
    t.file("cache/doomed/a.bin", 10);
    t.file("cache/doomed/keep/state.db", 10);
    int error = 0;
    auto item = OpenedItem::open(t.path("cache/doomed"), error);
    ASSERT_TRUE(item);
    EXPECT_EQ(RemoveTree::removeAt(
                  *item, [](const std::string&, std::size_t, const std::string& name) { return name != "keep"; }),
              ECANCELED);
    EXPECT_TRUE(exists(t.path("cache/doomed/keep/state.db")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(t.path("cache")))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"doomed"});
}

// The user's own read-only folders (Go's, Bazel's) are opened to their owner
// alone as their entries go, never to anyone else; where the removal stops,
// the folders that stay get the modes they had back, and nothing beside the
// item, nor the folder holding it, changes.
TEST(RemoveTree, ReadOnlyFoldersAreOpenedToTheirOwnerAloneAndGetTheirModesBackWhenItStops)
{
    TempTree t;
    for (const char* rel : {"cache/doomed/a.bin", "cache/doomed/sub/b.bin", "cache/doomed/sub/deeper/c.bin",
                            "cache/doomed/stuck/keep.bin", "cache/beside/d.bin"}) {
        t.file(rel, 10);
    }
    testing::giveToNobody(t.path("cache"));
    for (const char* top : {"cache/doomed", "cache/beside"}) {
        ::chmod(t.path(top).c_str(), 0555);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(t.path(top)))
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
    }
    const std::string cacheMode = test::modeOf(t.path("cache"));
    // As their owner: root removes entries whatever the modes.
    const int answer = testing::asNobody([&] {
        std::set<mode_t> seen;
        const testing::ScopedUnlinkHook watch([&](int dir, const char*, int) {
            struct stat st {};
            if (::fstat(dir, &st) == 0) seen.insert(st.st_mode & 07777);
        });
        const testing::ScopedUnlinkFailure refused("keep.bin", EPERM);
        int error = 0;
        auto item = OpenedItem::open(t.path("cache/doomed"), error);
        if (!item) return 1;
        RemoveTree::Report report;
        int failures = RemoveTree::removeAt(*item, {}, MountId::of, &report) == EPERM ? 0 : 1;
        if (report.stoppedAt != "stuck/keep.bin") failures |= 2;
        if (seen != std::set<mode_t>{0555, 0755}) {
            for (const mode_t mode : seen) std::fprintf(stderr, "saw %o\n", static_cast<unsigned>(mode));
            failures |= 4;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(t.path("cache/doomed"))) {
            if (entry.is_directory() && test::modeOf(entry.path()) != "0555") failures |= 8;
        }
        if (test::modeOf(t.path("cache/doomed")) != "0555" || !testing::exists(t.path("cache/doomed/stuck/keep.bin")))
            failures |= 8;
        return failures;
    });
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(test::modeOf(t.path("cache")), cacheMode);
    EXPECT_EQ(test::modeOf(t.path("cache/beside")), "0555");
    EXPECT_EQ(test::modeOf(t.path("cache/beside/d.bin")), "0444");
}

// What a held item's removal says it gave back is what du sees the tree
// lose: a file only with its last name, also when the removal stops part way.
TEST(RemoveTree, WhatAHeldItemsRemovalGivesBackIsWhatTheDiskGains)
{
    const auto hardLink = [](const TempTree& t, const std::string& from, const std::string& to) {
        t.dir(std::filesystem::path(to).parent_path().string());
        ASSERT_EQ(::link(t.path(from).c_str(), t.path(to).c_str()), 0) << to;
    };
    struct Case {
        const char* name;
        std::function<void(const TempTree&)> build;
        int answer;
    };
    const std::vector<Case> cases{
        {"a folder of plain files",
         [](const TempTree& t) {
             t.file("cache/doomed/a.bin", 50'000);
             t.file("cache/doomed/sub/b.bin", 70'000);
         },
         0},
        {"a folder with a file named outside it and one named twice inside it",
         [&](const TempTree& t) {
             t.file("cache/doomed/own.bin", 20'000);
             t.file("cache/doomed/linked.bin", 300'000);
             hardLink(t, "cache/doomed/linked.bin", "project/linked.bin");
             t.file("cache/doomed/a/twice.bin", 90'000);
             hardLink(t, "cache/doomed/a/twice.bin", "cache/doomed/b/twice.bin");
         },
         0},
        {"a file with another name",
         [&](const TempTree& t) {
             t.file("cache/doomed", 40'000);
             hardLink(t, "cache/doomed", "project/doomed");
         },
         0},
        {"a removal that stops at a folder it may not enter",
         [](const TempTree& t) {
             for (int i = 0; i < 5; ++i) t.file("cache/doomed/f" + std::to_string(i), 30'000);
             t.file("cache/doomed/keep/state.db", 60'000);
         },
         ECANCELED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        c.build(t);
        const std::uint64_t before = testing::duBytes(t.root());
        int error = 0;
        auto item = OpenedItem::open(t.path("cache/doomed"), error);
        ASSERT_TRUE(item);
        RemoveTree::Report report;
        EXPECT_EQ(RemoveTree::removeAt(
                      *item, [](const std::string&, std::size_t, const std::string& name) { return name != "keep"; },
                      MountId::of, &report),
                  c.answer);
        const std::uint64_t after = testing::duBytes(t.root());
        EXPECT_EQ(report.freed, before - after) << "du saw " << before << " bytes, then " << after;
    }
}

// A delete that stops part-way puts back only the item it holds, and never
// over anything: where its name was made again meanwhile (an app making its
// cache folder anew), the rest stays under the name of our own, which carries
// its own and is handed back; a folder another program exchanged onto that
// name is never put under the cache's name.
TEST(RemoveTree, WhatCantGoBackStaysUnderANameThatCarriesItsOwn)
{
    const auto keepStopsIt = [](const std::string&, std::size_t, const std::string& name) { return name != "keep"; };
    {
        SCOPED_TRACE("its name made again");
        TempTree t;
        t.file("cache/bazel/a.bin", 10);
        t.file("cache/bazel/keep/state.db", 10);
        int error = 0;
        auto item = OpenedItem::open(t.path("cache/bazel"), error);
        ASSERT_TRUE(item);
        ino_t madeAgain = 0;
        const auto check = [&](const std::string& folder, std::size_t depth, const std::string& name) {
            if (!madeAgain) madeAgain = inodeAt(t.dir("cache/bazel"));
            return keepStopsIt(folder, depth, name);
        };
        RemoveTree::Report report;
        EXPECT_EQ(RemoveTree::removeAt(*item, check, MountId::of, &report), ECANCELED);
        const std::string& left = report.leftAs;
        EXPECT_EQ(report.strandedAs, "");
        ASSERT_NE(madeAgain, 0u);
        EXPECT_EQ(inodeAt(t.path("cache/bazel")), madeAgain) << "the folder made again was replaced";
        EXPECT_EQ(testing::namesInside(t.path("cache/bazel")), std::vector<std::string>{});
        EXPECT_EQ(LeftoverName::originalOf(left), "bazel") << left;
        EXPECT_EQ(testing::namesInside(t.path("cache")), (std::vector<std::string>{left, "bazel"}));
        EXPECT_EQ(contents(t.path("cache/" + left + "/keep/state.db")), std::string(10, 'x'));
    }
    {
        SCOPED_TRACE("a folder exchanged onto the name it is under");
        TempTree t;
        t.file("cache/bazel/keep/state.db", 10);
        t.file("Documents/report/page.txt", 10, 'd');
        int error = 0;
        auto item = OpenedItem::open(t.path("cache/bazel"), error);
        ASSERT_TRUE(item);
        std::string underName;
        const testing::ScopedRenameHook exchange([&](int, const char* from, int, const char* to, unsigned) {
            if (std::string(to) != "bazel" || !underName.empty()) return;
            underName = from;
            ::renameat2(AT_FDCWD, t.path("cache/" + underName).c_str(), AT_FDCWD, t.path("Documents/report").c_str(),
                        RENAME_EXCHANGE);
        });
        RemoveTree::Report report;
        EXPECT_EQ(RemoveTree::removeAt(*item, keepStopsIt, MountId::of, &report), ECANCELED);
        ASSERT_NE(underName, "");
        EXPECT_FALSE(exists(t.path("cache/bazel"))) << "the document was put under the cache's name";
        EXPECT_EQ(contents(t.path("cache/" + underName + "/page.txt")), std::string(10, 'd'));
        EXPECT_EQ(report.strandedAs, "");
        EXPECT_EQ(report.leftAs, "");
    }
}

// Each delete takes a name of its own: what an earlier one left never
// stands in the way of a later one in that folder, of the same name or not.
TEST(RemoveTree, ALeftoverNeverBlocksALaterDelete)
{
    TempTree t;
    t.file("cache/go-build/keep/state.db", 10);
    t.file("cache/other/a.bin", 10);
    int error = 0;
    auto first = OpenedItem::open(t.path("cache/go-build"), error);
    ASSERT_TRUE(first);
    bool madeAgain = false;
    RemoveTree::Report report;
    EXPECT_EQ(RemoveTree::removeAt(
                  *first,
                  [&](const std::string&, std::size_t, const std::string&) {
                      madeAgain = !t.file("cache/go-build/new.bin", 10).empty();
                      return false;
                  },
                  MountId::of, &report),
              ECANCELED);
    const std::string& left = report.leftAs;
    ASSERT_TRUE(madeAgain);
    ASSERT_NE(left, "");
    for (const char* name : {"go-build", "other"}) {
        SCOPED_TRACE(name);
        auto later = OpenedItem::open(t.path(std::string("cache/") + name), error);
        ASSERT_TRUE(later);
        EXPECT_EQ(RemoveTree::removeAt(*later), 0);
        EXPECT_FALSE(exists(t.path(std::string("cache/") + name)));
    }
    EXPECT_EQ(testing::namesInside(t.path("cache")), std::vector<std::string>{left});
}

TEST(RemoveTree, APlainTreeHoldsNoOtherMount)
{
    TempTree t;
    t.file("doomed/a/b.bin", 10);
    t.link("doomed/out", "/");
    int error = 0;
    auto item = OpenedItem::open(t.path("doomed"), error);
    ASSERT_TRUE(item);
    EXPECT_FALSE(RemoveTree::holdsOtherMount(item->parentFd(), item->name()));
}

}  // namespace
}  // namespace lumetry
