#include "probe/disk/CleanerScanner.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "core/storage/CleanerCatalog.h"
#include "core/storage/LeftoverName.h"
#include "core/storage/RemovalRules.h"
#include "probe/SystemError.h"
#include "probe/SystemReader.h"
#include "probe/UserName.h"
#include "probe/disk/FolderSize.h"
#include "probe/disk/RunningSetReader.h"
#include "probe/disk/Trasher.h"
#include "probe/linux/LinuxSystemSource.h"
#include "tests/probe/disk/FileHolder.h"
#include "tests/probe/disk/RenameHook.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/StartedProcess.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/probe/disk/UnremovableFile.h"
#include "tests/support/FileMode.h"

namespace lumetry {
namespace {

using testing::FileHolder;
using testing::TempTree;

const CleanGroupPlan& group(const CleanPlan& plan, const std::string& id)
{
    for (const auto& g : plan.groups)
        if (g.group.id == id) return g;
    throw std::runtime_error("no group " + id);
}

std::vector<std::string> names(const CleanGroupPlan& g)
{
    std::vector<std::string> out;
    for (const auto& item : g.items) out.push_back(item.name);
    return out;
}

void setModified(const std::string& path, double seconds)
{
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(CleanerScanner, EmptyHomeGivesEveryGroupWithNothing)
{
    TempTree t;
    for (auto profile : {PathProfile::mac, PathProfile::linuxHome}) {
        const auto plan = CleanerScanner{t.root(), profile}.plan({}, Date{1'700'000'000});
        EXPECT_EQ(plan.groups.size(), CleanerCatalog::groups(profile).size());
        for (const auto& g : plan.groups) {
            EXPECT_TRUE(g.items.empty());
            EXPECT_TRUE(g.skipped.empty());
        }
    }
}

TEST(CleanerScanner, EveryEntrySourceFiltersExcludesAgesAndPauses)
{
    TempTree t;
    const Date now{1'700'000'000};
    t.file("Library/Caches/com.example.editor/blob", 50'000);
    t.file("Library/Caches/Yarn/pkg", 50'000);  // offered whole by the developer group
    t.file("Library/Caches/small/x", 4096);
    t.file("Library/Caches/big/x", 200'000);
    t.file("Library/Caches/loose.bin", 8192);
    t.link("Library/Caches/linked", t.path("Library/Caches/big"));
    t.file("Library/Logs/old.log", 4096);
    t.file("Library/Logs/new.log", 4096);
    setModified(t.path("Library/Logs/old.log"), now.secondsSince1970 - 8 * 86'400);
    setModified(t.path("Library/Logs/new.log"), now.secondsSince1970 - 1 * 86'400);
    RunningSet running{.bundleIDs = {"com.example.editor"}, .names = {}};
    const auto plan = CleanerScanner{t.root(), PathProfile::mac}.plan(running, now);

    const auto& caches = group(plan, "app-caches");
    EXPECT_EQ(names(caches), (std::vector<std::string>{"big", "loose.bin", "small"}));
    ASSERT_EQ(caches.skipped.size(), 1u);
    EXPECT_EQ(caches.skipped[0].name, "com.example.editor");
    EXPECT_EQ(caches.skipped[0].reason, "com.example.editor is open");
    EXPECT_EQ(caches.items[0].path, t.path("Library/Caches/big"));
    EXPECT_EQ(caches.items[0].bytes,
              testing::allocated(t.path("Library/Caches/big")) + testing::allocated(t.path("Library/Caches/big/x")));
    EXPECT_EQ(names(group(plan, "old-logs")), (std::vector<std::string>{"old.log"}));
    EXPECT_EQ(names(group(plan, "developer-caches")), (std::vector<std::string>{"Yarn cache"}));
}

TEST(CleanerScanner, WholeFolderSourcePausedByARunningTool)
{
    TempTree t;
    t.dir(".npm/_cacache");
    for (auto profile : {PathProfile::mac, PathProfile::linuxHome}) {
        const auto plan = CleanerScanner{t.root(), profile}.plan(RunningSet{{}, {"npm"}}, Date{1'700'000'000});
        const auto& dev = group(plan, "developer-caches");
        EXPECT_TRUE(dev.items.empty());
        ASSERT_EQ(dev.skipped.size(), 1u);
        EXPECT_EQ(dev.skipped[0].name, "npm cache");
        EXPECT_EQ(dev.skipped[0].reason, "npm is running");
    }
}

TEST(CleanerScanner, XcodeOpenSkipsEveryDerivedDataChildInNameOrder)
{
    TempTree t;
    t.file("Library/Developer/Xcode/DerivedData/b-proj/x", 10);
    t.file("Library/Developer/Xcode/DerivedData/A-proj/x", 10);
    const auto plan =
        CleanerScanner{t.root(), PathProfile::mac}.plan(RunningSet{{"com.apple.dt.xcode"}, {}}, Date{1'700'000'000});
    const auto& xcode = group(plan, "xcode-build");
    EXPECT_TRUE(xcode.items.empty());
    ASSERT_EQ(xcode.skipped.size(), 2u);
    EXPECT_EQ(xcode.skipped[0].name, "A-proj");
    EXPECT_EQ(xcode.skipped[1].reason, "Xcode is open");
}

TEST(CleanerScanner, OffersNothingReachedThroughALinkedCacheFolder)
{
    // The removal refuses what lies behind a linked ~/.cache, one by one; the
    // plan must not offer it in the first place.
    TempTree t;
    t.file("elsewhere/bigtool/blob", 50'000);
    t.file("elsewhere/pip/wheel", 50'000);
    t.dir("home");
    t.link("home/.cache", t.path("elsewhere"));
    const auto linked = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
    EXPECT_TRUE(group(linked, "app-caches").items.empty());
    EXPECT_TRUE(group(linked, "developer-caches").items.empty());

    // The same folders for real are offered.
    t.file("real/.cache/bigtool/blob", 50'000);
    t.file("real/.cache/pip/wheel", 50'000);
    const auto real = CleanerScanner{t.path("real"), PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
    EXPECT_EQ(names(group(real, "app-caches")), std::vector<std::string>{"bigtool"});
    EXPECT_EQ(names(group(real, "developer-caches")), std::vector<std::string>{"pip cache"});
}

// A HOME written with ".." is offered by its one spelling, so the removal,
// which refuses a path through "..", takes what the plan showed: ".." after a
// link leaves where the link leads.
TEST(CleanerScanner, WhatAHomeWrittenWithDotDotOffersCanBeCleaned)
{
    struct Case {
        const char* home;
        const char* real;
    };
    for (const Case& c : {Case{"var/home/x/../u", "var/home/u"}, Case{"var/home/lx/../u", "var/other/u"}}) {
        TempTree t;
        t.dir("var/home/x");
        t.dir("var/other/deep");
        t.link("var/home/lx", t.path("var/other/deep"));
        t.file(std::string(c.real) + "/.cache/bigtool/blob", 50'000);
        t.file(std::string(c.real) + "/.cache/pip/wheel", 50'000);
        const testing::ScopedDataHome data(t.path("data"));
        const CleanPlan plan = CleanerScanner{t.path(c.home), PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
        EXPECT_EQ(names(group(plan, "app-caches")), std::vector<std::string>{"bigtool"}) << c.home;
        const Trasher trasher(t.path(c.home), {});
        for (const CleanBatch& batch : plan.batches(plan.allItemIDs())) {
            for (const CleanItem& item : batch.items) {
                const auto result = trasher.perform({{item.path, item.bytes, item.seen}}, batch.action).at(0);
                EXPECT_EQ(result.outcome, TrashResult::Outcome::deleted()) << c.home << ": " << item.path;
            }
        }
        EXPECT_FALSE(std::filesystem::exists(t.path(std::string(c.real) + "/.cache/bigtool"))) << c.home;
        EXPECT_FALSE(std::filesystem::exists(t.path(std::string(c.real) + "/.cache/pip"))) << c.home;
    }
}

// Sized by descriptors all the way down: a cache whose paths outgrow what
// one system call takes is offered at the size du gives it, not at the part
// a path can name.
TEST(CleanerScanner, ACacheDeeperThanAnyPathIsPlannedAtItsWholeSize)
{
    TempTree t;
    ASSERT_TRUE(t.deepChain("home/.cache/deep", testing::deeperThanAnyPath));
    const std::uint64_t expected = testing::duBytes(t.path("home/.cache/deep"));
    EXPECT_GT(expected, testing::deeperThanAnyPath * 8'192u);
    const auto plan = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
    const auto& caches = group(plan, "app-caches");
    ASSERT_EQ(names(caches), std::vector<std::string>{"deep"});
    EXPECT_EQ(caches.items[0].bytes, expected);
    EXPECT_EQ(FolderSize::allocatedBytes(t.path("home/.cache/deep")), expected);
}

// The size comes from the removal's own check of the folder, in the same
// walk: what du gives it, each hard-linked file once.
TEST(CleanerScanner, ACacheIsPlannedAtTheSizeDuGivesIt)
{
    TempTree t;
    t.file("home/.cache/tool/a/blob", 300'000);
    t.file("home/.cache/tool/a/b/c/small", 10);
    t.file("home/.cache/tool/d/other", 70'000);
    ASSERT_EQ(::link(t.path("home/.cache/tool/a/blob").c_str(), t.path("home/.cache/tool/d/twin").c_str()), 0);
    t.link("home/.cache/tool/d/shortcut", t.path("home/.cache/tool/a"));
    const std::uint64_t expected = testing::duBytes(t.path("home/.cache/tool"));
    ASSERT_GT(expected, 370'000u);
    const auto plan = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
    const auto& caches = group(plan, "app-caches");
    ASSERT_EQ(names(caches), std::vector<std::string>{"tool"});
    EXPECT_EQ(caches.items[0].bytes, expected);
}

TEST(CleanerScanner, OffersNoItemThatHoldsOrIsABindMount)
{
    TempTree t;
    t.file("home/Documents/precious.txt", 50'000);
    t.file("home/.cache/tool/blob", 50'000);
    t.dir("home/.cache/tool/docs");
    t.dir("home/.cache/mounted");
    t.file("home/.cache/plain/blob", 50'000);
    const std::string cache = t.path("home/.cache");
    const int answer = testing::withBindMounts(
        {{t.path("home/Documents"), cache + "/tool/docs"}, {t.path("home/Documents"), cache + "/mounted"}}, [&] {
            const auto plan = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
            return names(group(plan, "app-caches")) == std::vector<std::string>{"plain"} ? 0 : 1;
        });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
}

// A home on an overlay whose layers lie on two file systems, as a live
// session's is: each file reports its layer's device, yet lies on the home's
// mount. The plan offers the caches, folders holding files and files alike,
// the move's check finds nothing to refuse and the clean deletes them.
TEST(CleanerScanner, OffersAndCleansTheCachesOfAHomeOnAnOverlayOfTwoFileSystems)
{
    TempTree t;
    const std::string home = t.dir("home");
    const testing::ScopedDataHome data(t.path("data"));
    const auto fillLower = [&](const std::string&) {
        t.file("home-lower/layer/.cache/app/b", 20'000);
        t.file("home-lower/layer/.cache/app/sub/c", 20'000);
        t.file("home-lower/layer/.cache/loose.bin", 20'000);
        t.file("home-lower/layer/Documents/keep.txt", 10);
        t.file("home-lower/layer/Documents/old.txt", 10);
        t.dir("home-lower/layer/.local/share");
    };
    const int answer = testing::withOverlay(home, fillLower, [&] {
        t.file("home/.cache/app/sub/new.bin", 20'000);  // made in the upper layer
        struct stat folder {
        }, file{};
        if (::lstat((home + "/.cache/app").c_str(), &folder) != 0 ||
            ::lstat((home + "/.cache/app/b").c_str(), &file) != 0) {
            return 3;
        }
        // Files that report the overlay's own device show nothing.
        if (folder.st_dev == file.st_dev) return 4;
        const auto plan = CleanerScanner{home, PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
        const auto& caches = group(plan, "app-caches");
        int faults = 0;
        if (names(caches) != std::vector<std::string>{"app", "loose.bin"}) faults |= 1;
        for (const auto& skip : caches.skipped) {
            ADD_FAILURE() << skip.name << " set aside: " << skip.reason;
            faults |= 2;
        }
        const Trasher trasher(home, {});
        if (auto refusal = trasher.refusal(home + "/.cache/app", CleanAction::trash)) {
            ADD_FAILURE() << "the move's check refuses app: " << *refusal;
            faults |= 8;
        }
        for (const auto& item : caches.items) {
            const auto results =
                trasher.perform({{.path = item.path, .bytes = item.bytes, .seen = item.seen}}, CleanAction::delete_);
            if (results.at(0).outcome != TrashResult::Outcome::deleted()) {
                ADD_FAILURE() << item.name << ": " << results.at(0).outcome.text;
                faults |= 16;
            }
        }
        if (testing::exists(home + "/.cache/app") || testing::exists(home + "/.cache/loose.bin")) faults |= 32;
        if (!testing::exists(home + "/Documents/keep.txt")) faults |= 64;
        // The delete list moves a file of it to the home's own Trash.
        const testing::ScopedDataHome inside(home + "/.local/share");
        const auto moved = Trasher(home, {}).trash({{.path = home + "/Documents/old.txt", .bytes = 0}});
        if (moved.at(0).outcome != TrashResult::Outcome::moved(home + "/.local/share/Trash/files/old.txt")) {
            ADD_FAILURE() << "old.txt: " << moved.at(0).outcome.text;
            faults |= 128;
        }
        return faults;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount an overlay here";
    if (answer == 4) GTEST_SKIP() << "files in an overlay report its own device here";
    EXPECT_EQ(answer, 0);
}

// What the removal refuses, the plan never offers: it sets it aside with the
// removal's own reason, word for word, rather than have the user confirm a
// clean that is then refused. A folder inside that can be listed but not
// entered, one that can't be opened (either might hold a mount), and the
// data home below a cache.
TEST(CleanerScanner, SetsAsideWhatTheRemovalRefusesWithTheRemovalsOwnReason)
{
    TempTree t;
    const std::string home = t.dir("home");
    t.file("home/.cache/foo.bar/blob", 3'000'000);
    t.file("home/.cache/foo.bar/sub/inside.bin", 20'000);
    t.file("home/.cache/tool/private/secret", 20'000);
    t.file("home/.cache/nested/deep/Lumetry/history.sqlite", 20'000);
    t.file("home/.cache/nested/blob", 20'000);
    t.file("home/.cache/plain/blob", 20'000);
    // What `sudo pip` leaves: folders of root's, which only root may empty,
    // read-only to others or closed to them, deep down or the item itself;
    // an empty one of root's goes with its folder.
    t.file("home/.cache/pipish/http/a/blob", 20'000);
    t.file("home/.cache/pipish/http/b/blob", 20'000);
    t.file("home/.cache/rootsown/blob", 20'000);
    t.file("home/.cache/sealed/inner/blob", 20'000);
    t.file("home/.cache/emptied/blob", 40'000);
    t.dir("home/.cache/emptied/left");
    testing::giveToNobody(home);
    for (const char* rel : {"home/.cache/pipish/http/b", "home/.cache/pipish/http/b/blob", "home/.cache/rootsown",
                            "home/.cache/rootsown/blob", "home/.cache/sealed/inner", "home/.cache/sealed/inner/blob",
                            "home/.cache/emptied/left"}) {
        ::lchown(t.path(rel).c_str(), 0, 0);
    }
    ::chmod(t.path("home/.cache/sealed/inner").c_str(), 0700);
    const testing::ScopedDataHome dataHome(home + "/.cache/nested/deep");
    struct Case {
        std::string name;
        std::string reason;
    };
    const std::string root = userName(0);
    const std::vector<Case> cases = {
        {"foo.bar", RemovalRules::unseenInside("sub")},
        {"tool", RemovalRules::unseenInside("private")},
        {"nested", "It holds “deep”, which Lumetry keeps safe"},
        {"pipish",
         "It holds “http/b”, which belongs to " + root + "; remove it as the administrator, then clean again"},
        {"rootsown", "It belongs to " + root + "; remove it as the administrator, then clean again"},
        {"sealed", RemovalRules::othersInside("inner", root)},
    };
    ::chmod(t.path("home/.cache/foo.bar/sub").c_str(), 0444);
    ::chmod(t.path("home/.cache/tool/private").c_str(), 0);
    // Root reads every folder: the plan is made by an ordinary user, as the
    // clean would be. Exit codes carry only a byte: each bit is one answer.
    const int answer = testing::asNobody([&] {
        const auto plan = CleanerScanner{home, PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
        const auto& caches = group(plan, "app-caches");
        int failures = names(caches) == std::vector<std::string>{"emptied", "plain"} ? 0 : 1;
        const Trasher trasher(home, {});
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto skip = std::find_if(caches.skipped.begin(), caches.skipped.end(),
                                           [&](const CleanSkip& s) { return s.name == cases[i].name; });
            const auto moved = trasher.perform({TrashItem{.path = home + "/.cache/" + cases[i].name, .bytes = 0}},
                                               caches.group.action);
            if (skip == caches.skipped.end() || skip->reason != cases[i].reason || !skip->refused ||
                moved.at(0).outcome != TrashResult::Outcome::refused(cases[i].reason)) {
                failures |= 2 << i;
            }
        }
        // Far from the plan's reach: what it offered goes whole.
        const auto emptied =
            trasher.perform({TrashItem{.path = home + "/.cache/emptied", .bytes = 0}}, caches.group.action);
        if (emptied.at(0).outcome != TrashResult::Outcome::deleted() || testing::exists(home + "/.cache/emptied"))
            failures |= 128;
        return failures;
    });
    ::chmod(t.path("home/.cache/foo.bar/sub").c_str(), 0755);
    ::chmod(t.path("home/.cache/tool/private").c_str(), 0755);
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
}

// What the kernel would refuse the user for a reason they can act on is set
// aside by the plan with what to do, refused the same way by the list's check
// and by the delete itself, and nothing of it is touched: an entry marked
// unchangeable or append-only, another user's file in a sticky folder of
// another user's, and a cache whose own folder is read-only, another user's
// or marked. Marks need root to set, so a row whose mark can't be had here
// is left out.
TEST(CleanerScanner, SetsAsideWhatTheKernelWouldRefuseWithWhatToDo)
{
    TempTree t;
    const std::string home = t.dir("home");
    t.file("home/.cache/thumbnails/large/stuck.png", 20'000);
    t.file("home/.cache/thumbnails/normal/a.png", 20'000);
    t.file("home/.cache/journalish/journal/x.log", 20'000);
    t.file("home/.cache/pinned.bin", 20'000);
    t.file("home/.npm/_cacache/tmp/theirs", 20'000);
    t.file("home/.npm/_cacache/index/a", 20'000);
    t.file("home/.cargo/registry/cache/a.crate", 20'000);
    t.file("home/.gradle/caches/a.jar", 20'000);
    t.file("home/.local/share/pnpm/store/v3/blob", 20'000);
    t.file("home/.cache/plain/blob", 20'000);
    testing::giveToNobody(home);
    // A sticky folder of root's, as /tmp is, holding a file of daemon's.
    ::lchown(t.path("home/.npm/_cacache/tmp").c_str(), 0, 0);
    ::chmod(t.path("home/.npm/_cacache/tmp").c_str(), 01777);
    ::lchown(t.path("home/.npm/_cacache/tmp/theirs").c_str(), 1, 1);
    // The user's own folder made read-only, and one of root's.
    ::chmod(t.path("home/.cargo/registry").c_str(), 0555);
    ::lchown(t.path("home/.gradle").c_str(), 0, 0);
    const testing::UnremovableFile stuck(t.path("home/.cache/thumbnails/large/stuck.png"));
    const testing::UnremovableFile journal(t.path("home/.cache/journalish/journal"), FS_APPEND_FL);
    const testing::UnremovableFile pinned(t.path("home/.cache/pinned.bin"));
    const testing::UnremovableFile pnpm(t.path("home/.local/share/pnpm"), FS_APPEND_FL);
    struct Case {
        const char* group;
        std::string name;
        std::string path;
        std::string reason;
        bool markHeld = true;  // the row's mark could be set here
    };
    const std::string root = userName(0);
    const std::vector<Case> cases = {
        {"app-caches", "thumbnails", ".cache/thumbnails", RemovalRules::markedInside("large/stuck.png", false),
         stuck.immutable},
        {"app-caches", "journalish", ".cache/journalish", RemovalRules::markedInside("journal", true),
         journal.immutable},
        {"app-caches", "pinned.bin", ".cache/pinned.bin", RemovalRules::markedInside("", false), pinned.immutable},
        {"developer-caches", "npm cache", ".npm/_cacache", RemovalRules::othersInside("tmp/theirs", userName(1))},
        {"developer-caches", "Cargo cache", ".cargo/registry/cache",
         RemovalRules::inReadOnlyFolder("~/.cargo/registry")},
        {"developer-caches", "Gradle cache", ".gradle/caches", RemovalRules::inOthersFolder("~/.gradle", root)},
        {"developer-caches", "pnpm store", ".local/share/pnpm/store",
         RemovalRules::inMarkedFolder("~/.local/share/pnpm", true), pnpm.immutable},
    };
    EXPECT_EQ(RemovalRules::inReadOnlyFolder("~/.cargo/registry"),
              "It's in “~/.cargo/registry”, which is read-only; give yourself write access to it, then clean again");
    EXPECT_EQ(RemovalRules::markedInside("large/stuck.png", false),
              "It holds “large/stuck.png”, which is marked unchangeable; have the administrator clear that mark "
              "(chattr -i), then clean again");
    // As an ordinary user: root may do all but the marks. A row that fails is named.
    const int answer = testing::asNobody([&] {
        const auto plan = CleanerScanner{home, PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
        const Trasher trasher(home, {});
        int failures = 0;
        for (const Case& c : cases) {
            if (!c.markHeld) continue;
            const auto& g = group(plan, c.group);
            const auto skip =
                std::find_if(g.skipped.begin(), g.skipped.end(), [&](const CleanSkip& s) { return s.name == c.name; });
            const std::string path = home + "/" + c.path;
            const auto offered =
                std::find_if(g.items.begin(), g.items.end(), [&](const CleanItem& item) { return item.path == path; });
            const auto checked = trasher.refusal(path, g.group.action);
            const auto done = trasher.perform({TrashItem{.path = path, .bytes = 0}}, g.group.action);
            if (skip == g.skipped.end() || skip->reason != c.reason || !skip->refused || offered != g.items.end() ||
                checked != c.reason || done.at(0).outcome != TrashResult::Outcome::refused(c.reason)) {
                std::fprintf(stderr, "%s: %s\n", c.name.c_str(),
                             skip == g.skipped.end() ? "offered" : skip->reason.c_str());
                failures |= 1;
            }
        }
        if (names(group(plan, "app-caches")) != std::vector<std::string>{"plain"}) failures |= 2;
        return failures;
    });
    ::chmod(t.path("home/.cargo/registry").c_str(), 0755);
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
    // Nothing of them was touched; what the plan could take went as before.
    for (const char* kept :
         {"home/.cache/thumbnails/normal/a.png", "home/.npm/_cacache/index/a", "home/.cargo/registry/cache/a.crate",
          "home/.gradle/caches/a.jar", "home/.local/share/pnpm/store/v3/blob"}) {
        EXPECT_TRUE(testing::exists(t.path(kept))) << kept;
    }
}

// A cache folder on a read-only disk (a live system's, a read-only bind) is
// set aside whole with what to do, by the plan, the list's check and the
// delete alike, while what lies elsewhere is offered as usual.
TEST(CleanerScanner, CachesOnAReadOnlyDiskAreSetAsideWithWhatToDo)
{
    TempTree t;
    const std::string home = t.dir("home");
    t.file("home/.cache/appx/blob", 20'000);
    t.file("home/.cache/thumbnails/normal/a.png", 20'000);
    t.file("home/.npm/_cacache/index/a", 20'000);
    testing::giveToNobody(home);
    const std::string cache = home + "/.cache";
    const std::string why = RemovalRules::onReadOnlyDisk("~/.cache");
    EXPECT_EQ(why, "“~/.cache” is on a read-only disk; mount it with write access, then clean again");
    const int answer = testing::inOwnMountTable(
        [&] {
            return ::mount(cache.c_str(), cache.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   ::mount(nullptr, cache.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        },
        [&] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 255;
            const auto plan = CleanerScanner{home, PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
            const auto& caches = group(plan, "app-caches");
            int failures = names(group(plan, "developer-caches")) == std::vector<std::string>{"npm cache"} ? 0 : 1;
            std::vector<std::string> skipped;
            for (const CleanSkip& skip : caches.skipped) skipped.push_back(skip.name + ": " + skip.reason);
            if (!caches.items.empty() || skipped != std::vector<std::string>{"appx: " + why, "thumbnails: " + why}) {
                for (const std::string& line : skipped) std::fprintf(stderr, "%s\n", line.c_str());
                failures |= 2;
            }
            const Trasher trasher(home, {});
            if (trasher.refusal(cache + "/appx", CleanAction::delete_) != why ||
                trasher.perform({TrashItem{.path = cache + "/appx", .bytes = 0}}, CleanAction::delete_).at(0).outcome !=
                    TrashResult::Outcome::refused(why)) {
                failures |= 4;
            }
            return failures;
        });
    if (answer == -1) GTEST_SKIP() << "mounting isn't allowed here";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(testing::exists(cache + "/appx/blob"));
}

// A delete that stops for a reason no check could see (a file system that
// refuses an unlink of its own accord) says where and what to do, gives the
// user's read-only folders that stay their modes back, and the next plan
// leaves the item alone with the same words while what stopped it is as it
// was; once that changes, the item is offered again.
TEST(CleanerScanner, ADeleteThatStoppedIsNotOfferedAgainUntilWhatStoppedItChanges)
{
    TempTree t;
    const std::string home = t.dir("home");
    t.file("home/.cache/bazel/a.bin", 20'000);
    t.file("home/.cache/bazel/install/keep.bin", 20'000);
    t.file("home/.cache/other/x", 20'000);
    t.dir("data");
    testing::giveToNobody(home);
    testing::giveToNobody(t.path("data"));
    const std::string bazel = home + "/.cache/bazel";
    for (const char* folder : {"home/.cache/bazel", "home/.cache/bazel/install"}) ::chmod(t.path(folder).c_str(), 0555);
    const std::string why = RemovalRules::stoppedAt("install/keep.bin", systemErrorText(ENOSYS), ENOSYS);
    const auto offered = [&](const CleanerScanner& scanner) {
        return names(group(scanner.plan({}, Date{1'700'000'000}), "app-caches"));
    };
    const auto skipped = [&](const CleanerScanner& scanner) {
        std::vector<std::string> reasons;
        const CleanPlan plan = scanner.plan({}, Date{1'700'000'000});
        for (const CleanSkip& skip : group(plan, "app-caches").skipped)
            reasons.push_back(skip.name + ": " + skip.reason);
        return reasons;
    };
    // As the owner of the read-only folders, whom the delete makes them writable for.
    const int answer = testing::asNobody([&] {
        int failures = 0;
        const CleanerScanner plain{home, PathProfile::linuxHome};
        if (offered(plain) != std::vector<std::string>{"bazel", "other"}) failures |= 1;
        std::vector<TrashResult> results;
        {
            const testing::ScopedUnlinkFailure refused("keep.bin", ENOSYS);
            results = Trasher(home, {}, FreedesktopTrash(t.path("data"), ::getuid()))
                          .perform({TrashItem{.path = bazel, .bytes = 0}}, CleanAction::delete_);
        }
        const TrashResult& result = results.at(0);
        if (result.outcome != TrashResult::Outcome::failed(why) || !result.stopped ||
            result.stopped->at != "install/keep.bin" || result.stopped->reason != why) {
            std::fprintf(stderr, "%s\n", result.outcome.description().c_str());
            failures |= 2;
        }
        // What stays is as it was: the user's read-only folders are read-only again.
        if (test::modeOf(bazel) != "0555" || test::modeOf(bazel + "/install") != "0555" ||
            testing::exists(bazel + "/a.bin"))
            failures |= 4;
        if (!result.stopped) return failures;
        const CleanerScanner remembering{home, PathProfile::linuxHome, {}, {*result.stopped}};
        if (offered(remembering) != std::vector<std::string>{"other"} ||
            skipped(remembering) != std::vector<std::string>{"bazel: " + why}) {
            failures |= 8;
        }
        // Nothing else tells: without what the delete met, it is offered.
        if (offered(plain) != std::vector<std::string>{"bazel", "other"}) failures |= 16;
        // Its status changed (a mode, an owner, a mark): it may go now.
        ::chmod((bazel + "/install/keep.bin").c_str(), 0644);
        if (offered(remembering) != std::vector<std::string>{"bazel", "other"}) failures |= 32;
        return failures;
    });
    ASSERT_NE(answer, -1) << "couldn't run as another user";
    EXPECT_EQ(answer, 0);
}

TEST(CleanerScanner, CachesHeldByARunningProcessAreSkippedWhateverTheirName)
{
    TempTree t;
    t.file("home/.cache/mozilla/firefox/abc.default/cache2/entries/A1", 20'000);
    t.file("home/.cache/tool/build/out.o", 20'000);
    t.file("home/.cache/fontconfig/x.cache-9", 20'000);
    t.file("home/.cache/idle/x", 20'000);
    FileHolder holder(t.path("home/.cache/mozilla/firefox/abc.default/cache2/entries/A1"),
                      t.path("home/.cache/tool/build"), t.path("home/.cache/fontconfig/x.cache-9"));
    ASSERT_TRUE(holder.ready());
    ProcessSample browser;
    browser.pid = holder.pid();
    browser.name = "firefox-bin";
    const RunningSet running = RunningSetReader::read({browser});

    // The home folder reached through a link names the same caches.
    t.link("linked-home", t.path("home"));
    for (const std::string& home : {t.path("home"), t.path("linked-home")}) {
        const auto plan = CleanerScanner{home, PathProfile::linuxHome}.plan(running, Date{1'700'000'000});
        const auto& caches = group(plan, "app-caches");
        EXPECT_EQ(names(caches), (std::vector<std::string>{"idle"})) << home;
        std::vector<std::string> skipped;
        for (const auto& skip : caches.skipped) {
            skipped.push_back(skip.name);
            EXPECT_EQ(skip.reason, "firefox-bin is running");
        }
        EXPECT_EQ(skipped, (std::vector<std::string>{"fontconfig", "mozilla", "tool"})) << home;
    }
    // Without the process the same caches are offered.
    const auto idle = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan(RunningSet{}, Date{1'700'000'000});
    auto offered = names(group(idle, "app-caches"));
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"fontconfig", "idle", "mozilla", "tool"}));
}

// An app the Monitor names by the entry that runs its program, started the
// way GLib 2.74 starts it (GIO_LAUNCHED_DESKTOP_FILE_PID alone): its cache,
// named after its desktop id, is left alone while it runs.
TEST(CleanerScanner, TheCacheOfAnAppTheMonitorNamesByItsProgramIsSkippedWhileItRuns)
{
    TempTree t;
    const std::string id = "org.example.ScratchPad";
    const std::string program = t.dir("bin") + "/scratch-pad";
    std::filesystem::copy_file("/bin/sleep", program);
    t.dir("data/applications");
    std::ofstream(t.path("data/applications/" + id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=Scratch Pad\nExec=" << program << " %U\n";
    t.file("home/.cache/" + id + "/blob", 20'000);
    t.file("home/.cache/idle/x", 20'000);

    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("600"), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own pid, as GLib gives it, written without the allocator.
        char digits[16];
        int n = 0;
        for (pid_t own = ::getpid(); own > 0 && n < 15; own /= 10) digits[n++] = static_cast<char>('0' + own % 10);
        char variable[64] = "GIO_LAUNCHED_DESKTOP_FILE_PID=";
        std::size_t at = std::strlen(variable);
        while (n > 0) variable[at++] = digits[--n];
        variable[at] = '\0';
        char* const envp[] = {variable, nullptr};
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    struct Reaped {
        pid_t pid;
        ~Reaped()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaped{pid};
    const std::string own = "/proc/" + std::to_string(pid);
    const std::filesystem::path running = std::filesystem::canonical(program);
    std::error_code error;
    while (std::filesystem::read_symlink(own + "/exe", error) != running)
        ASSERT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);

    // The machine as the quick clean reads it, with only this process on it
    // and only this app installed.
    t.dir("proc");
    t.link("proc/" + std::to_string(pid), own);
    const auto apps = std::make_shared<InstalledApps>(DesktopRoots{.dataDirs = {t.path("data")}});
    FileSource files;
    SystemReader reader(std::make_unique<LinuxSystemSource>(files, SystemRoots{.proc = t.path("proc")}, 0, 0, apps),
                        SystemReader::systemClocks());
    const std::vector<ProcessSample> processes = reader.read().processes;
    ASSERT_EQ(processes.size(), 1u);
    ASSERT_TRUE(processes[0].entry) << "the Monitor doesn't name the app";
    EXPECT_EQ(processes[0].entry->id, id);
    const RunningSet open = RunningSetReader::read(processes, t.path("proc"));
    EXPECT_TRUE(open.names.contains("scratch pad"));

    const auto plan = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan(open, Date{1'700'000'000});
    const auto& caches = group(plan, "app-caches");
    EXPECT_EQ(names(caches), (std::vector<std::string>{"idle"}));
    ASSERT_EQ(caches.skipped.size(), 1u);
    EXPECT_EQ(caches.skipped[0].name, id);
    EXPECT_EQ(caches.skipped[0].reason, id + " is open");
}

// An app whose entry runs a script, by itself or through its interpreter:
// its process is the interpreter, whose own options and their values come
// before the script. While the script runs, the app is the entry's, and its
// cache is left alone; code or a module given on the command line is no
// script, and an entry running one names no app; a process that ran the
// script and ended, not yet reaped, is gone.
TEST(CleanerScanner, TheCacheOfAScriptAppIsSkippedWhileItsInterpreterRunsTheScript)
{
    TempTree t;
    const std::string id = "org.example.ScriptPad";
    const std::string script = t.dir("bin") + "/script-pad";
    const std::string python = "/usr/bin/python3";
    const std::string waits = "import sys\nprint('ready', flush=True)\nsys.stdin.read()\n";
    std::ofstream(script) << "#!" << python << "\n" << waits;
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    t.dir("data/applications");
    t.file("home/.cache/" + id + "/blob", 20'000);
    t.file("home/.cache/idle/x", 20'000);

    struct Case {
        const char* name;
        std::string exec;  // the entry's command
        std::vector<std::string> argv;
        bool open;   // while it runs
        bool ended;  // ended before the quick clean looks, not yet reaped
    };
    const std::string code = "\"import sys; print('ready', flush=True); sys.stdin.read()\"";
    const Case cases[] = {
        {"the script, as its entry starts it", script + " %U", {script}, true, false},
        {"python3 SCRIPT", script + " %U", {python, script}, true, false},
        {"python3 -W ignore SCRIPT", script + " %U", {python, "-W", "ignore", script}, true, false},
        {"python3 -X dev SCRIPT", script + " %U", {python, "-X", "dev", script}, true, false},
        {"python3 -c CODE SCRIPT", script + " %U", {python, "-c", waits, script}, false, false},
        {"the script, ended", script + " %U", {script}, true, true},
        {"an entry running python3 SCRIPT", "python3 " + script + " %F", {python, script}, true, false},
        {"an entry running python3 -u -W ignore SCRIPT",
         "env python3 -u -W ignore " + script,
         {python, "-u", "-W", "ignore", script},
         true,
         false},
        {"an entry running python3 SCRIPT, the script run plainly", "python3 " + script, {script}, true, false},
        {"an entry running python3 SCRIPT, ended", "python3 " + script, {python, script}, true, true},
        {"an entry running python3 -c CODE", "python3 -c " + code, {python, "-c", waits}, false, false},
        {"an entry running python3 -m MODULE", "python3 -m script-pad", {python, script}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(t.path("data/applications/" + id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Script Pad\nExec=" << c.exec << "\n";
        const auto apps = std::make_shared<InstalledApps>(
            DesktopRoots{.dataDirs = {t.path("data")}, .programDirs = {"/usr/bin", "/bin"}});
        testing::StartedProcess run(c.argv);
        ASSERT_TRUE(run.ready());
        // The machine as the quick clean reads it, with only this process on it.
        const std::string proc = t.dir("proc-" + std::to_string(run.pid()));
        t.link("proc-" + std::to_string(run.pid()) + "/" + std::to_string(run.pid()),
               "/proc/" + std::to_string(run.pid()));
        FileSource files;
        SystemReader reader(std::make_unique<LinuxSystemSource>(files, SystemRoots{.proc = proc}, 0, 0, apps),
                            SystemReader::systemClocks());
        const auto named = [&](const std::vector<ProcessSample>& processes) {
            return processes.size() == 1 && processes[0].entry && processes[0].entry->id == id;
        };
        std::vector<ProcessSample> processes = reader.read().processes;
        ASSERT_EQ(processes.size(), 1u);
        EXPECT_EQ(named(processes), c.open) << "the app while it runs";
        if (c.ended) {
            ASSERT_TRUE(run.endUnreaped());
            processes = reader.read().processes;
            EXPECT_FALSE(named(processes)) << "the app once the script ended";
        }

        const auto plan = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan(
            RunningSetReader::read(processes, proc), Date{1'700'000'000});
        const auto& caches = group(plan, "app-caches");
        std::vector<std::string> skipped;
        for (const auto& skip : caches.skipped) skipped.push_back(skip.name + ": " + skip.reason);
        const bool skips = c.open && !c.ended;
        const std::vector<std::string> skippedWhenOpen = {id + ": " + id + " is open"};
        EXPECT_EQ(skipped, skips ? skippedWhenOpen : std::vector<std::string>{});
        std::vector<std::string> offered = names(caches);
        std::sort(offered.begin(), offered.end());
        const std::vector<std::string> idle = {"idle"}, both = {"idle", id};
        EXPECT_EQ(offered, skips ? idle : both);
    }
}

// The plan offers only what the move would take: the program's own paths, the
// places below the data home in use and the real spellings of linked places
// are the trasher's to refuse, so a cache folder that is one of them is never
// offered.
TEST(CleanerScanner, LeavesOutWhatTheTrasherKeepsWhereverTheDataHomeOrALinkPutsIt)
{
    struct Case {
        const char* name;
        std::string dataHome;          // below the home folder
        std::string linkedLocalShare;  // where ~/.local/share leads, below the home folder; empty when it's real
        std::string extra;             // a path the program needs, below the home folder
        std::vector<std::string> kept;
    } cases[] = {
        {"a data home inside the caches", ".cache/share", "", "", {"share"}},
        {"a linked data home in the caches", ".local/share", ".cache/dotshare", "", {"dotshare"}},
        {"the program's own folder in the caches", ".local/share", "", ".cache/lumetry-bin", {"lumetry-bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const std::string home = t.dir("home");
        t.file("home/.cache/tool/blob", 20'000);
        if (!c.linkedLocalShare.empty()) {
            t.file("home/" + c.linkedLocalShare + "/applications/x.desktop", 20'000);
            t.dir("home/.local");
            t.link("home/.local/share", t.path("home/" + c.linkedLocalShare));
        }
        for (const std::string& kept : c.kept) {
            if (!std::filesystem::exists(t.path("home/.cache/" + kept))) t.file("home/.cache/" + kept + "/x", 20'000);
        }
        const testing::ScopedDataHome scoped(home + "/" + c.dataHome);
        std::vector<std::string> extras;
        if (!c.extra.empty()) extras.push_back(home + "/" + c.extra);

        const auto plan = CleanerScanner{home, PathProfile::linuxHome, extras}.plan(RunningSet{}, Date{1'700'000'000});
        EXPECT_EQ(names(group(plan, "app-caches")), std::vector<std::string>{"tool"});
        // The trasher refuses each of them, so offering one would only have
        // the user confirm a clean that then fails.
        const Trasher trasher(home, extras);
        for (const std::string& kept : c.kept) {
            const auto results = trasher.trash({TrashItem{.path = t.path("home/.cache/" + kept), .bytes = 0}});
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].outcome.kind, TrashResult::Outcome::Kind::refused) << kept;
        }
    }
}

std::vector<std::pair<std::string, std::string>> skips(const CleanGroupPlan& g)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& skip : g.skipped) out.emplace_back(skip.name, skip.reason);
    return out;
}

// The user's config, state or data home set inside the caches holds the
// user's own files: a cache folder that is one, or holds one at any depth,
// is set aside with the removal's own reason (and the removal refuses it),
// and a source that is one of them, or lies inside one, offers nothing. The
// pnpm store, which lives in the usual data home, is still offered.
TEST(CleanerScanner, OffersNothingOfTheUsersHomesWhereverTheVariablesPutThem)
{
    using Skips = std::vector<std::pair<std::string, std::string>>;
    const std::string shared = "It holds data for all your apps. Open it and pick one app's folder";
    const auto keptSafe = [](const std::string& name) { return "It holds “" + name + "”, which Lumetry keeps safe"; };
    struct Case {
        const char* variable;
        std::string at;  // below the home folder
        std::vector<std::string> caches;
        Skips cachesSetAside;
        std::vector<std::string> developer;  // in name order
        Skips developerSetAside;
    };
    const std::vector<std::string> usualDeveloper = {"Yarn cache", "pnpm store"};  // capitals first
    const std::vector<Case> cases = {
        {"XDG_CONFIG_HOME", ".cache/conf", {"tool"}, {{"conf", shared}}, usualDeveloper, {}},
        {"XDG_STATE_HOME", ".cache/conf", {"tool"}, {{"conf", shared}}, usualDeveloper, {}},
        {"XDG_DATA_HOME", ".cache/conf", {"tool"}, {{"conf", shared}}, usualDeveloper, {}},
        {"XDG_CONFIG_HOME", ".cache/a/b/conf", {"tool"}, {{"a", keptSafe("b/conf")}}, usualDeveloper, {}},
        {"XDG_STATE_HOME", ".cache/yarn/state", {"tool"}, {}, {"pnpm store"}, {{"Yarn cache", keptSafe("state")}}},
        {"XDG_CONFIG_HOME", ".cache/yarn", {"tool"}, {}, {"pnpm store"}, {}},
        {"XDG_DATA_HOME", ".cache", {}, {}, {"pnpm store"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=~/" + c.at);
        TempTree t;
        const std::string home = t.dir("home");
        t.file("home/.cache/tool/blob", 20'000);
        t.file("home/.cache/yarn/pkg", 20'000);
        t.file("home/.local/share/pnpm/store/v3/pkg", 20'000);
        for (const char* own : {"Lumetry/Lumetry.json", "dconf/user", "autostart/x.desktop", "applications/x.desktop"})
            t.file("home/" + c.at + "/" + own, 20'000);
        // Whatever else the test's account says, moves stay in the tree.
        const testing::ScopedDataHome data(t.path("data"));
        const testing::ScopedXdgHome scoped(c.variable, home + "/" + c.at);

        const auto plan = CleanerScanner{home, PathProfile::linuxHome}.plan(RunningSet{}, Date{1'700'000'000});
        const auto& caches = group(plan, "app-caches");
        const auto& developer = group(plan, "developer-caches");
        EXPECT_EQ(names(caches), c.caches);
        EXPECT_EQ(skips(caches), c.cachesSetAside);
        std::vector<std::string> offered = names(developer);
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, c.developer);
        EXPECT_EQ(skips(developer), c.developerSetAside);
        // The removal refuses what the plan set aside, with the same reason.
        const Trasher trasher(home, {});
        for (const auto& [name, reason] : c.cachesSetAside) {
            EXPECT_EQ(trasher.perform({{home + "/.cache/" + name, 0}}, CleanAction::delete_).at(0).outcome,
                      TrashResult::Outcome::refused(reason));
        }
        for (const char* own : {"Lumetry/Lumetry.json", "dconf/user", "autostart/x.desktop", "applications/x.desktop"})
            EXPECT_TRUE(testing::exists(home + "/" + c.at + "/" + own)) << own;
    }
}

// A cache folder bound onto a main folder or a home is that folder by
// another name: the plan sets it aside with the reason the clean refuses it
// with, rather than offer what the clean then refuses. Every entry is judged,
// the bound one listed before the plain one or after it.
TEST(CleanerScanner, SetsAsideACacheFolderThatIsAMainFolderOrAHomeByAnotherName)
{
    struct Row {
        std::string target;
        std::string_view reason;
    };
    const Row rows[] = {{"Documents", RemovalRules::mainFolderReason},
                        {".local/state", RemovalRules::sharedReason},
                        {".config", RemovalRules::mainFolderReason}};
    for (const Row& row : rows) {
        for (const std::string bound : {"avictim", "victim"}) {
            SCOPED_TRACE(row.target + " bound at " + bound + ", beside plain");
            TempTree t;
            const std::string home = t.dir("home");
            t.file("home/.cache/" + bound + "/blob", 20'000);
            t.file("home/.cache/plain/blob", 20'000);
            t.dir("home/" + row.target);
            const testing::ScopedDataHome data(t.path("data"));
            const testing::ScopedXdgHome config("XDG_CONFIG_HOME", std::nullopt);
            const testing::ScopedXdgHome state("XDG_STATE_HOME", std::nullopt);
            const std::string reason(row.reason);
            const int answer = testing::withBindMounts({{home + "/.cache/" + bound, home + "/" + row.target}}, [&] {
                const auto plan = CleanerScanner{home, PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
                const auto& caches = group(plan, "app-caches");
                int faults = names(caches) == std::vector<std::string>{"plain"} ? 0 : 1;
                if (skips(caches) != std::vector<std::pair<std::string, std::string>>{{bound, reason}}) faults |= 2;
                const auto results = Trasher(home, {}).perform({{home + "/.cache/" + bound, 0}}, CleanAction::delete_);
                if (results.at(0).outcome != TrashResult::Outcome::refused(reason)) faults |= 4;
                return faults;
            });
            if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(testing::exists(home + "/.cache/" + bound + "/blob"));
        }
    }
}

// What an earlier delete left under a name of its own is offered as the item
// it was, never by that name: in the folder whose children are offered, by
// the child's name, and beside a folder offered whole, by that folder's
// title; each goes when the tool it belongs to is not running.
TEST(CleanerScanner, OffersWhatAnUnfinishedCleanLeftAsTheItemItWas)
{
    TempTree t;
    const std::uint64_t tag = 0x2707621a00c0ffee;
    t.file(".cache/" + LeftoverName::make("sub-tool", tag) + "/blob", 20'000);
    t.file(".cache/" + LeftoverName::make("pip", tag) + "/wheel", 20'000);
    t.file(".cache/" + LeftoverName::make("go-build", tag) + "/a-d", 20'000);
    t.file(".cargo/registry/" + LeftoverName::make("cache", tag) + "/a.crate", 20'000);
    t.file(".cargo/registry/" + LeftoverName::make("index", tag) + "/b.json", 20'000);
    const CleanerScanner scanner{t.root(), PathProfile::linuxHome};
    const auto plan = scanner.plan(RunningSet{}, Date{1'700'000'000});
    EXPECT_EQ(names(group(plan, "app-caches")), (std::vector<std::string>{"sub-tool (left from an unfinished clean)"}));
    EXPECT_EQ(names(group(plan, "developer-caches")),
              (std::vector<std::string>{"Cargo cache (left from an unfinished clean)",
                                        "Go build cache (left from an unfinished clean)",
                                        "pip cache (left from an unfinished clean)"}));
    for (const auto& g : plan.groups) {
        for (const auto& item : g.items) {
            SCOPED_TRACE(item.name);
            EXPECT_EQ(std::filesystem::path(item.path).filename().string().rfind(".lumetry-deleting-", 0), 0u);
        }
    }
    const auto running = scanner.plan(RunningSet{{}, {"pip"}}, Date{1'700'000'000});
    const auto& developer = group(running, "developer-caches");
    EXPECT_EQ(names(developer), (std::vector<std::string>{"Cargo cache (left from an unfinished clean)",
                                                          "Go build cache (left from an unfinished clean)"}));
    ASSERT_EQ(developer.skipped.size(), 1u);
    EXPECT_EQ(developer.skipped[0].name, "pip cache (left from an unfinished clean)");
    EXPECT_EQ(developer.skipped[0].reason, "pip is running");
    for (const auto& item : group(plan, "developer-caches").items) {
        const std::string tool = item.name.starts_with("pip") ? "pip" : item.name.starts_with("Go") ? "go" : "cargo";
        EXPECT_EQ(scanner.heldBack(item, RunningSet{{}, {"pip", "cargo", "go"}}), tool + " is running");
    }

    // Each is deleted for good as the item it was.
    const Trasher trasher(t.root(), {}, FreedesktopTrash(t.path(".local/share"), ::getuid()));
    for (const auto& g : plan.groups) {
        for (const auto& item : g.items) {
            SCOPED_TRACE(item.name);
            EXPECT_EQ(
                trasher.perform({TrashItem{item.path, item.bytes, item.seen}}, CleanAction::delete_).at(0).outcome,
                TrashResult::Outcome::deleted());
        }
    }
    EXPECT_TRUE(testing::exists(t.path(".cargo/registry/" + LeftoverName::make("index", tag) + "/b.json")));
}

// pip runs as python3: what its cache's earlier delete left is kept while a
// program holds files in it, as the cache itself would be, both in the plan
// and at the clean.
TEST(CleanerScanner, ALeftoverOfAFolderOfferedWholeIsKeptWhileAProgramHoldsItsFiles)
{
    TempTree t;
    const std::string left = ".cache/" + LeftoverName::make("pip", 0x2707621a00c0ffee);
    t.file(left + "/http/wheel", 20'000);
    const CleanerScanner scanner{t.root(), PathProfile::linuxHome};
    const auto idle = scanner.plan(RunningSet{}, Date{1'700'000'000});
    ASSERT_EQ(names(group(idle, "developer-caches")),
              std::vector<std::string>{"pip cache (left from an unfinished clean)"});

    FileHolder holder(t.path(left + "/http/wheel"), t.root(), t.path(left + "/http/wheel"));
    ASSERT_TRUE(holder.ready());
    ProcessSample sample;
    sample.pid = holder.pid();
    sample.name = "python3";
    const RunningSet running = RunningSetReader::read({sample});
    const CleanPlan busy = scanner.plan(running, Date{1'700'000'000});
    const auto& developer = group(busy, "developer-caches");
    EXPECT_TRUE(developer.items.empty());
    ASSERT_EQ(developer.skipped.size(), 1u);
    EXPECT_EQ(developer.skipped[0].name, "pip cache (left from an unfinished clean)");
    EXPECT_EQ(developer.skipped[0].reason, "python3 is running");
    EXPECT_EQ(scanner.heldBack(group(idle, "developer-caches").items.at(0), running), "python3 is running");
}

TEST(CleanerScanner, EmptyFoldersAreNeverOffered)
{
    TempTree t;
    t.dir(".cache/empty");
    t.dir(".cache/yarn");  // a whole-folder source with nothing in it
    t.file(".cache/kept/x", 1);
    t.file(".cache/pip/wheel", 1);
    const auto plan = CleanerScanner{t.root(), PathProfile::linuxHome}.plan(RunningSet{}, Date{1'700'000'000});
    EXPECT_EQ(names(group(plan, "app-caches")), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(names(group(plan, "developer-caches")), (std::vector<std::string>{"pip cache"}));
}

}  // namespace
}  // namespace lumetry

namespace lumetry {
namespace {

TEST(CleanerScanner, HeldBackJudgesAPlannedItemAgainstWhatRunsNow)
{
    testing::TempTree t;
    t.file("home/.cache/tool/blob", 20'000);
    t.file("home/.cache/pip/wheel", 20'000);
    t.file("home/.cache/idle/x", 20'000);
    const CleanerScanner scanner{t.path("home"), PathProfile::linuxHome};
    const auto plan = scanner.plan(RunningSet{}, Date{1'700'000'000});
    const auto item = [&](const std::string& relative) {
        for (const auto& g : plan.groups)
            for (const auto& i : g.items)
                if (i.path == t.path("home/" + relative)) return i;
        throw std::runtime_error("not planned: " + relative);
    };

    FileHolder holder(t.path("home/.cache/tool/blob"), t.path("home"), t.path("home/.cache/tool/blob"));
    ASSERT_TRUE(holder.ready());
    ProcessSample sample;
    sample.pid = holder.pid();
    sample.name = "tool-daemon";
    RunningSet running = RunningSetReader::read({sample});
    running.names.insert("pip");

    EXPECT_EQ(scanner.heldBack(item(".cache/tool"), running), "tool-daemon is running");
    EXPECT_EQ(scanner.heldBack(item(".cache/pip"), running), "pip is running");
    EXPECT_EQ(scanner.heldBack(item(".cache/idle"), running), std::nullopt);
    EXPECT_EQ(scanner.heldBack(item(".cache/idle"), RunningSet{.bundleIDs = {"idle"}}), "idle is open");
    // Nothing the catalogue offers: no opinion.
    EXPECT_EQ(scanner.heldBack(CleanItem{.path = t.path("home/Documents/x")}, running), std::nullopt);
    EXPECT_EQ(scanner.heldBack(CleanItem{.path = t.path("home/.cache/tool/blob")}, running), std::nullopt);
}

}  // namespace
}  // namespace lumetry
