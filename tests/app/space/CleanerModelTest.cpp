/*
 * Takes CleanerModel through scanning, ready, cleaning and done, and compares its summary and log
 * with what really happened on disk or with made-up results. Fixture gives a test a scratch home
 * and replaces the model's outside inputs: running processes, app names, the logger and, where
 * needed, the Trash runner. These hooks go in before the step that uses them, because the scan and
 * the clean do their work on a worker. Several tests change processes or files between scan() and
 * clean(), which stands for a change while the plan is on screen. The last test uses the model's
 * own trasher and the standard Trash tools.
 */
#include "app/space/CleanerModel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/space/CleanerFixture.h"
#include "app/space/SpaceText.h"
#include "core/base/Format.h"
#include "core/storage/CleanerCatalog.h"
#include "probe/SystemError.h"
#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/RunningSetReader.h"
#include "probe/disk/Trasher.h"
#include "tests/app/live/WaitFor.h"
#include "tests/probe/disk/FileHolder.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/probe/disk/UnremovableFile.h"

namespace lumetry {
namespace {

using Kind = CleanerModel::Phase::Kind;
using Outcome = TrashResult::Outcome;
namespace fs = std::filesystem;

// A process of this name holding `file` open, working in its folder and mapping it.
struct Holder : testing::FileHolder {
    Holder(const std::string& file, std::string processName)
        : FileHolder(file, fs::path(file).parent_path().string(), file), name(std::move(processName))
    {}
    // Only the pid and a name of the test's choosing are filled in. What the process holds has to
    // be found from the pid, while the name is what the reasons quote, as in "busy-daemon is
    // running".
    ProcessSample sample() const
    {
        ProcessSample s;
        s.pid = pid();
        s.name = name;
        return s;
    }
    std::string name;
};

// Gives a reference into the plan, so the plan must stay alive and unreplaced while it is used. A
// missing group throws, which ends the test instead of handing back something empty.
const CleanGroupPlan& group(const CleanPlan& plan, const std::string& id)
{
    for (const auto& g : plan.groups)
        if (g.id() == id) return g;
    throw std::runtime_error("no group " + id);
}

// Keeps the plan's order, so comparing the result with a list checks the order as well as the
// names.
std::vector<std::string> names(const CleanGroupPlan& g)
{
    std::vector<std::string> out;
    for (const auto& item : g.items) out.push_back(item.name);
    return out;
}

// A model of a scratch home that sees only the processes a test names.
struct Fixture {
    // Members are destroyed in reverse order, so the model goes first, while the lists its hooks
    // use and the folder it works in still exist. Moving the model above them would let a running
    // worker reach dead members.
    testing::TempTree tree;
    std::string home = tree.dir("home");
    std::vector<ProcessSample> running;  // changed only between model steps
    // One entry for each call of the logger: bytes deleted, bytes moved to the Trash, items. A
    // list rather than a single value, so that a clean logged twice, or not at all, shows in its
    // size.
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::int64_t>> logs;
    std::unique_ptr<CleanerModel> model = std::make_unique<CleanerModel>(home);

    // The hooks hold `this`, so a Fixture has to stay where it was built. The Mac profile works on
    // any system, because its places are only folders of the scratch home.
    explicit Fixture(PathProfile profile = PathProfile::linuxHome)
    {
        model->setProfile(profile);
        model->setRunningReader([this] { return RunningSetReader::read(running); });
        // No app is ever found, so summaries show folder names whatever is installed on the
        // machine.
        model->setAppNameLookup([](const std::string&) { return std::nullopt; });
        model->setCleanLogger([this](std::uint64_t deleted, std::uint64_t trashed, std::int64_t items) {
            logs.emplace_back(deleted, trashed, items);
        });
    }
    std::string path(const std::string& relative) const { return home + "/" + relative; }
    void scan()
    {
        model->scan();
        ASSERT_TRUE(waitFor([&] { return model->phase().kind == Kind::ready; }));
    }
    // Cleans what is ticked without going through the confirmation; clean() doesn't need
    // askToConfirm() to have been called.
    void clean()
    {
        model->clean();
        ASSERT_TRUE(waitFor([&] { return model->phase().kind == Kind::done; }));
    }
    const CleanerModel::Summary& summary() const { return model->phase().summary; }
};

// The running processes are read twice, once for the plan and once more for the clean. `busy` is
// caught by the first reading and never offered; `late` is offered, then caught by the second and
// left alone.
TEST(CleanerModel, LeavesWhatARunningProcessHoldsAloneAlsoWhenItStartedAfterThePlan)
{
    Fixture f;
    f.tree.file("home/.cache/busy/index.db", 40'000);
    f.tree.file("home/.cache/late/blob", 40'000);
    f.tree.file("home/.cache/idle/blob", 40'000);
    f.tree.file("home/.npm/_cacache/content/x", 40'000);
    Holder busy(f.path(".cache/busy/index.db"), "busy-daemon");
    ASSERT_TRUE(busy.ready());
    // Set before the scan, so that the plan already knows this process.
    f.running = {busy.sample()};
    f.scan();
    const CleanPlan& plan = *f.model->plan();
    EXPECT_EQ(names(group(plan, "app-caches")), (std::vector<std::string>{"idle", "late"}));
    ASSERT_EQ(group(plan, "app-caches").skipped.size(), 1u);
    EXPECT_EQ(group(plan, "app-caches").skipped[0].reason, "busy-daemon is running");
    EXPECT_EQ(f.model->ticked(), plan.allItemIDs()) << "every item of a new plan starts ticked";

    // Something starts using a planned cache while the plan is on screen.
    Holder late(f.path(".cache/late/blob"), "late-tool");
    ASSERT_TRUE(late.ready());
    // Added only now, after the plan was made: `late` is still ticked, and nothing but the second
    // reading can save it.
    f.running = {busy.sample(), late.sample()};
    f.clean();
    EXPECT_TRUE(fs::exists(f.path(".cache/busy/index.db")));
    EXPECT_TRUE(fs::exists(f.path(".cache/late/blob")));
    EXPECT_FALSE(fs::exists(f.path(".cache/idle")));
    EXPECT_FALSE(fs::exists(f.path(".npm/_cacache")));
    // The two are `idle` and the npm cache. `busy` was not in the plan's items, so it is neither
    // cleaned nor listed as a problem.
    EXPECT_EQ(f.summary().cleaned, 2);
    EXPECT_EQ(f.summary().problems, std::vector<std::string>{"late was left alone. late-tool is running"});
    // Adds up the planned bytes of everything but `late`. The plan is still the one that was
    // offered, as it stays in the model through the done phase.
    std::uint64_t gone = 0;
    for (const auto& g : plan.groups)
        for (const auto& item : g.items)
            if (item.name != "late") gone += item.bytes;
    EXPECT_EQ(f.summary().freed, gone);
    EXPECT_EQ(f.summary().trashed, 0u);
    ASSERT_EQ(f.logs.size(), 1u);
    EXPECT_EQ(f.logs[0], std::make_tuple(gone, std::uint64_t{0}, std::int64_t{2}));
}

// Deleting needs no Trash, so the npm cache goes although both moves are refused. That gives one
// clean with a success and two problems, and the summary must count only the success.
TEST(CleanerModel, AFailedBatchKeepsWhatStayedInViewAndCountsOnlyWhatWent)
{
    Fixture f(PathProfile::mac);
    f.tree.file("home/.npm/_cacache/content/x", 60'000);
    f.tree.file("home/Library/Developer/Xcode/DerivedData/App-one/Build/a.o", 300'000);
    f.tree.file("home/Library/Developer/Xcode/DerivedData/App-two/Build/b.o", 200'000);
    // A Trash that can't be made: its data folder is a file.
    const std::string data = f.tree.file("not-a-folder", 10);
    // A real Trasher over the scratch home, with its Trash placed under a regular file, where no
    // folder can be made. The paths are captured by value because the runner is called later, from
    // the worker.
    f.model->setTrashRunner([home = f.home, data](const std::vector<TrashItem>& items, CleanAction action) {
        return Trasher(home, {}, FreedesktopTrash(data, ::getuid())).perform(items, action);
    });
    f.scan();
    // A copy, not a reference: it is compared with the model's plan after the clean, and
    // startOver() later replaces that plan.
    const CleanPlan plan = *f.model->plan();
    EXPECT_EQ(names(group(plan, "xcode-build")), (std::vector<std::string>{"App-one", "App-two"}));
    f.clean();

    EXPECT_FALSE(fs::exists(f.path(".npm/_cacache")));
    EXPECT_TRUE(fs::exists(f.path("Library/Developer/Xcode/DerivedData/App-one/Build/a.o")));
    EXPECT_TRUE(fs::exists(f.path("Library/Developer/Xcode/DerivedData/App-two/Build/b.o")));
    const auto& summary = f.summary();
    EXPECT_EQ(summary.cleaned, 1);
    EXPECT_EQ(summary.freed, group(plan, "developer-caches").bytes());
    EXPECT_EQ(summary.trashed, 0u) << "nothing is reported as moved that is still in place";
    // Refused before anything is moved, with where the Trash belongs.
    ASSERT_EQ(summary.problems.size(), 2u);
    EXPECT_TRUE(summary.problems[0].starts_with("App-one was left alone. Your Trash belongs in " + data))
        << summary.problems[0];
    EXPECT_TRUE(summary.problems[1].starts_with("App-two was left alone. Your Trash belongs in " + data))
        << summary.problems[1];
    // The plan stays on screen with the summary until "Done".
    EXPECT_EQ(*f.model->plan(), plan);
    ASSERT_EQ(f.logs.size(), 1u);
    EXPECT_EQ(f.logs[0], std::make_tuple(summary.freed, std::uint64_t{0}, std::int64_t{1}));

    // "Done" plans again: what stayed is offered again, ticked.
    f.model->startOver();
    EXPECT_NE(f.model->phase().kind, Kind::done);
    ASSERT_TRUE(waitFor([&] { return f.model->phase().kind == Kind::ready; }));
    // A group with nothing left to clean stays in the plan with an empty list, so group() still
    // finds it.
    EXPECT_TRUE(group(*f.model->plan(), "developer-caches").items.empty());
    EXPECT_EQ(names(group(*f.model->plan(), "xcode-build")), (std::vector<std::string>{"App-one", "App-two"}));
    EXPECT_EQ(f.model->ticked(), f.model->plan()->allItemIDs());
}

// Checks the order from inside the runner, which notes at each call whether the npm cache is still
// there. The finished disk alone could not tell which batch went first.
TEST(CleanerModel, DeletionsRunBeforeMovesWhateverTheOrderShown)
{
    Fixture f(PathProfile::mac);
    f.tree.file("home/.npm/_cacache/content/x", 40'000);
    // Far larger than the npm cache, 2 MB against 40 kB, in the group that is to be shown first.
    // The order shown and the order of work therefore differ, which the test needs to mean
    // anything.
    f.tree.file("home/Library/Developer/Xcode/DerivedData/Big/Build/a.o", 2'000'000);
    const std::string data = f.tree.dir("data");
    struct Call {
        CleanAction action;
        bool npmStillThere;
    };
    std::vector<Call> calls;  // written by the worker, read after the clean
    f.model->setTrashRunner(
        [&, home = f.home, npm = f.path(".npm/_cacache")](const std::vector<TrashItem>& items, CleanAction action) {
            // Noted before the batch is performed. For the deletion the cache is still there; for
            // the move it must already be gone.
            calls.push_back({action, fs::exists(npm)});
            return Trasher(home, {}, FreedesktopTrash(data, ::getuid())).perform(items, action);
        });
    f.scan();
    ASSERT_EQ(f.model->plan()->visibleGroups().front().id(), "xcode-build") << "the move is shown first";
    f.clean();
    // The runner is called once for each action with all items of that action, not once for each
    // item.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].action, CleanAction::delete_);
    EXPECT_EQ(calls[1].action, CleanAction::trash);
    EXPECT_FALSE(calls[1].npmStillThere) << "the deletion had finished before the move began";
    EXPECT_EQ(f.summary().cleaned, 2);
    EXPECT_EQ(f.summary().trashed, group(*f.model->plan(), "xcode-build").bytes());
    EXPECT_TRUE(f.summary().problems.empty());
    EXPECT_FALSE(fs::exists(f.path("Library/Developer/Xcode/DerivedData/Big")));
    // The build folder went as a whole, so it makes a single entry in the Trash, whatever it
    // holds.
    EXPECT_EQ(std::distance(fs::directory_iterator(data + "/Trash/files"), fs::directory_iterator()), 1);
}

// Adds up the entries directly inside the folder and leaves out the folder itself. That is enough
// for the Trash's info folder, which holds one small flat file for each thing moved.
std::uint64_t allocatedInside(const std::string& folder)
{
    std::uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) total += testing::allocated(entry.path().string());
    return total;
}

// The model's clean runs through a real Trash in the tree's data folder, made
// beforehand so that du sees only what its entries add. Its folder.
// `atStep`, when given, is called at each step of each removal: a test
// changes the disk there, after the removal's own check.
std::string cleanThroughARealTrash(Fixture& f, std::function<void(Trasher::Step)> atStep = {})
{
    const std::string data = f.tree.dir("data");
    // Outer folder first, as each lies inside the one before. All three exist before du first
    // looks, so their own blocks are in every figure and cancel out.
    for (const char* folder : {"data/Trash", "data/Trash/files", "data/Trash/info"}) {
        f.tree.dir(folder);
        ::chmod(f.tree.path(folder).c_str(), 0700);
    }
    // Everything is captured by value, since the worker calls this after the function has
    // returned. Each batch gets a new Trasher on the same Trash; an empty `atStep` leaves the
    // removal undisturbed.
    f.model->setTrashRunner([home = f.home, data, atStep](const std::vector<TrashItem>& items, CleanAction action) {
        Trasher trasher(home, {}, FreedesktopTrash(data, ::getuid()));
        trasher.setStepHook(atStep);
        return trasher.perform(items, action);
    });
    return data;
}

// What du sees of the whole tree around a clean through the Trash at `data`:
// before it, after it, what the Trash's info entries take, and once the
// Trash is emptied.
struct DuAroundClean {
    // Freed is before - cleaned + entries, and trashed is cleaned - entries - emptied. Say the
    // tree takes 1000, of which 300 is deleted and 600 moved with an info entry of 4. Then cleaned
    // is 704 and emptied 100, so freed is 1000 - 704 + 4 = 300 and trashed 704 - 4 - 100 = 600.
    std::uint64_t before = 0, cleaned = 0, entries = 0, emptied = 0;
};

// Expects a model that has already scanned, and takes each figure at its own moment. The entries
// have to be measured before the Trash is emptied, as they go with it.
DuAroundClean cleanMeasured(Fixture& f, const std::string& data)
{
    DuAroundClean du;
    du.before = testing::duBytes(f.tree.root());
    f.clean();
    du.entries = allocatedInside(data + "/Trash/info");
    du.cleaned = testing::duBytes(f.tree.root());
    // Removes what is inside the two folders but not the folders, which were already counted in
    // `before`.
    for (const char* folder : {"/Trash/files", "/Trash/info"})
        for (const auto& entry : fs::directory_iterator(data + folder)) fs::remove_all(entry.path());
    du.emptied = testing::duBytes(f.tree.root());
    return du;
}

// Caches that share files with each other and with a virtualenv: "Freed",
// the Trash line and the log give what the disk gained, as du sees the whole
// tree, once the clean is done and once the Trash is emptied.
TEST(CleanerModel, TheSummaryAndTheLogGiveWhatTheDiskGains)
{
    Fixture f(PathProfile::mac);
    const auto hardLink = [&](const std::string& from, const std::string& to) {
        f.tree.dir(fs::path(to).parent_path().string());
        ASSERT_EQ(::link(f.tree.path(from).c_str(), f.tree.path(to).c_str()), 0) << to;
    };
    // Deleted for good and moved to the Trash, sharing one file.
    f.tree.file("home/.npm/_cacache/content/shared.tgz", 500'000);
    // The delete takes only one of this file's two names, so it frees nothing yet. The other name
    // moves to the Trash, and the 500,000 bytes come back when that is emptied, which puts them
    // under trashed.
    hardLink("home/.npm/_cacache/content/shared.tgz", "home/Library/Developer/Xcode/DerivedData/Shop/Build/shared.tgz");
    f.tree.file("home/Library/Developer/Xcode/DerivedData/Shop/Build/own.o", 100'000);
    // A file whose names are all the cache's own, and a cache of links into
    // a project, as uv's into a virtualenv.
    f.tree.file("home/.npm/_cacache/a/blob", 40'000);
    // Both names lie in the same cache and go together, so the 40,000 bytes are freed, and counted
    // once.
    hardLink("home/.npm/_cacache/a/blob", "home/.npm/_cacache/b/blob");
    // Twenty files of 60,000 bytes keep a second name in the project. Removing the cache gives
    // back none of those 1.2 MB, only the blocks of its folders.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "crate-" + std::to_string(i) + ".crate";
        f.tree.file("home/.cargo/registry/cache/index/" + name, 60'000);
        hardLink("home/.cargo/registry/cache/index/" + name, "home/project/vendor/" + name);
    }
    const std::string data = cleanThroughARealTrash(f);
    f.scan();
    const CleanTotals offered = f.model->totals();
    // The npm cache, the cargo cache and the Shop build folder. The project is not a place the
    // clean looks at.
    EXPECT_EQ(offered.items, 3);

    const auto [before, cleaned, entries, emptied] = cleanMeasured(f, data);

    const CleanerModel::Summary& summary = f.summary();
    EXPECT_EQ(summary.cleaned, 3);
    // The message is put together only when the check fails, so problems[0] is not read from an
    // empty list.
    EXPECT_TRUE(summary.problems.empty()) << summary.problems[0];
    EXPECT_EQ(summary.freed, before - cleaned + entries) << "du saw " << before << " bytes, then " << cleaned;
    EXPECT_EQ(summary.trashed, cleaned - entries - emptied) << "du saw " << emptied << " bytes once emptied";
    // 500,000 bytes of the shared file and 100,000 of own.o, the least that emptying the Trash
    // gives back.
    EXPECT_GE(summary.trashed, 600'000u) << "the file goes once its name in the Trash goes";
    EXPECT_GE(summary.freed, 40'000u);
    // Above the 40,000 bytes of the blob there is room for folders only. Counting the shared file
    // or the crates would go far past the limit.
    EXPECT_LT(summary.freed, 100'000u) << "neither the shared file nor the project's are freed";
    // Nothing changed between plan and clean, so what was offered is also what the disk gained.
    // The next test covers the cases where the two part.
    EXPECT_EQ(summary.freed, offered.deleteBytes);
    EXPECT_EQ(summary.trashed, offered.trashBytes);
    ASSERT_EQ(f.logs.size(), 1u);
    EXPECT_EQ(f.logs[0], std::make_tuple(summary.freed, summary.trashed, std::int64_t{3}));
}

// Names made or dropped between the plan and the clean, as a `uv sync` or a
// project's removal while the plan is on screen: "Freed", the Trash line and
// the log give what the disk gained at the clean, as du sees the whole tree.
TEST(CleanerModel, WhatWentIsJudgedAtTheCleanNotByThePlan)
{
    using Tree = testing::TempTree;
    const auto hardLink = [](const Tree& t, const std::string& from, const std::string& to) {
        t.dir(fs::path(to).parent_path().string());
        ASSERT_EQ(::link(t.path(from).c_str(), t.path(to).c_str()), 0) << to;
    };
    // Ten files of 100,000 bytes, 1 MB in all, with no other name until intoProject() gives them
    // one.
    const auto wheels = [](const Tree& t) {
        for (int i = 0; i < 10; ++i) t.file("home/.cache/uv/wheels/w" + std::to_string(i), 100'000);
    };
    // Gives each wheel a second name outside the cache. From then on, removing the cache frees the
    // folders but not the wheels.
    const auto intoProject = [&](const Tree& t) {
        for (int i = 0; i < 10; ++i) {
            const std::string name = "w" + std::to_string(i);
            hardLink(t, "home/.cache/uv/wheels/" + name, "home/project/.venv/" + name);
        }
    };
    struct Case {
        const char* name;
        PathProfile profile;
        std::function<void(const Tree&)> before;     // the disk as planned
        std::function<void(const Tree&)> afterPlan;  // what changes before the clean
        // Tells whether freed and trashed together must differ from the plan's offer. Without it a
        // case could pass although its change made no difference.
        bool planGainsOtherwise = true;              // false: the disk gains what was planned
    };
    const std::vector<Case> cases{
        {"a cache linked into a project after the plan", PathProfile::linuxHome,
         [&](const Tree& t) {
             // Planned as about 1 MB of wheels and 50 kB of thumbnails. Once the wheels have names
             // in the project, the clean frees little more than the thumbnails.
             wheels(t);
             t.file("home/.cache/thumbnails/a.png", 50'000);
         },
         intoProject},
        {"a project's links to a cache removed after the plan", PathProfile::linuxHome,
         [&](const Tree& t) {
             // The opposite way round: at the plan the wheels are held by the project, so little
             // but `own` is offered. With the project gone, the cache holds their last names and
             // the 1 MB is freed too.
             wheels(t);
             t.file("home/.cache/uv/own", 40'000);
             intoProject(t);
         },
         [](const Tree& t) { fs::remove_all(t.path("home/project")); }},
        {"two caches linked to each other after the plan", PathProfile::linuxHome,
         [](const Tree& t) {
             // The new link joins two caches that both go, so the blob's 300,000 bytes are still
             // freed and still count once. The total stays as planned, hence the false at the end
             // of this case.
             t.file("home/.cache/tool-a/blob", 300'000);
             t.file("home/.cache/tool-b/own", 30'000);
         },
         [&](const Tree& t) { hardLink(t, "home/.cache/tool-a/blob", "home/.cache/tool-b/blob"); }, false},
        {"a build folder linked into a project after the plan, moved to the Trash", PathProfile::mac,
         [](const Tree& t) {
             // After the link, a.o outlives the emptied Trash under its name in the project. Only
             // own.o and the folders count as trashed, not the 300,000 bytes of a.o.
             t.file("home/.npm/_cacache/content/x", 40'000);
             t.file("home/Library/Developer/Xcode/DerivedData/Shop/Build/a.o", 300'000);
             t.file("home/Library/Developer/Xcode/DerivedData/Shop/Build/own.o", 100'000);
         },
         [&](const Tree& t) {
             hardLink(t, "home/Library/Developer/Xcode/DerivedData/Shop/Build/a.o", "home/project/a.o");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.profile);
        c.before(f.tree);
        const std::string data = cleanThroughARealTrash(f);
        f.scan();
        const std::uint64_t offered = f.model->totals().bytes();
        // Comes after the scan and before cleanMeasured() takes its first figure. The change
        // itself, such as a removed project, is therefore not mistaken for something the clean
        // freed.
        c.afterPlan(f.tree);

        const auto [before, cleaned, entries, emptied] = cleanMeasured(f, data);

        const CleanerModel::Summary& summary = f.summary();
        EXPECT_TRUE(summary.problems.empty()) << summary.problems[0];
        EXPECT_EQ(summary.freed, before - cleaned + entries)
            << "du saw " << before << " bytes, then " << cleaned << "; the plan offered " << offered;
        EXPECT_EQ(summary.trashed, cleaned - entries - emptied) << "du saw " << emptied << " bytes once emptied";
        // Compares two truth values: whether the gain differs from the offer, and whether this
        // case says it should.
        EXPECT_EQ(summary.freed + summary.trashed != offered, c.planGainsOtherwise);
        ASSERT_EQ(f.logs.size(), 1u);
        EXPECT_EQ(f.logs[0], std::make_tuple(summary.freed, summary.trashed, std::int64_t{summary.cleaned}));
    }
}

// "Freed", the Trash line and the log give what the disk gained, as du sees
// the whole tree: a delete that stopped part-way freed what it took, and a
// file moved to the Trash counts once, by one name or by two that both went.
TEST(CleanerModel, WhatAPartWayDeleteTookAndAMovedFileCountOnce)
{
    struct Case {
        const char* name;
        PathProfile profile;
        std::function<void(const testing::TempTree&)> make;
        // Empty when nothing is to be held back. Relative to the home, unlike the paths in `make`,
        // which start at the tree's root.
        std::string pinned;  // a file the delete can't remove, under the home
        int cleaned;
    };
    const std::string derived = "home/Library/Developer/Xcode/DerivedData/";
    const std::vector<Case> cases{
        {"a delete that stops part-way", PathProfile::linuxHome,
         [](const testing::TempTree& t) {
             // The bazel folder can't go completely because keep.bin stays, so it counts as a
             // problem and not as cleaned. Only the thumbnails make up the one cleaned item, yet
             // what bazel lost still belongs in freed.
             t.file("home/.cache/bazel/a.bin", 300'000);
             t.file("home/.cache/bazel/install/keep.bin", 20'000);
             t.file("home/.cache/thumbnails/x.png", 50'000);
         },
         ".cache/bazel/install/keep.bin", 1},
        {"single files moved to the Trash", PathProfile::mac,
         [&](const testing::TempTree& t) {
             // Three names are cleaned, but index.bin and index-copy.bin are one file. The Trash
             // line has to show about 500,000 bytes, not 700,000.
             t.file(derived + "build.log", 300'000);
             t.file(derived + "index.bin", 200'000);
             ASSERT_EQ(::link(t.path(derived + "index.bin").c_str(), t.path(derived + "index-copy.bin").c_str()), 0);
         },
         "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.profile);
        c.make(f.tree);
        // Made to stay once the delete has checked it: what stops it is what no check saw.
        std::unique_ptr<testing::UnremovableFile> pinned;
        // Called on the worker at every step of every removal; the check on `pinned` makes the
        // file stay only once. `pinned` is declared after the fixture, so it is released before
        // the scratch tree is taken down.
        const std::string data = cleanThroughARealTrash(f, [&](Trasher::Step step) {
            if (step == Trasher::Step::deleting && !c.pinned.empty() && !pinned)
                pinned = std::make_unique<testing::UnremovableFile>(f.path(c.pinned));
        });
        f.scan();
        // Measured while the thumbnails still exist. The summary gives one figure for the whole
        // clean, and taking this part off leaves what the bazel folder alone gave back, which its
        // problem line quotes.
        const std::uint64_t others = c.pinned.empty() ? 0 : testing::duBytes(f.path(".cache/thumbnails"));

        const auto [before, cleaned, entries, emptied] = cleanMeasured(f, data);
        // An error of zero means that the removal could not be blocked on this system, so there is
        // nothing to check.
        if (pinned && pinned->error == 0) GTEST_SKIP() << "no file here can be made to stay";

        const CleanerModel::Summary& summary = f.summary();
        EXPECT_EQ(summary.cleaned, c.cleaned);
        ASSERT_EQ(summary.problems.size(), pinned ? 1u : 0u);
        // The line of the delete that stopped says what it took and where it stopped.
        if (pinned) {
            EXPECT_EQ(summary.problems[0],
                      "bazel was cleaned in part, " + SpaceText::amount(summary.freed - others) + " freed. " +
                          RemovalRules::stoppedAt("install/keep.bin", systemErrorText(pinned->error), pinned->error));
        }
        EXPECT_EQ(summary.freed, before - cleaned + entries) << "du saw " << before << " bytes, then " << cleaned;
        EXPECT_EQ(summary.trashed, cleaned - entries - emptied) << "du saw " << emptied << " bytes once emptied";
        ASSERT_EQ(f.logs.size(), 1u);
        EXPECT_EQ(f.logs[0], std::make_tuple(summary.freed, summary.trashed, std::int64_t{c.cleaned}));
    }
}

// A delete that stopped for a reason no check could see is not offered by
// the model's next plan, which says why in the same words, while what stopped
// it is as it was; once that changes, it is offered again.
TEST(CleanerModel, TheNextPlanLeavesAStoppedDeleteAloneWhileWhatStoppedItIsUnchanged)
{
    Fixture f;
    f.tree.file("home/.cache/bazel/install/keep.bin", 40'000);
    f.tree.file("home/.cache/other/blob", 40'000);
    // Built by the same function the runner uses below, so the test asks for exactly the same
    // words in the summary and in the next plan.
    const std::string why = RemovalRules::stoppedAt("install/keep.bin", systemErrorText(ENOSYS), ENOSYS);
    // Stops at the file as such a file system would, removing nothing.
    f.model->setTrashRunner([](const std::vector<TrashItem>& items, CleanAction) {
        std::vector<TrashResult> results;
        for (const TrashItem& item : items) {
            // Results are only claimed here and no file is touched. That is why `other`, reported
            // as deleted, is offered again by each later scan.
            TrashResult result{item.path, item.bytes, Outcome::deleted()};
            if (item.path.ends_with("/bazel")) {
                // O_PATH gives a descriptor that stands for the folder without opening it for
                // reading. It is needed only while the record of the stop is made and is closed
                // right after.
                const int fd = ::open(item.path.c_str(), O_PATH | O_CLOEXEC);
                result.outcome =
                    Outcome::failed(RemovalRules::stoppedAt("install/keep.bin", systemErrorText(ENOSYS), ENOSYS));
                // Ties the reason to the folder and to the file inside it that stopped the delete.
                // This record, not the message alone, lets a later plan tell whether that file is
                // still as it was.
                result.stopped = StoppedRemoval::of(fd, "install/keep.bin", result.outcome.text);
                ::close(fd);
            }
            results.push_back(std::move(result));
        }
        return results;
    });
    // Scans again at every call and lists the offered names first, then the skipped ones with
    // their reasons. One comparison thus shows both where bazel ended up and why.
    const auto offeredAndSkipped = [&] {
        f.scan();
        const CleanGroupPlan& caches = group(*f.model->plan(), "app-caches");
        std::vector<std::string> seen = names(caches);
        for (const CleanSkip& skip : caches.skipped) seen.push_back(skip.name + " left alone: " + skip.reason);
        return seen;
    };
    EXPECT_EQ(offeredAndSkipped(), (std::vector<std::string>{"bazel", "other"}));
    f.clean();
    EXPECT_EQ(f.summary().problems, std::vector<std::string>{"bazel wasn't cleaned. " + why});
    f.model->startOver();
    ASSERT_TRUE(waitFor([&] { return f.model->phase().kind == Kind::ready; }));
    // This is already the second plan since the stop, as startOver() made one and the helper scans
    // again. The record has to last beyond the first of them.
    EXPECT_EQ(offeredAndSkipped(), (std::vector<std::string>{"other", "bazel left alone: " + why}));
    ::chmod(f.path(".cache/bazel/install/keep.bin").c_str(), 0600);
    // Changing the mode is enough, with the content left alone: the file is no longer as it was
    // when the delete stopped, so bazel gets another try.
    EXPECT_EQ(offeredAndSkipped(), (std::vector<std::string>{"bazel", "other"}));
}

// A name holding a line break or a direction mark is shown in the summary's
// lines as the folder list shows it.
TEST(CleanerModel, ANameInTheSummaryIsShownAsTheListShowsIt)
{
    Fixture f;
    f.tree.file("home/.cache/a\nb/blob", 40'000);
    // U+202E turns the direction of the text that follows it, so shown as it is it could make a
    // name read as another.
    f.tree.file("home/.cache/c\u202Ed/blob", 40'000);
    f.model->setTrashRunner([](const std::vector<TrashItem>& items, CleanAction) {
        std::vector<TrashResult> results;
        for (const TrashItem& item : items) {
            // Of the two paths only the one with the line break ends in "b"; the other ends in
            // "d". So one item is refused and the other fails, which covers both kinds of line.
            const bool first = item.path.ends_with("b");
            results.push_back(
                {item.path, item.bytes,
                 first ? Outcome::refused(RemovalRules::keptSafeInside("x\ny"))
                       : Outcome::failed(RemovalRules::stoppedAt("e\u202Ef", "Permission denied", EACCES))});
        }
        return results;
    });
    f.scan();
    f.clean();
    // Each such character becomes one question mark, in the item's own name and in the path quoted
    // in the reason alike. The advice about the administrator comes with EACCES.
    EXPECT_EQ(f.summary().problems,
              (std::vector<std::string>{"a?b was left alone. It holds “x?y”, which Lumetry keeps safe",
                                        "c?d wasn't cleaned. It stopped at “e?f”: Permission denied; remove it as the "
                                        "administrator, then clean again"}));
}

// A home whose plan holds two deletions and two moves, for runners that make up their outcomes.
struct FourItems : Fixture {
    // The npm cache and com.example.app are deleted; One and Two go to the Trash.
    FourItems() : Fixture(PathProfile::mac)
    {
        tree.file("home/.npm/_cacache/x", 4096);
        tree.file("home/Library/Caches/com.example.app/x", 4096);
        tree.file("home/Library/Developer/Xcode/DerivedData/One/x", 4096);
        tree.file("home/Library/Developer/Xcode/DerivedData/Two/x", 4096);
    }
    // Answers each item with `outcome` and leaves the disk alone, so a later scan finds the same
    // four items. The action is ignored; the outcome must tell the items apart by their paths.
    void runWith(std::function<TrashResult(const TrashItem&)> outcome)
    {
        model->setTrashRunner([outcome](const std::vector<TrashItem>& items, CleanAction) {
            std::vector<TrashResult> results;
            for (const TrashItem& item : items) results.push_back(outcome(item));
            return results;
        });
    }
};

TEST(CleanerModel, TheSummaryAddsUpTheResultsAndOnlyACleanThatRemovedSomethingIsLogged)
{
    struct Case {
        const char* name;
        std::function<TrashResult(const TrashItem&)> outcome;
        // Filled in below in the order freed, trashed, cleaned, problems.
        CleanerModel::Summary summary;
        bool logged;
    };
    const std::vector<Case> cases{
        {"mixed",
         [](const TrashItem& i) -> TrashResult {
             // One adds its 2,000,000 bytes to trashed and _cacache its 500,000 to freed. Two was
             // already gone, so it counts as the third cleaned item, but its 9 bytes count
             // nowhere, like the 7 of the refused one.
             if (i.path.ends_with("/One")) return {i.path, 2'000'000, Outcome::moved("/t/One")};
             if (i.path.ends_with("/_cacache")) return {i.path, 500'000, Outcome::deleted()};
             if (i.path.ends_with("/Two")) return {i.path, 9, Outcome::alreadyGone()};
             return {i.path, 7, Outcome::refused("It's your Trash")};
         },
         {500'000, 2'000'000, 3, {"com.example.app was left alone. It's your Trash"}},
         true},
        {"all refused or failed",
         [](const TrashItem& i) -> TrashResult {
             // A failure reads "wasn't cleaned" and a refusal "was left alone". The lines follow
             // the order of work, deletions before moves, so One and Two come last.
             if (i.path.ends_with("/One")) return {i.path, 1, Outcome::failed("Disk full")};
             return {i.path, 1, Outcome::refused("No")};
         },
         {0,
          0,
          0,
          {"_cacache was left alone. No", "com.example.app was left alone. No", "One wasn't cleaned. Disk full",
           "Two was left alone. No"}},
         false},
        {"a delete that stopped part-way, and one that took nothing",
         [](const TrashItem& i) -> TrashResult {
             // For a failed item the measured bytes count, not its size: 1,400,000 + 0 + 300,000
             // make the 1,700,000 freed. The item measured at 0 reads as not cleaned at all, the
             // other two as cleaned in part. Neither of those counts as a cleaned item; the one
             // that does is Two, already gone.
             const std::string why = "It stopped at “http/b”: Permission denied";
             if (i.path.ends_with("/_cacache"))
                 return {i.path, 1'900'000, Outcome::failed(why), TrashResult::Measured{.bytes = 1'400'000}};
             if (i.path.ends_with("/com.example.app"))
                 return {i.path, 900'000, Outcome::failed(why), TrashResult::Measured{.bytes = 0}};
             if (i.path.ends_with("/One"))
                 return {i.path, 900'000, Outcome::failed(why), TrashResult::Measured{.bytes = 300'000}};
             return {i.path, 9, Outcome::alreadyGone()};
         },
         {1'700'000,
          0,
          1,
          {"_cacache was cleaned in part, 1 MB freed. It stopped at “http/b”: Permission denied",
           "com.example.app wasn't cleaned. It stopped at “http/b”: Permission denied",
           "One was cleaned in part, less than 1 MB freed. It stopped at “http/b”: Permission denied"}},
         true},
        {"only already gone",
         [](const TrashItem& i) -> TrashResult {
             // Four items found gone count as cleaned with no bytes on either side, and that alone
             // is enough for a log entry.
             return {i.path, 5, Outcome::alreadyGone()};
         },
         {0, 0, 4, {}},
         true},
    };
    for (const Case& c : cases) {
        FourItems f;
        f.runWith(c.outcome);
        f.scan();
        f.clean();
        EXPECT_EQ(f.summary(), c.summary) << c.name;
        EXPECT_EQ(f.logs.size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged && !f.logs.empty()) {
            EXPECT_EQ(f.logs[0], std::make_tuple(c.summary.freed, c.summary.trashed, std::int64_t{c.summary.cleaned}))
                << c.name;
        }
    }
}

// A group whose figure holds files its rows share says so in one line, for
// the ticked rows when only some are; a row whose files all have other names
// says so, naming the items that hold them.
TEST(CleanerModel, SharedFilesAreExplainedByTheGroupLineAndTheRowsTooltip)
{
    // Describes one file seen from one item, which holds a single name of it. `links` is the
    // number of names the file has anywhere, so two items with the same inode account for both
    // names when it is 2.
    const auto linkedTo = [](std::uint64_t inode, std::uint64_t bytes, std::uint32_t links = 2) {
        return LinkedFile{.device = 1, .inode = inode, .namesInside = 1, .links = links, .bytes = bytes};
    };
    const auto item = [](const std::string& name, std::uint64_t bytes, std::vector<LinkedFile> linked, bool allLinked) {
        return CleanItem{.path = "/home/u/.cache/" + name,
                         .name = name,
                         .bytes = bytes,
                         .linked = std::move(linked),
                         .allLinked = allLinked};
    };
    CleanPlan plan;
    for (const CleanGroup& g : CleanerCatalog::groups(PathProfile::linuxHome)) plan.groups.push_back({.group = g});
    auto& apps = plan.groups[1].items;
    ASSERT_EQ(plan.groups[1].id(), "app-caches");
    // File 10 has both names in this group, in tool-a and tool-b. File 11 is shared by pack.bin
    // and tool-c, file 12 by thumbs and tool-c, and file 13 has three names, in thumbs, tool-d and
    // tool-e.
    apps = {item("tool-a", 3'000'000, {linkedTo(10, 4'000'000)}, false),
            item("tool-b", 2'000'000, {linkedTo(10, 4'000'000)}, false),
            item("pack.bin", 0, {linkedTo(11, 1'000'000)}, true),
            item("thumbs", 8192, {linkedTo(12, 1'000'000), linkedTo(13, 1'000'000, 3)}, true),
            item("plain", 8192, {}, true)};
    plan.groups[0].items = {item("tool-c", 500'000, {linkedTo(11, 1'000'000), linkedTo(12, 1'000'000)}, false),
                            item("tool-d", 500'000, {linkedTo(13, 1'000'000, 3)}, false),
                            item("tool-e", 500'000, {linkedTo(13, 1'000'000, 3)}, false)};
    // Made from a finished plan, the model needs no scan, and these paths don't have to exist.
    CleanerModel model("/home/u", plan);
    model.setAppNameLookup([](const std::string&) { return std::nullopt; });
    const CleanGroupPlan& caches = model.plan()->groups[1];

    // File 10 is the only one whose names all lie in this group, so its 4 MB are the whole figure.
    // Files 11 to 13 each keep a name in the other group.
    EXPECT_EQ(model.sharedText(caches), "Includes 4 MB in files these items share, which no item's own size counts.");
    // tool-d and tool-e share file 13, but its third name is in thumbs, so ticking this group
    // alone would not free it.
    EXPECT_EQ(model.sharedText(model.plan()->groups[0]), "") << "what it shares with another group isn't its own";
    model.toggle(caches.items[1].id());
    EXPECT_EQ(model.sharedText(caches), "") << "without tool-b, tool-a's file isn't freed";
    model.toggle(caches.items[1].id());
    model.toggle(caches.items[2].id());
    // With tool-b ticked again and pack.bin unticked, file 10 still goes and the 4 MB stay. Only
    // the wording changes, as the group is now ticked in part.
    EXPECT_EQ(model.sharedText(caches),
              "Includes 4 MB in files the ticked items share, which no item's own size counts.");

    struct Row {
        std::size_t index;
        std::string text;
    };
    // Row 0 also has bytes of its own, so it says nothing. Row 2 has a size of 0 and gives nothing
    // back, while rows 3 and 4 still have 8192 bytes in folders. Row 4 lists no linked files, so
    // it can't name who holds the others. Row 2 is unticked by now and gets its text all the same.
    const std::vector<Row> rows{
        {0, ""},
        {2, "It has other names too, so removing it alone gives nothing back. What it shares with tool-c comes back "
            "once that goes too."},
        {3, "Every file in it has other names too, so removing it alone gives back only its folders. What it shares "
            "with tool-c, tool-d and tool-e comes back once those go too."},
        {4, "Every file in it has other names too, so removing it alone gives back only its folders."},
    };
    for (const Row& row : rows) EXPECT_EQ(model.linkedText(caches.items[row.index]), row.text) << row.index;
}

TEST(CleanerModel, TicksChangeOnlyWhenReadyFoldsAlwaysAndARescanTicksEverythingAgain)
{
    FourItems f;
    // A gate for the worker: the reader waits in it, which holds the model in one phase while the
    // test tries things. It is atomic because the two threads use it at the same time.
    std::atomic<bool> hold{true};
    f.model->setRunningReader([&] {
        while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return RunningSet{};
    });
    f.model->scan();
    ASSERT_EQ(f.model->phase().kind, Kind::scanning);
    // Must have no effect while scanning. Were it remembered, the new plan below would come up
    // with three ticks instead of four.
    f.model->toggle(f.path(".npm/_cacache"));
    f.model->toggleCollapsed("xcode-build");
    f.model->scan();  // no second scan while one runs
    EXPECT_TRUE(f.model->ticked().empty());
    EXPECT_EQ(f.model->collapsed(), std::set<std::string>{"xcode-build"});
    hold = false;
    ASSERT_TRUE(waitFor([&] { return f.model->phase().kind == Kind::ready; }));
    ASSERT_EQ(f.model->ticked().size(), 4u);

    // A copy, because the rescan further down replaces the model's plan while this group is still
    // used.
    const CleanGroupPlan xcode = group(*f.model->plan(), "xcode-build");
    // Goes through all three states: unticking one of two gives some, toggling the group from
    // there gives all, and toggling it once more gives none.
    f.model->toggle(xcode.items[0].path);
    EXPECT_EQ(xcode.tickState(f.model->ticked()), CleanTickState::some);
    f.model->toggleGroup(xcode);
    EXPECT_EQ(xcode.tickState(f.model->ticked()), CleanTickState::all) << "half ticked becomes all";
    f.model->toggleGroup(xcode);
    EXPECT_EQ(xcode.tickState(f.model->ticked()), CleanTickState::none);
    f.model->toggleShowingAll("app-caches");
    f.model->toggleShowingAll("app-caches");
    EXPECT_TRUE(f.model->showingAll().empty());

    // A rescan ticks everything again and keeps the fold.
    f.model->scan();
    // Both Xcode items were unticked before this scan, so four ticks show that they were set
    // afresh and not carried over.
    ASSERT_TRUE(waitFor([&] { return f.model->phase().kind == Kind::ready; }));
    EXPECT_EQ(f.model->ticked().size(), 4u);
    EXPECT_EQ(f.model->collapsed(), std::set<std::string>{"xcode-build"});

    // While cleaning and after it, ticks stay as they are; folds still work.
    f.model->setRunningReader([&] {
        while (!hold) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return RunningSet{};
    });
    f.runWith([](const TrashItem& i) -> TrashResult { return {i.path, i.bytes, Outcome::alreadyGone()}; });
    // Raised by hand so that the check below can see clean() lower it.
    f.model->setConfirming(true);
    f.model->clean();
    EXPECT_EQ(f.model->phase().kind, Kind::cleaning);
    EXPECT_FALSE(f.model->confirming());
    f.model->toggle(f.path(".npm/_cacache"));
    f.model->toggleGroup(xcode);
    // Ignored during a clean; a scan starting here would replace the plan that is being worked on.
    f.model->scan();
    f.model->toggleCollapsed("xcode-build");
    EXPECT_EQ(f.model->ticked().size(), 4u);
    EXPECT_EQ(f.model->phase().kind, Kind::cleaning);
    EXPECT_TRUE(f.model->collapsed().empty());
    // The gate works the other way round for this reader, which waits while `hold` is false.
    // Setting it lets the clean finish.
    hold = true;
    ASSERT_TRUE(waitFor([&] { return f.model->phase().kind == Kind::done; }));
    f.model->toggle(f.path(".npm/_cacache"));
    EXPECT_EQ(f.model->ticked().size(), 4u);
}

TEST(CleanerModel, NothingTickedNeitherConfirmsNorCleans)
{
    FourItems f;
    f.scan();
    // Each group is fully ticked after the scan, so one toggle clears it. Empty groups are left
    // out, having nothing to untick.
    for (const CleanGroupPlan& g : f.model->plan()->groups)
        if (!g.items.empty()) f.model->toggleGroup(g);
    ASSERT_TRUE(f.model->ticked().empty());
    EXPECT_EQ(f.model->totals(), CleanTotals{});
    f.model->askToConfirm();
    EXPECT_FALSE(f.model->confirming());
    // Goes past askToConfirm(), which has just refused, to reach the state of an open sheet with
    // no ticks. clean() must then do nothing and leave the sheet as it is.
    f.model->setConfirming(true);
    f.model->clean();
    EXPECT_EQ(f.model->phase().kind, Kind::ready);
    EXPECT_TRUE(f.model->confirming()) << "the sheet stays open";
    f.model->toggle(f.path(".npm/_cacache"));
    // Lowered first, so that the last check can only pass if askToConfirm() raised the flag
    // itself.
    f.model->setConfirming(false);
    f.model->askToConfirm();
    EXPECT_TRUE(f.model->confirming());
}

TEST(CleanerModel, TheSampleIsReadyFullyTickedNeverScansAndNeverLogs)
{
    auto model = CleanerFixture::model(PathProfile::mac);
    std::vector<std::int64_t> logs;
    model->setCleanLogger([&](std::uint64_t, std::uint64_t, std::int64_t items) { logs.push_back(items); });
    EXPECT_TRUE(model->isFixture());
    EXPECT_EQ(model->phase().kind, Kind::ready);
    EXPECT_EQ(model->ticked(), model->plan()->allItemIDs());
    EXPECT_EQ(model->ticked().size(), 50u);
    // On the sample this does nothing: the phase is still ready straight after the call, not
    // scanning.
    model->scan();
    EXPECT_EQ(model->phase().kind, Kind::ready);
    model->clean();
    ASSERT_TRUE(waitFor([&] { return model->phase().kind == Kind::done; }));
    // The sample goes through a clean like any plan and reports its 50 items, but the logger is
    // not called, so nothing made up gets into the history.
    EXPECT_EQ(model->phase().summary.cleaned, 50);
    EXPECT_TRUE(logs.empty());
}

TEST(CleanerModel, AModelReleasedWhileItWorksDropsTheLateAnswer)
{
    FourItems f;
    std::atomic<bool> read{false};
    f.model->setRunningReader([&] {
        // Long enough for the worker to be still reading when the model is released below.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        read = true;
        return RunningSet{};
    });
    f.model->scan();
    f.model.reset();  // waits for the worker; its answer has nowhere to go
    EXPECT_TRUE(read);
    // Gives a late answer time to arrive; one still aimed at the released model would show here.
    spin(50);
}

// The lookup decides: a name it knows is replaced by the app's, and any other is shown unchanged.
// No scan is needed for this.
TEST(CleanerModel, DisplayNamesComeFromInstalledAppsForIdLikeNames)
{
    CleanerModel model("/home/me");
    model.setAppNameLookup([](const std::string& id) -> std::optional<std::string> {
        if (id == "org.example.Editor") return "Editor";
        return std::nullopt;
    });
    EXPECT_EQ(model.displayName("org.example.Editor"), "Editor");
    EXPECT_EQ(model.displayName("org.example.Other"), "org.example.Other");
    EXPECT_EQ(model.displayName("example.Editor"), "example.Editor");
}

}  // namespace
}  // namespace lumetry

namespace lumetry {
namespace {

// What the quick clean moves is seen and put back by the standard Trash tools.
TEST(CleanerModelTrash, TrashToolsListAndRestoreWhatTheQuickCleanMoved)
{
    // Both tools must be there, since the test first lists the Trash and then restores from it.
    if (std::system("command -v trash-list >/dev/null 2>&1 && command -v trash-restore >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "trash-cli is not installed";
    }
    testing::TempTree t;
    const std::string home = t.dir("home");
    const std::string data = t.dir("home/.local/share");
    t.file("home/Library/Developer/Xcode/DerivedData/Shop-abc/Build/app.o", 1'000'000);
    const std::string moved = t.path("home/Library/Developer/Xcode/DerivedData/Shop-abc");
    // Has to be in place before the model cleans, because the model's own trasher takes the
    // Trash's folder from the environment. It lasts to the end of the test.
    const testing::ScopedDataHome dataHome(data);

    {
        CleanerModel model(home);  // the real trasher, into the desktop's Trash of this home
        model.setProfile(PathProfile::mac);
        model.setRunningReader([] { return RunningSet{}; });
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == CleanerModel::Phase::Kind::ready; }));
        // The build folder is the only thing to clean in this home, so the checks on the summary
        // below can be about it alone.
        ASSERT_EQ(model.totals().items, 1);
        model.clean();
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == CleanerModel::Phase::Kind::done; }));
        EXPECT_EQ(model.phase().summary.cleaned, 1);
        EXPECT_TRUE(model.phase().summary.problems.empty()) << model.phase().summary.problems[0];
    }
    EXPECT_FALSE(std::filesystem::exists(moved));

    // Put before each tool's command, so that it looks at the scratch home's Trash and not at that
    // of the account running the test.
    const std::string env = "XDG_DATA_HOME='" + data + "' HOME='" + home + "' ";
    const std::string listing = t.path("listing.txt");
    ASSERT_EQ(std::system((env + "trash-list > '" + listing + "' 2>&1").c_str()), 0);
    std::ifstream in(listing);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The listing gives the path each entry came from, so finding the old path shows that the info
    // entry was written in a way the tool understands.
    EXPECT_NE(text.find(moved), std::string::npos) << text;
    // trash-restore asks which entry to put back; the 0 sent to it picks the first, and the path
    // given limits the choice to this folder.
    ASSERT_EQ(
        std::system(("cd '" + home + "' && echo 0 | " + env + "trash-restore '" + moved + "' >/dev/null 2>&1").c_str()),
        0);
    // Looks at a file deep inside, so the folder must have come back with its content and not just
    // by name.
    EXPECT_TRUE(std::filesystem::exists(moved + "/Build/app.o"));
}

}  // namespace
}  // namespace lumetry
