#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/space/CleanerModel.h"
#include "app/space/RemovalModel.h"
#include "probe/disk/InodeBirths.h"
#include "probe/disk/RunningSetReader.h"
#include "probe/disk/Trasher.h"
#include "tests/app/live/WaitFor.h"
#include "tests/probe/disk/MadeAgain.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

namespace fs = std::filesystem;

// The home is var/home/u, reached through links as a row writes HOME; the
// item shown is ~/.cache/victim, a folder holding blob or a file. Documents/proj and
// var/alt/u each hold a .cache/victim of their own, where a re-pointed link
// leads.
void layOutShown(const testing::TempTree& t, bool shownFile)
{
    for (const char* home : {"var/home/u", "var/home/u/Documents/proj", "var/alt/u"})
        t.file(std::string(home) + "/.cache/victim/blob", 30'000);
    if (shownFile) {
        fs::remove_all(t.path("var/home/u/.cache/victim"));
        t.file("var/home/u/.cache/victim", 30'000);
    }
    t.dir("home");
    t.dir("data");
    t.link("home/u", t.path("var/home/u"));
    t.link("above", t.path("var/home"));
    t.link("mid", t.path("var/home"));
    t.link("chain", t.path("mid"));
}

void repoint(const testing::TempTree& t, const std::string& link, const std::string& target)
{
    fs::remove(t.path(link));
    t.link(link, t.path(target));
}

// What happens between showing the item and the user's confirming, and which
// files must be there after it (below the tree); `removed`: whether the shown
// item may go.
struct ChangeRow {
    const char* what;
    const char* home;                                      // HOME, below the tree
    std::function<bool(const testing::TempTree&)> change;  // false: couldn't be made here
    std::vector<std::string> kept;
    bool removed;
    bool shownFile = false;  // ~/.cache/victim is a file of its own
};

// Deletes ~/.cache/victim and makes another in its place, as a folder or a
// file, given the shown one's inode number (ext4 hands the freed one out
// again at once), so only its birth tells them apart. False when the file
// system gave the number to another file.
bool makeAgain(const testing::TempTree& t, bool asFile)
{
    const std::string victim = t.path("var/home/u/.cache/victim");
    struct stat shown {};
    if (::lstat(victim.c_str(), &shown) != 0) return false;
    fs::remove_all(victim);
    if (!testing::madeAgainWithInode(victim, shown.st_ino, !asFile)) return false;
    asFile ? t.file("var/home/u/.cache/victim", 30'000) : t.file("var/home/u/.cache/victim/new", 30'000);
    return true;
}

std::vector<ChangeRow> changeRows()
{
    const std::string shown = "var/home/u/.cache/victim/blob";
    const std::vector<std::string> others = {"var/home/u/Documents/proj/.cache/victim/blob",
                                             "var/alt/u/.cache/victim/blob"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), others.begin(), others.end());
        return more;
    };
    return {
        {"nothing changed", "home/u", [](const testing::TempTree&) { return true; }, others, true},
        {"the home's link re-pointed", "home/u",
         [](const testing::TempTree& t) {
             repoint(t, "home/u", "var/home/u/Documents/proj");
             return true;
         },
         with({shown}), false},
        {"a link above the home re-pointed", "above/u",
         [](const testing::TempTree& t) {
             repoint(t, "above", "var/alt");
             return true;
         },
         with({shown}), false},
        {"a link in the middle of a chain re-pointed", "chain/u",
         [](const testing::TempTree& t) {
             repoint(t, "mid", "var/alt");
             return true;
         },
         with({shown}), false},
        {"the folder replaced by another", "home/u",
         [](const testing::TempTree& t) {
             fs::rename(t.path("var/home/u/.cache/victim"), t.path("var/home/u/.cache/victim-was"));
             t.file("var/home/u/.cache/victim/new", 30'000);
             return true;
         },
         with({"var/home/u/.cache/victim-was/blob", "var/home/u/.cache/victim/new"}), false},
        {"the folder deleted and made again with its inode number", "home/u",
         [](const testing::TempTree& t) { return makeAgain(t, false); }, with({"var/home/u/.cache/victim/new"}), false},
        {"the file deleted and made again with its inode number", "home/u",
         [](const testing::TempTree& t) { return makeAgain(t, true); }, with({"var/home/u/.cache/victim"}), false,
         true},
    };
}

std::vector<std::string> missing(const testing::TempTree& t, const ChangeRow& row)
{
    std::vector<std::string> out;
    for (const std::string& file : row.kept) {
        if (!fs::exists(t.path(file))) out.push_back(file);
    }
    return out;
}

// The quick clean's plan offers ~/.cache/victim; the change comes before
// "Clean up". Only what the plan showed is removed, and only what was
// removed is counted.
TEST(ChangedSinceShown, TheQuickCleanTakesOnlyWhatThePlanShowed)
{
    std::vector<std::string> notMade;
    for (const ChangeRow& row : changeRows()) {
        SCOPED_TRACE(row.what);
        const testing::TempTree t;
        layOutShown(t, row.shownFile);
        const testing::ScopedDataHome dataHome(t.path("data"));
        CleanerModel model(t.path(row.home));
        model.setProfile(PathProfile::linuxHome);
        model.setRunningReader([] { return RunningSet{}; });
        model.setAppNameLookup([](const std::string&) { return std::nullopt; });
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == CleanerModel::Phase::Kind::ready; }));
        ASSERT_EQ(model.totals().items, 1);
        // A change that couldn't be made here leaves nothing of the row to look at.
        if (!row.change(t)) {
            notMade.push_back(row.what);
            continue;
        }
        model.clean();
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == CleanerModel::Phase::Kind::done; }));
        const CleanerModel::Summary& summary = model.phase().summary;
        EXPECT_EQ(missing(t, row), std::vector<std::string>{});
        if (row.removed) {
            EXPECT_FALSE(fs::exists(t.path("var/home/u/.cache/victim")));
            EXPECT_EQ(summary.cleaned, 1);
            EXPECT_GT(summary.freed, 0u);
        } else {
            EXPECT_EQ(summary.cleaned, 0);
            EXPECT_EQ(summary.freed, 0u);
            EXPECT_EQ(summary.problems,
                      std::vector<std::string>{"victim was left alone. " + std::string(Trasher::changedSinceShown)});
        }
    }
    if (!notMade.empty()) GTEST_SKIP() << "not made here: " << ::testing::PrintToString(notMade);
}

// The same between adding ~/.cache/victim to the delete list and confirming
// the move to the Trash.
TEST(ChangedSinceShown, TheDeleteListMovesOnlyWhatItListed)
{
    std::vector<std::string> notMade;
    for (const ChangeRow& row : changeRows()) {
        SCOPED_TRACE(row.what);
        const testing::TempTree t;
        layOutShown(t, row.shownFile);
        const testing::ScopedDataHome dataHome(t.path("data"));
        const std::string home = t.path(row.home);
        std::vector<std::string> moved;
        RemovalModel model(home, {}, false, [&](const std::vector<std::string>& paths) { moved = paths; });
        model.setAppNameLookup([](const std::string&) { return std::nullopt; });
        const SizeNode node{
            .name = "victim", .path = home + "/.cache/victim", .bytes = 30'000, .isDirectory = !row.shownFile};
        model.toggle(node);
        ASSERT_EQ(model.selection().count(), 1u);
        // A change that couldn't be made here leaves nothing of the row to look at.
        if (!row.change(t)) {
            notMade.push_back(row.what);
            continue;
        }
        model.setConfirming(true);
        model.moveToTrash();
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == RemovalModel::Phase::Kind::done; }, 20'000));
        ASSERT_EQ(model.phase().results.size(), 1u);
        const TrashResult::Outcome& outcome = model.phase().results[0].outcome;
        EXPECT_EQ(missing(t, row), std::vector<std::string>{});
        if (row.removed) {
            EXPECT_EQ(outcome.kind, TrashResult::Outcome::Kind::moved) << outcome.description();
            EXPECT_EQ(moved, std::vector<std::string>{node.path});
        } else {
            EXPECT_EQ(outcome, TrashResult::Outcome::refused(std::string(Trasher::changedSinceShown)));
            EXPECT_TRUE(moved.empty());
        }
    }
    if (!notMade.empty()) GTEST_SKIP() << "not made here: " << ::testing::PrintToString(notMade);
}

// A row listed while nothing was at its path (a saved scan's row, with or
// without what the scan measured there), then something made there before
// the move: what was made was never shown, and nothing is taken.
TEST(ChangedSinceShown, AnItemListedWhileNothingWasThereTakesNothingMadeThereLater)
{
    for (const bool measured : {false, true}) {
        SCOPED_TRACE(measured ? "the scan measured a folder there" : "a saved scan that kept no items");
        const testing::TempTree t;
        t.file("home/.cache/victim/blob", 30'000);
        const testing::ScopedDataHome dataHome(t.path("data"));
        const std::string home = t.path("home");
        const std::string victim = home + "/.cache/victim";
        SizeNode node{.name = "victim", .path = victim, .bytes = 30'000, .isDirectory = true};
        if (measured) {
            struct stat st {};
            ASSERT_EQ(::lstat(victim.c_str(), &st), 0);
            node.identity = ItemIdentity{.device = static_cast<std::uint64_t>(st.st_dev),
                                         .inode = static_cast<std::uint64_t>(st.st_ino),
                                         .birth = InodeBirths::at(AT_FDCWD, victim.c_str())};
        }
        fs::remove_all(victim);
        std::vector<std::string> moved;
        RemovalModel model(home, {}, false, [&](const std::vector<std::string>& paths) { moved = paths; });
        model.setAppNameLookup([](const std::string&) { return std::nullopt; });
        model.toggle(node);
        ASSERT_EQ(model.selection().count(), 1u);
        t.file("home/.cache/victim/made-later", 30'000);
        model.moveToTrash();
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == RemovalModel::Phase::Kind::done; }, 20'000));
        ASSERT_EQ(model.phase().results.size(), 1u);
        EXPECT_EQ(model.phase().results[0].outcome,
                  TrashResult::Outcome::refused(std::string(Trasher::changedSinceShown)));
        EXPECT_TRUE(fs::exists(victim + "/made-later"));
        EXPECT_TRUE(moved.empty());
    }
}

}  // namespace
}  // namespace lumetry
