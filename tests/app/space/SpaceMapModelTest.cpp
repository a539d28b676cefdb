#include "app/space/SpaceMapModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "app/entry/StorageCheck.h"
#include "app/section/ShellState.h"
#include "app/space/CleanerModel.h"
#include "app/space/SpaceMapFixture.h"
#include "core/base/Format.h"
#include "core/base/PathParts.h"
#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/Trasher.h"
#include "tests/app/live/WaitFor.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;
using StateKind = SpaceMapModel::State::Kind;

// Neither a scan nor a re-measure under way.
bool settled(const SpaceMapModel& m) { return m.state().kind != StateKind::scanning && !m.remeasuring(); }

// A home folder the test makes, with its own data folder for the saved scan.
class FixtureHome : public ::testing::Test {
protected:
    FixtureHome()
    {
        t.file("home/Documents/report.bin", 3'000'000);
        t.file("home/Documents/notes/a.bin", 2'000'000);
        t.file("home/Documents/notes/small.txt", 1'000);
        t.file("home/Downloads/big.iso", 5'000'000);
        t.file("home/code/app/package.json", 10);
        t.file("home/code/app/node_modules/dep/lib.bin", 6'000'000);
        t.file("home/.cache/tool/blob.bin", 2'500'000);
        home = t.path("home");
        cachePath = t.path("home/.local/share/Lumetry/space-map.json");
    }

    std::unique_ptr<SpaceMapModel> live(FullDiskAccess::State access = FullDiskAccess::State::unknown)
    {
        SpaceMapModel::Services services;
        // Never the real probe: run as root it would widen the scan to the whole disk.
        services.access = [access](const std::string&) { return access; };
        services.extras = {t.path("bin/lumetry")};
        return std::make_unique<SpaceMapModel>(home, ScanCache{.path = cachePath}, false, services);
    }

    TempTree t;
    std::string home;
    std::string cachePath;
};

TEST_F(FixtureHome, ScansShowsTheCommandLineTotalsNavigatesAndLoadsTheSavedScanNextTime)
{
    {
        auto model = live();
        EXPECT_EQ(model->state().kind, StateKind::idle);
        model->appear();  // no saved scan: a scan starts and the window keeps answering
        EXPECT_EQ(model->state().kind, StateKind::scanning);
        EXPECT_FALSE(model->root());
        ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
        ASSERT_EQ(model->state().kind, StateKind::ready) << model->state().failure;
        ASSERT_TRUE(model->root());
        EXPECT_EQ(model->root()->path, home);
        EXPECT_FALSE(model->progress());

        // The same totals as the storage check on the same folder.
        std::ostringstream out, err;
        StorageCheckCommand::Environment env;
        env.home = home;
        env.out = &out;
        env.err = &err;
        ASSERT_EQ(StorageCheckCommand::run({home, "--top", "0"}, env), 0) << err.str();
        std::int64_t nodes = 0, locked = 0;
        StorageCheckCommand::count(*model->root(), nodes, locked);
        std::smatch m;
        const std::string line = out.str();
        ASSERT_TRUE(std::regex_search(line, m, std::regex("s, (.+), ([0-9]+) nodes, ([0-9]+) locked")));
        EXPECT_EQ(m[1].str(), Format::disk(model->root()->bytes));
        EXPECT_EQ(m[2].str(), std::to_string(nodes));
        EXPECT_EQ(m[3].str(), std::to_string(locked));

        // Open a folder, then climb out: the folder left stays inspected.
        const std::string documents = home + "/Documents";
        model->open(documents);
        EXPECT_EQ(model->focusPath(), documents);
        EXPECT_EQ(model->inspectedPath(), documents);
        ASSERT_EQ(model->breadcrumb().size(), 2u);
        EXPECT_FALSE(model->arcs().empty());
        model->zoomOut();
        EXPECT_EQ(model->focusPath(), home);
        EXPECT_EQ(model->inspectedPath(), documents);
        EXPECT_EQ(model->breadcrumb().size(), 1u);
        model->zoomOut();  // at the root nothing changes
        EXPECT_EQ(model->focusPath(), home);
        model->waitForSaves();
    }
    ASSERT_TRUE(std::filesystem::exists(cachePath));

    // The next start shows the saved scan at once, without scanning.
    std::filesystem::remove_all(home + "/Downloads");
    auto again = live();
    again->appear();
    EXPECT_EQ(again->state().kind, StateKind::ready);
    ASSERT_TRUE(again->root());
    EXPECT_TRUE(again->root()->node(home + "/Downloads/big.iso")) << "the saved tree, not a new walk";
    again->appear();  // a second showing only re-reads access
    EXPECT_EQ(again->state().kind, StateKind::ready);
}

TEST_F(FixtureHome, ProgressArrivesOnTheMainThreadAndCancelKeepsWhatWasShown)
{
    auto model = live();
    model->rescan();
    model->cancelScan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    // Cancelled before any tree: idle with nothing, unless the walk had already ended.
    if (model->root()) {
        EXPECT_EQ(model->state().kind, StateKind::ready);
    } else {
        EXPECT_EQ(model->state().kind, StateKind::idle);
    }
    EXPECT_FALSE(model->progress());

    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    ASSERT_TRUE(model->root());
    model->rescan();
    EXPECT_EQ(model->state().kind, StateKind::scanning);
    EXPECT_TRUE(model->root()) << "the previous tree stays on screen while scanning";
    model->cancelScan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_EQ(model->state().kind, StateKind::ready);
}

TEST_F(FixtureHome, AReplacedScanNeverEndsTheOneThatReplacedIt)
{
    auto model = live();
    model->rescan();
    model->rescan();  // cancels the first; its cancellation must not end the second
    EXPECT_EQ(model->state().kind, StateKind::scanning);
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_EQ(model->state().kind, StateKind::ready);
}

// Threads of this process, as the kernel lists them.
std::size_t liveThreads()
{
    std::error_code ec;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++count;
    }
    return count;
}

// Replacing a running scan and starting one after another has finished
// leave no thread behind: the model scans on the same thread each time.
TEST_F(FixtureHome, ReplacedAndFinishedScansLeaveNoThreadBehind)
{
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    model->waitForSaves();
    const std::size_t before = liveThreads();
    for (int i = 0; i < 50; ++i) {
        model->rescan();
        // Half replace a running scan, half start after one has finished.
        if (i % 2 == 1) {
            ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
        }
    }
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    model->waitForWorkers();
    model->waitForSaves();
    EXPECT_EQ(liveThreads(), before) << "threads held after 50 scans";
    EXPECT_EQ(model->state().kind, StateKind::ready);
}

// What a scan that a newer one replaced posts when it ends (a tree, a
// cancellation, a failure) changes nothing: the model follows the newer
// scan only, and ends once, with its tree.
TEST_F(FixtureHome, AReplacedScansEndingIsIgnored)
{
    enum class Ending { cancelled, finished, failed };
    for (Ending ending : {Ending::cancelled, Ending::finished, Ending::failed}) {
        SCOPED_TRACE(static_cast<int>(ending));
        auto model = live();
        if (ending == Ending::failed) std::filesystem::rename(home, t.path("away"));
        model->rescan();
        if (ending == Ending::cancelled) model->cancelScan();
        // The old scan has ended and its answer waits in the queue.
        model->waitForWorkers();
        if (ending == Ending::failed) std::filesystem::rename(t.path("away"), home);
        std::vector<StateKind> states;
        int trees = 0;
        QObject::connect(model.get(), &SpaceMapModel::stateChanged, [&] { states.push_back(model->state().kind); });
        QObject::connect(model.get(), &SpaceMapModel::rootChanged, [&] { ++trees; });
        model->rescan();
        ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
        model->waitForWorkers();
        EXPECT_EQ(states, std::vector<StateKind>{StateKind::ready});
        EXPECT_EQ(trees, 1);
        EXPECT_FALSE(model->progress());
    }
}

TEST_F(FixtureHome, AnUnreadableRootFailsWithTheSystemsTextAndKeepsTheTree)
{
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    ASSERT_TRUE(model->root());
    // A save still queued would make the home's data folder again after the move.
    model->waitForSaves();
    std::filesystem::rename(home, t.path("elsewhere"));
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_EQ(model->state().kind, StateKind::failed);
    EXPECT_FALSE(model->state().failure.empty());
    EXPECT_TRUE(model->root());
}

TEST_F(FixtureHome, BrokenOrOldSavedScanIsIgnoredAndReplaced)
{
    std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path());
    for (const char* content :
         {"{not json", R"({"version":1,"tree":{},"scannedAt":0,"root":"/","access":"unknown"})"}) {
        std::ofstream(cachePath) << content;
        auto model = live();
        model->appear();
        EXPECT_EQ(model->state().kind, StateKind::scanning);
        ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
        model->waitForSaves();
        const auto saved = ScanCache{.path = cachePath}.load();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->version, 2);
    }
}

TEST_F(FixtureHome, SavedScanKeepsTheAccessOfTheScansStart)
{
    auto access = std::make_shared<FullDiskAccess::State>(FullDiskAccess::State::denied);
    SpaceMapModel::Services services;
    services.access = [access](const std::string&) { return *access; };
    services.extras = {t.path("bin/lumetry")};
    SpaceMapModel model(home, ScanCache{.path = cachePath}, false, services);
    model.appear();
    *access = FullDiskAccess::State::unknown;
    ASSERT_TRUE(waitFor([&] { return settled(model); }, 20000));
    model.waitForSaves();
    const auto saved = ScanCache{.path = cachePath}.load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->access, FullDiskAccess::State::denied);
    EXPECT_EQ(saved->root, home);
}

TEST_F(FixtureHome, RemovalPrunesLandsOnTheSurvivorSavesAndMeasuresTheParentAgain)
{
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    const std::string notes = home + "/Documents/notes";
    model->open(home + "/Documents");
    model->open(notes);
    ASSERT_EQ(model->focusPath(), notes);
    const auto before = model->root()->node(home + "/Documents")->bytes;

    // The folder goes away on disk, as a move to the Trash would take it.
    std::filesystem::remove_all(notes);
    t.file("home/Documents/new.bin", 1'500'000);  // the re-measure finds what really is there
    model->afterRemoval({notes});
    EXPECT_EQ(model->focusPath(), home + "/Documents");
    EXPECT_EQ(model->inspectedPath(), home + "/Documents");
    EXPECT_FALSE(model->root()->node(notes));
    EXPECT_LT(model->root()->node(home + "/Documents")->bytes, before);
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_TRUE(model->root()->node(home + "/Documents/new.bin")) << "measured again";
    model->waitForSaves();
    const auto saved = ScanCache{.path = cachePath}.load();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->tree.node(home + "/Documents/new.bin"));
    EXPECT_FALSE(saved->tree.node(notes));
}

TEST_F(FixtureHome, ARemovalDuringAScanStaysGoneFromItsResult)
{
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    const std::string iso = home + "/Downloads/big.iso";
    model->rescan();
    std::filesystem::remove(iso);  // as the Trash would take it, perhaps after the walk counted it
    model->afterRemoval({iso});
    EXPECT_FALSE(model->root()->node(iso));
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_FALSE(model->root()->node(iso));
    model->waitForSaves();
    EXPECT_FALSE(ScanCache{.path = cachePath}.load()->tree.node(iso));
}

// The walk has counted the file and its tree waits for the main thread when the
// file goes to the Trash. Downloads holds a hard link to a Documents file, so it
// can't be measured again on its own: only the scan's own result can drop it.
TEST_F(FixtureHome, AnItemTrashedAfterTheWalkCountedItIsAbsentFromTheScansResult)
{
    std::filesystem::create_hard_link(home + "/Documents/report.bin", home + "/Downloads/report-link.bin");
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    model->waitForSaves();
    const std::string iso = home + "/Downloads/big.iso";
    ASSERT_TRUE(model->root()->node(iso));

    model->rescan();
    model->waitForWorkers();  // the walk is over; its tree is posted, not yet taken
    ASSERT_EQ(model->state().kind, StateKind::scanning);
    const auto results = Trasher(home, {}, FreedesktopTrash(t.path("data"), ::getuid())).trash({{.path = iso}});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].outcome.kind, TrashResult::Outcome::Kind::moved) << results[0].outcome.description();
    model->afterRemoval({iso});
    EXPECT_FALSE(model->root()->node(iso));

    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_EQ(model->state().kind, StateKind::ready);
    EXPECT_FALSE(model->root()->node(iso));
    model->waitForSaves();
    const auto saved = ScanCache{.path = cachePath}.load();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->tree.node(iso));
}

// With the scan root at the home folder: x from a and z from a's subfolder y
// measure a alone; a file from a and one from its sibling ab measure both;
// what lay right in the root is pruned and measures nothing.
TEST_F(FixtureHome, ARemovalMeasuresTheOutermostFoldersAgainAndNothingForTheRoot)
{
    t.file("home/a/x.bin", 1'500'000);
    t.file("home/a/y/z.bin", 1'500'000);
    t.file("home/ab/w.bin", 1'500'000);
    t.file("home/top.bin", 1'500'000);
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    ASSERT_TRUE(model->root()->node(home + "/a/y/z.bin"));

    // What the removal took, and what came meanwhile and only a walk can see.
    for (const char* gone : {"/a/x.bin", "/a/y/z.bin", "/ab/w.bin"}) std::filesystem::remove(home + gone);
    t.file("home/a/y/new.bin", 1'200'000);
    t.file("home/ab/new.bin", 1'200'000);
    model->afterRemoval({home + "/a/x.bin", home + "/a/y/z.bin", home + "/ab/w.bin"});
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_TRUE(model->root()->node(home + "/a/y/new.bin"));
    EXPECT_TRUE(model->root()->node(home + "/ab/new.bin"));
    EXPECT_EQ(model->root()->node(home + "/a")->bytes, testing::duBytes(home + "/a"));
    EXPECT_EQ(model->root()->node(home + "/ab")->bytes, testing::duBytes(home + "/ab"));

    const std::uint64_t before = model->root()->bytes;
    const std::uint64_t top = model->root()->node(home + "/top.bin")->bytes;
    std::filesystem::remove(home + "/top.bin");
    t.file("home/Documents/later.bin", 1'200'000);
    model->afterRemoval({home + "/top.bin"});
    EXPECT_FALSE(model->remeasuring());
    EXPECT_EQ(model->root()->bytes, before - top);
    spin(50);
    EXPECT_FALSE(model->root()->node(home + "/Documents/later.bin")) << "nothing was walked";
    model->waitForSaves();
    const auto saved = ScanCache{.path = cachePath}.load();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->tree.node(home + "/top.bin"));
}

// After a removal, a folder that shares hard-linked files with a place
// outside it keeps its pruned size: measured alone it would count them
// otherwise than the scan did, and the folder above is not walked for it.
TEST_F(FixtureHome, ARemovalInAFolderSharingHardLinksOutsideItKeepsItsPrunedSize)
{
    std::filesystem::create_hard_link(home + "/Documents/report.bin", home + "/Downloads/report-link.bin");
    t.file("home/Downloads/old.bin", 1'500'000);
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    const std::string old = home + "/Downloads/old.bin";
    const std::uint64_t before = model->root()->node(home + "/Downloads")->bytes;
    const std::uint64_t oldBytes = model->root()->node(old)->bytes;

    std::filesystem::remove(old);
    t.file("home/Downloads/later.bin", 1'200'000);
    t.file("home/Documents/later.bin", 1'200'000);
    model->afterRemoval({old});
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_EQ(model->root()->node(home + "/Downloads")->bytes, before - oldBytes);
    EXPECT_FALSE(model->root()->node(home + "/Downloads/later.bin")) << "Downloads was not walked";
    EXPECT_FALSE(model->root()->node(home + "/Documents/later.bin")) << "nor the home";
}

// Items found changed one after another, or after a removal, are all
// measured again: a later request replaces the walk under way but not what
// it was yet to measure.
TEST_F(FixtureHome, ItemsFoundChangedOneAfterAnotherAreAllMeasuredAgain)
{
    auto model = live();
    model->rescan();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    const std::string notes = home + "/Documents/notes";
    const std::string tool = home + "/.cache/tool";
    const std::string iso = home + "/Downloads/big.iso";
    for (const std::string& item : {notes, tool}) {
        std::filesystem::rename(item, item + ".old");
        t.file(item.substr(t.path("").size() + 1) + "/new.bin", 1'200'000);
    }
    std::filesystem::remove(iso);
    t.file("home/Downloads/later.bin", 1'100'000);
    model->measureAgain({notes});
    model->afterRemoval({iso});
    model->measureAgain({tool});
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    for (const std::string& item : {notes, tool}) {
        ASSERT_TRUE(model->root()->node(item + "/new.bin")) << item;
        EXPECT_TRUE(model->root()->node(item + ".old")) << item;
    }
    EXPECT_TRUE(model->root()->node(home + "/Downloads/later.bin"));
    for (const char* folder : {"/Documents", "/.cache", "/Downloads"}) {
        EXPECT_EQ(model->root()->node(home + folder)->bytes, testing::duBytes(home + folder)) << folder;
    }
}

// A quick clean leaves the map as a removal from the delete list does: what
// it removed leaves the tree and the folders that held it are measured
// again, in a map that was showing and in a saved scan loaded after the clean.
TEST_F(FixtureHome, AQuickCleanIsMeasuredAgainAsARemovalFromTheList)
{
    t.file("home/.cache/thumbs/a.bin", 3'000'000);
    t.file("home/.cache/fonts/b.bin", 1'500'000);
    t.file("home/.npm/_cacache/content/c.bin", 2'000'000);
    t.file("home/.npm/keep.bin", 1'200'000);
    ShellState shell;
    CleanerModel cleaner(home);
    cleaner.setProfile(PathProfile::linuxHome);
    cleaner.setRunningReader([] { return RunningSet{}; });
    cleaner.setAppNameLookup([](const std::string&) { return std::nullopt; });
    cleaner.setRemovedHandler(CleanerModel::removalsTo(&shell));
    const auto clean = [&](const std::vector<std::string>& keep) {
        cleaner.scan();
        ASSERT_TRUE(waitFor([&] { return cleaner.phase().kind == CleanerModel::Phase::Kind::ready; }));
        for (const std::string& path : keep) cleaner.toggle(path);
        cleaner.clean();
        ASSERT_TRUE(waitFor([&] { return cleaner.phase().kind == CleanerModel::Phase::Kind::done; }));
        ASSERT_TRUE(cleaner.phase().summary.problems.empty()) << cleaner.phase().summary.problems[0];
        cleaner.startOver();
    };
    const auto matchesTheDisk = [&](const SpaceMapModel& model) {
        for (const char* folder : {"/.cache", "/.npm"}) {
            const SizeNode* node = model.root()->node(home + folder);
            ASSERT_TRUE(node) << folder;
            EXPECT_EQ(node->bytes, testing::duBytes(home + folder)) << folder;
        }
    };
    {
        auto shown = live();
        shown->rescan();
        ASSERT_TRUE(waitFor([&] { return settled(*shown); }, 20000));
        shown->waitForSaves();
    }

    // The map is made after the clean and shows the scan it saved before.
    clean({home + "/.cache/fonts"});
    ASSERT_FALSE(std::filesystem::exists(home + "/.cache/thumbs"));
    auto model = live();
    model->followRemovals(&shell);
    model->appear();
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_FALSE(model->root()->node(home + "/.cache/thumbs"));
    EXPECT_FALSE(model->root()->node(home + "/.npm/_cacache"));
    EXPECT_TRUE(model->root()->node(home + "/.cache/fonts"));
    matchesTheDisk(*model);

    // The map is showing while the next clean runs.
    ASSERT_TRUE(waitFor([&] { return cleaner.phase().kind == CleanerModel::Phase::Kind::ready; }));
    clean({});
    ASSERT_FALSE(std::filesystem::exists(home + "/.cache/fonts"));
    ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
    EXPECT_FALSE(model->root()->node(home + "/.cache/fonts"));
    matchesTheDisk(*model);
    model->waitForSaves();
    EXPECT_FALSE(ScanCache{.path = cachePath}.load()->tree.node(home + "/.cache/fonts"));
}

// A move to the Trash through the delete list, where the Trash lies in the
// scanned home: what was moved is still there, so the Trash's folder and
// every folder above it hold what du counts, on screen and in the saved scan
// a new model loads. Only what leads to the Trash is walked, the whole home
// only when it keeps no folder nearer to the Trash.
TEST(SpaceMapModelTrash, AMoveIntoATrashInsideTheTreeIsMeasuredThereAndSaved)
{
    struct Case {
        const char* name;
        std::vector<const char*> before;  // files in the home before the scan
        const char* dataHome;             // where the move's Trash lives, in the scratch folder
        const char* linkedTo;             // when set, dataHome is a link to this
        const char* trash;                // the Trash as the tree spells it; null when outside
        bool walksTheHome;
    };
    const Case cases[] = {
        {"its folder folded into a kept one",
         {".local/share/app/data.bin"},
         "home/.local/share",
         nullptr,
         "home/.local/share/Trash",
         false},
        {"its folder kept",
         {".local/share/Trash/files/earlier.bin"},
         "home/.local/share",
         nullptr,
         "home/.local/share/Trash",
         false},
        {"made by the move", {}, "home/.local/share", nullptr, "home/.local/share/Trash", true},
        {"its data home named through a link",
         {".local/share/app/data.bin"},
         "linked",
         "home/.local/share",
         "home/.local/share/Trash",
         false},
        {"outside the home", {".local/share/app/data.bin"}, "data", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("home/Documents/report.bin", 3'000'000);
        t.file("home/old/big.bin", 5'000'000);
        for (const char* file : c.before) t.file(std::string("home/") + file, 1'500'000);
        if (c.linkedTo) t.link(c.dataHome, t.dir(c.linkedTo));
        const std::string home = t.path("home");
        const ScanCache cache{.path = t.path("saved/space-map.json")};
        SpaceMapModel::Services services;
        services.access = [](const std::string&) { return FullDiskAccess::State::unknown; };
        services.extras = {t.path("bin/lumetry")};
        const auto expectMeasured = [&](const SizeNode& tree, std::uint64_t unwalked) {
            EXPECT_EQ(tree.bytes, testing::duBytes(home) - unwalked) << "the home";
            if (!c.trash) return;
            ASSERT_TRUE(tree.node(t.path(c.trash)));
            for (std::string at = t.path(c.trash); at != home; at = std::string(PathParts::parent(at))) {
                if (const SizeNode* node = tree.node(at)) {
                    EXPECT_EQ(node->bytes, testing::duBytes(at)) << at;
                }
            }
        };

        auto model = std::make_unique<SpaceMapModel>(home, cache, false, services);
        model->rescan();
        ASSERT_TRUE(waitFor([&] { return settled(*model); }, 20000));
        const auto trasher = [&] { return Trasher(home, {}, FreedesktopTrash(t.path(c.dataHome), ::getuid())); };
        model->removal().setTrashRunner([&](const std::vector<TrashItem>& items) { return trasher().trash(items); });
        model->removal().setCheckRunner(
            [&](const std::string& path, const std::optional<SeenItem>& seen, std::stop_token) {
                return trasher().refusal(path, CleanAction::trash, seen);
            });
        // Seen only by a walk of the whole home.
        const std::uint64_t later = testing::duBytes(t.file("home/Documents/later.bin", 1'200'000));
        const std::uint64_t unwalked = c.walksTheHome ? 0 : later;

        model->removal().toggle(*model->root()->node(home + "/old"));
        ASSERT_TRUE(model->removal().selection().contains(home + "/old"));
        model->removal().moveToTrash();
        ASSERT_TRUE(
            waitFor([&] { return model->removal().phase().kind == RemovalModel::Phase::Kind::done && settled(*model); },
                    20000));
        const auto& results = model->removal().phase().results;
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].outcome.kind, TrashResult::Outcome::Kind::moved) << results[0].outcome.description();
        EXPECT_FALSE(model->root()->node(home + "/old"));
        expectMeasured(*model->root(), unwalked);
        model->waitForSaves();
        model.reset();

        // After a restart the saved scan shows the same.
        SpaceMapModel again(home, cache, false, services);
        again.appear();
        ASSERT_EQ(again.state().kind, StateKind::ready);
        expectMeasured(*again.root(), unwalked);
    }
}

TEST(SpaceMapModelSurvivor, ClimbsToTheNearestFolderLeft)
{
    const SizeNode tree = SpaceMapFixture::tree(Date{1e9});
    struct Case {
        const char* vanished;
        const char* expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"/Users/me/Downloads/old/inner", "/Users/me/Downloads"},
             {"/Users/me/work/site/gone/deeper/still", "/Users/me/work/site"},
             {"/Users/me/Movies", "/Users/me/Movies"},
             {"/elsewhere/x", "/Users/me"},
             {"/Users", "/Users/me"},
         }) {
        EXPECT_EQ(SpaceMapModel::survivor(c.vanished, tree), c.expected) << c.vanished;
    }
    SizeNode disk{.name = "", .path = "/", .isDirectory = true};
    disk.children = SizeNodeList({SizeNode{.name = "a", .path = "/a", .bytes = 2'000'000, .isDirectory = true}});
    EXPECT_EQ(SpaceMapModel::survivor("/a/b/c", disk), "/a");
    EXPECT_EQ(SpaceMapModel::survivor("/b/c", disk), "/");
}

TEST(SpaceMapModelNavigation, OpenZoomAndToggleFollowTheRules)
{
    auto model = SpaceMapFixture::model({}, Date{1e9});
    const std::string home = SpaceMapFixture::home;
    EXPECT_EQ(model->focusPath(), home);
    EXPECT_EQ(model->inspectedPath(), home + "/Downloads");

    // A file and a locked folder only become inspected; rings and hover stay.
    model->setHovered(model->arcs().front());
    const auto arcs = model->arcs();
    model->open(home + "/Downloads/installer.dmg");
    EXPECT_EQ(model->inspectedPath(), home + "/Downloads/installer.dmg");
    EXPECT_EQ(model->focusPath(), home);
    EXPECT_EQ(model->arcs(), arcs);
    EXPECT_TRUE(model->hovered());
    model->open(home + "/Library/Mail");
    EXPECT_EQ(model->inspectedPath(), home + "/Library/Mail");
    model->zoom(home + "/Library/Mail");  // locked: nothing
    EXPECT_EQ(model->focusPath(), home);
    model->open("/nowhere");
    EXPECT_EQ(model->inspectedPath(), home + "/Library/Mail");

    // A folder with only small items opens; the recompute clears the hover.
    model->open(home + "/Pictures");
    EXPECT_EQ(model->focusPath(), home + "/Pictures");
    EXPECT_FALSE(model->hovered());
    model->zoomOut();
    EXPECT_EQ(model->inspectedPath(), home + "/Pictures");

    // Ctrl-click: a node arc toggles, a rest or other arc does nothing.
    SunburstArc rest{.path = home, .kind = SunburstKind::rest};
    model->toggleSelection(rest);
    EXPECT_TRUE(model->removal().selection().isEmpty());
    SunburstArc movies{.path = home + "/Movies", .kind = SunburstKind::node};
    model->toggleSelection(movies);
    EXPECT_TRUE(model->removal().selection().contains(home + "/Movies"));
    model->toggleSelection(movies);
    EXPECT_TRUE(model->removal().selection().isEmpty());
}

// Only the outermost parent folders strictly inside the tree, by path; a
// sibling whose name merely begins with another's is measured too.
TEST(SpaceMapModelNavigation, TheOutermostFoldersInsideTheTreeAreMeasuredAgain)
{
    struct Case {
        const char* name;
        const char* tree;
        std::vector<std::string> removed;
        std::vector<std::string> measured;
    };
    const Case cases[] = {
        {"a folder and its subfolder", "/home/me", {"/home/me/a/x", "/home/me/a/y/z"}, {"/home/me/a"}},
        {"the subfolder first", "/home/me", {"/home/me/a/y/z", "/home/me/a/x"}, {"/home/me/a"}},
        {"siblings a and ab", "/home/me", {"/home/me/ab/f", "/home/me/a/f"}, {"/home/me/a", "/home/me/ab"}},
        {"one folder twice", "/home/me", {"/home/me/a/x", "/home/me/a/y"}, {"/home/me/a"}},
        {"right in the root", "/home/me", {"/home/me/f", "/home/me/g"}, {}},
        {"the root and a folder", "/home/me", {"/home/me/f", "/home/me/b/c/d"}, {"/home/me/b/c"}},
        {"outside the tree", "/home/me", {"/home/mel/x/y", "/elsewhere/x/y"}, {}},
        {"the whole disk", "/", {"/x", "/a/x", "/a/b/y"}, {"/a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SpaceMapModel::foldersToMeasure(c.removed, c.tree), c.measured) << c.name;
}

// A Trash inside the tree is measured at the nearest folder the tree holds
// at or above it, the tree itself when it holds none nearer; one outside it,
// however its name begins, measures nothing; only the outermost, by path.
TEST(SpaceMapModelNavigation, ATrashInsideTheTreeIsMeasuredAtTheNearestFolderKept)
{
    const auto folder = [](std::string path, std::vector<SizeNode> children = {}) {
        SizeNode node{
            .name = std::string(PathParts::fileName(path)), .path = path, .bytes = 2'000'000, .isDirectory = true};
        node.children = SizeNodeList(std::move(children));
        return node;
    };
    const SizeNode home =
        folder("/me", {folder("/me/.local", {folder("/me/.local/share", {folder("/me/.local/share/Trash")})}),
                       folder("/me/a")});
    const SizeNode disk = folder("/", {folder("/home")});
    struct Case {
        const char* name;
        const SizeNode& tree;
        std::vector<std::string> removed;
        std::vector<std::string> trashes;
        std::vector<std::string> measured;
    };
    const Case cases[] = {
        {"a kept Trash", home, {"/me/x"}, {"/me/.local/share/Trash"}, {"/me/.local/share/Trash"}},
        {"a Trash folded into a kept folder", home, {"/me/x"}, {"/me/.local/state/Trash"}, {"/me/.local"}},
        {"a Trash below nothing kept", home, {"/me/x"}, {"/me/data/Trash"}, {"/me"}},
        {"a mount's Trash at the tree's top", home, {"/me/x"}, {"/me/.Trash-1000"}, {"/me"}},
        {"outside the tree", home, {"/me/x"}, {"/mel/.local/share/Trash", "/elsewhere/.Trash-1000"}, {}},
        {"inside a parent", home, {"/me/.local/share/x"}, {"/me/.local/share/Trash"}, {"/me/.local/share"}},
        {"apart from a parent", home, {"/me/a/x"}, {"/me/.local/share/Trash"}, {"/me/.local/share/Trash", "/me/a"}},
        {"one Trash twice",
         home,
         {"/me/x"},
         {"/me/.local/share/Trash", "/me/.local/share/Trash"},
         {"/me/.local/share/Trash"}},
        {"no Trash", home, {"/me/x"}, {}, {}},
        {"the whole disk", disk, {"/home/x"}, {"/.Trash-0"}, {"/"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpaceMapModel::foldersToMeasure(c.removed, c.trashes, c.tree), c.measured) << c.name;
    }
}

TEST(SpaceMapModelFixture, SampleModelsNeverScanNorSave)
{
    auto model = SpaceMapFixture::model({}, Date{1e9});
    const auto unused = std::filesystem::path(model->cache().path);
    EXPECT_EQ(unused.filename(), "unused-space-map.json");
    std::filesystem::remove(unused);
    model->appear();
    model->rescan();
    EXPECT_EQ(model->state().kind, StateKind::ready);
    // A removal prunes the sample tree but writes and measures nothing.
    model->afterRemoval({std::string(SpaceMapFixture::home) + "/Movies/trip.mov"});
    EXPECT_FALSE(model->root()->node(std::string(SpaceMapFixture::home) + "/Movies/trip.mov"));
    EXPECT_FALSE(model->remeasuring());
    model->waitForSaves();
    EXPECT_FALSE(std::filesystem::exists(unused));
}

}  // namespace
}  // namespace lumetry
