#include "app/space/RemovalModel.h"

#include <gtest/gtest.h>

#include "app/space/SpaceMapFixture.h"
#include "core/base/PathParts.h"
#include "core/storage/RemovalRules.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/Trasher.h"
#include "tests/app/live/WaitFor.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stop_token>

namespace lumetry {
namespace {

using Outcome = TrashResult::Outcome;

class RemovalModelTest : public ::testing::Test {
protected:
    RemovalModelTest()
        : tree(SpaceMapFixture::tree(Date{2e9})),
          model("/Users/me", {"/opt/lumetry/bin/lumetry"}, true,
                [this](const std::vector<std::string>& paths) { moved.push_back(paths); })
    {
        model.setCleanLogger([this](std::uint64_t bytes, std::int64_t items) { logs.emplace_back(bytes, items); });
        model.setAppNameLookup([](const std::string&) { return std::nullopt; });
    }
    const SizeNode& at(const std::string& relative) const { return *tree.node("/Users/me/" + relative); }
    void runWith(std::function<Outcome(const TrashItem&)> outcome)
    {
        model.setTrashRunner([outcome](const std::vector<TrashItem>& items) {
            std::vector<TrashResult> results;
            for (const TrashItem& item : items) results.push_back({item.path, item.bytes, outcome(item)});
            return results;
        });
        model.moveToTrash();
        ASSERT_TRUE(waitFor([&] { return !model.isRunning(); }));
    }

    SizeNode tree;
    RemovalModel model;
    std::vector<std::vector<std::string>> moved;
    std::vector<std::pair<std::uint64_t, std::int64_t>> logs;
};

TEST_F(RemovalModelTest, DeleteNowListsAndConfirmsOnlyWhatMayGo)
{
    model.deleteNow(at("Library/Mail"));  // refused: nothing, no sheet
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_FALSE(model.confirming());
    EXPECT_EQ(model.refusal(at("Library/Mail"))->reason, RemovalSelection::lockedReason);

    EXPECT_TRUE(model.refusal(at("Downloads")));  // a main folder stays
    model.deleteNow(at("work"));
    EXPECT_TRUE(model.confirming());
    EXPECT_TRUE(model.selection().contains("/Users/me/work"));
    model.setConfirming(false);
    model.deleteNow(at("work/site"));  // inside a listed folder: nothing
    EXPECT_FALSE(model.confirming());
    EXPECT_TRUE(model.isSelected("/Users/me/work/site"));
    model.deleteNow(at("work"));  // listed already: the sheet, list unchanged
    EXPECT_TRUE(model.confirming());
    EXPECT_EQ(model.selection().count(), 1u);
}

TEST_F(RemovalModelTest, MovedAndGoneLeaveTheListFailuresStayWithTheirReasons)
{
    model.toggle(at("Downloads/installer.dmg"));
    model.toggle(at("Downloads/archive.zip"));
    model.toggle(at("Movies/trip.mov"));
    model.toggle(at("Downloads/old-project"));
    runWith([](const TrashItem& item) {
        if (item.path.ends_with("installer.dmg")) return Outcome::moved("/t/files/installer.dmg");
        if (item.path.ends_with("archive.zip")) return Outcome::alreadyGone();
        if (item.path.ends_with("trip.mov")) return Outcome::failed("Permission denied");
        return Outcome::moved("/t/files/old-project");
    });
    ASSERT_EQ(model.phase().kind, RemovalModel::Phase::Kind::done);
    ASSERT_EQ(model.phase().results.size(), 4u);
    ASSERT_EQ(model.selection().count(), 1u) << "only the failed item stays";
    EXPECT_EQ(model.selection().items[0].path, "/Users/me/Movies/trip.mov");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0],
              (std::vector<std::string>{"/Users/me/Downloads/installer.dmg", "/Users/me/Downloads/old-project",
                                        "/Users/me/Downloads/archive.zip"}));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], std::make_pair(std::uint64_t{2'100'000'000}, std::int64_t{2}));

    model.toggle(at("work"));  // a new change dismisses the results first
    EXPECT_EQ(model.phase().kind, RemovalModel::Phase::Kind::idle);
    ASSERT_EQ(model.selection().count(), 1u);
    EXPECT_EQ(model.selection().items[0].path, "/Users/me/work");
}

// A move that finds an item changed, at its own check before the act or at
// the act's last look, refused or failed, tells it as a tick does: the map
// is asked to measure it again, it may not be listed before that, and the
// first such item in the list's order is the notice's, with the sentence
// the move gave. Other refusals and failures only get the tray's line.
TEST_F(RemovalModelTest, AnItemFoundChangedAtTheMoveIsToldAsOneFoundChangedWhenTicked)
{
    const std::string since(Trasher::changedSinceShown);
    const std::string whileChecking(NestedCheck::changed);
    struct Case {
        const char* what;
        std::vector<Outcome> outcomes;     // by the list's order: trip.mov, installer.dmg, archive.zip
        std::vector<std::size_t> changed;  // the items found changed
    };
    const std::vector<Case> cases = {
        {"refused by the move's check", {Outcome::moved(""), Outcome::refused(since), Outcome::moved("")}, {1}},
        {"refused at the act", {Outcome::moved(""), Outcome::refused(whileChecking), Outcome::moved("")}, {1}},
        {"failed at the act", {Outcome::moved(""), Outcome::failed(whileChecking), Outcome::moved("")}, {1}},
        {"two, the first found at the act",
         {Outcome::failed(whileChecking), Outcome::moved(""), Outcome::refused(since)},
         {0, 2}},
        {"refused and failed otherwise",
         {Outcome::refused("It's one of your main folders"), Outcome::failed("Permission denied"),
          Outcome::alreadyGone()},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.dismissResults();
        model.treeChanged(&tree);  // as the map does once it has measured them again
        for (const char* item : {"Movies/trip.mov", "Downloads/installer.dmg", "Downloads/archive.zip"})
            model.toggle(at(item));
        ASSERT_EQ(model.selection().count(), 3u);
        std::vector<std::string> order;
        for (const SizeNode& item : model.selection().items) order.push_back(item.path);
        ASSERT_EQ(order.front(), "/Users/me/Movies/trip.mov");
        std::vector<std::string> measured;
        const QMetaObject::Connection heard =
            QObject::connect(&model, &RemovalModel::shownItemsChanged, [&](const std::vector<std::string>& paths) {
                measured.insert(measured.end(), paths.begin(), paths.end());
            });
        runWith([&](const TrashItem& item) {
            const auto i = static_cast<std::size_t>(std::find(order.begin(), order.end(), item.path) - order.begin());
            return c.outcomes.at(i);
        });
        QObject::disconnect(heard);

        std::vector<std::string> changed;
        for (std::size_t i : c.changed) changed.push_back(order[i]);
        EXPECT_EQ(measured, changed) << "measured again";
        for (std::size_t i = 0; i < order.size(); ++i) {
            const bool found = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
            const auto refusal = model.refusal(*tree.node(order[i]));
            EXPECT_EQ(refusal ? refusal->reason : "", found ? c.outcomes[i].text : "") << order[i];
            EXPECT_EQ(RemovalModel::foundChanged(model.phase().results.at(i)), found) << order[i];
        }
        if (c.changed.empty()) {
            EXPECT_FALSE(model.notice());
            continue;
        }
        const std::size_t first = c.changed.front();
        EXPECT_EQ(model.notice(),
                  (RemovalModel::Notice{.path = order[first], .reason = c.outcomes[first].text, .atMove = true}));
    }
}

TEST_F(RemovalModelTest, AllFailedReportsNothingAndWhileRunningEverythingWaits)
{
    model.toggle(at("work"));
    model.setTrashRunner([](const std::vector<TrashItem>& items) {
        QThread::msleep(100);
        std::vector<TrashResult> results;
        for (const TrashItem& item : items) results.push_back({item.path, item.bytes, Outcome::refused("No")});
        return results;
    });
    model.moveToTrash();
    EXPECT_TRUE(model.isRunning());
    model.toggle(at(".cache/uv"));
    model.deleteNow(at(".cache/uv"));
    model.dismissResults();
    EXPECT_EQ(model.selection().count(), 1u);
    EXPECT_FALSE(model.confirming());
    ASSERT_TRUE(waitFor([&] { return !model.isRunning(); }));
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(model.selection().count(), 1u);
    model.dismissResults();
    EXPECT_TRUE(model.selection().isEmpty());
}

TEST_F(RemovalModelTest, AddNeverTakesOffAndEmptyListKeepsTheSheetOpen)
{
    model.add(at("work"));
    model.add(at("work"));
    EXPECT_TRUE(model.selection().contains("/Users/me/work"));
    model.clearList();
    model.setConfirming(true);
    model.moveToTrash();
    EXPECT_TRUE(model.confirming());
    EXPECT_EQ(model.phase().kind, RemovalModel::Phase::Kind::idle);
}

// Checks on the disk that run until they are asked to stop, or for five
// seconds at most, and say what they saw; stopped, they refuse, as the
// move's check does when it hasn't seen everything.
class HeldChecks {
public:
    struct Call {
        std::string path;
        bool ended = false;
        bool stopped = false;
    };

    RemovalModel::CheckRunner runner()
    {
        return [this](const std::string& path, const std::optional<SeenItem>&,
                      std::stop_token stop) -> std::optional<std::string> {
            std::unique_lock lock(mutex_);
            calls_.push_back({path});
            const std::size_t index = calls_.size() - 1;
            changed_.wait_for(lock, stop, std::chrono::seconds(5), [] { return false; });
            calls_[index].ended = true;
            calls_[index].stopped = stop.stop_requested();
            if (calls_[index].stopped) return "Stopped before it saw everything";
            return std::nullopt;
        };
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // A check is under way.
    bool running() const
    {
        std::lock_guard lock(mutex_);
        return !calls_.empty() && !calls_.back().ended;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Call> calls_;
};

// The details panel's button toggled seven times: each listing queues a check,
// and the ones whose item has left the list stop, answer nothing and never
// hold up what comes after them; nor does one still listed hold up the move,
// which checks the item again itself.
TEST(RemovalModelChecks, AChecksItemLeavingTheListOrTheMoveStartingStopsIt)
{
    const SizeNode tree = SpaceMapFixture::tree(Date{2e9});
    HeldChecks checks;
    std::vector<std::string> asked;
    RemovalModel model("/Users/me", {}, false, [](const std::vector<std::string>&) {});
    model.setAppNameLookup([](const std::string&) { return std::nullopt; });
    model.setCheckRunner(checks.runner());
    model.setTrashRunner([&](const std::vector<TrashItem>& items) {
        std::vector<TrashResult> results;
        for (const TrashItem& item : items) {
            asked.push_back(item.path);
            results.push_back({item.path, item.bytes, Outcome::refused("No")});
        }
        return results;
    });
    const SizeNode& folder = *tree.node("/Users/me/work");
    model.toggle(folder);
    ASSERT_TRUE(waitFor([&] { return checks.running(); }, 10000));
    model.toggle(folder);
    EXPECT_FALSE(model.selection().contains(folder.path));
    ASSERT_TRUE(waitFor([&] { return !checks.running(); }, 10000));
    ASSERT_EQ(checks.calls().size(), 1u);
    EXPECT_TRUE(checks.calls()[0].stopped) << "the check went on after its item left the list";
    spin(50);
    EXPECT_EQ(model.refusal(folder), std::nullopt) << "a stopped check answered";

    for (int i = 0; i < 5; ++i) model.toggle(folder);
    ASSERT_TRUE(model.selection().contains(folder.path));
    ASSERT_TRUE(waitFor([&] { return checks.running(); }, 10000));
    model.moveToTrash();
    ASSERT_TRUE(waitFor([&] { return !model.isRunning(); }, 30000));
    EXPECT_EQ(asked, std::vector<std::string>{folder.path});
    for (const HeldChecks::Call& call : checks.calls()) {
        EXPECT_EQ(call.path, folder.path);
        EXPECT_TRUE(call.ended && call.stopped) << "a check held up the move";
    }
    EXPECT_EQ(model.refusal(folder), std::nullopt) << "a stopped check answered";
    EXPECT_TRUE(model.selection().contains(folder.path)) << "the move's refusal keeps it listed";
}

// Closing the window, or quitting, ends the model: its checks stop at once,
// the one whose item is still listed too.
TEST(RemovalModelChecks, TheModelsEndStopsItsChecks)
{
    const SizeNode tree = SpaceMapFixture::tree(Date{2e9});
    HeldChecks checks;
    for (int toggles : {7, 14}) {
        SCOPED_TRACE(toggles);
        auto model = std::make_unique<RemovalModel>("/Users/me", std::vector<std::string>{}, false,
                                                    [](const std::vector<std::string>&) {});
        model->setAppNameLookup([](const std::string&) { return std::nullopt; });
        model->setCheckRunner(checks.runner());
        const SizeNode& folder = *tree.node("/Users/me/work");
        model->toggle(folder);
        ASSERT_TRUE(waitFor([&] { return checks.running(); }, 10000));
        for (int i = 1; i < toggles; ++i) model->toggle(folder);
        EXPECT_EQ(model->selection().contains(folder.path), toggles % 2 == 1);
        model.reset();
        for (const HeldChecks::Call& call : checks.calls())
            EXPECT_TRUE(call.ended && call.stopped) << "the model's end waited for a check";
    }
}

}  // namespace
}  // namespace lumetry

namespace lumetry {
namespace {

// What the delete list moves is seen and put back by the standard Trash tools.
TEST(RemovalModelTrash, TrashToolsListAndRestoreWhatTheListMoved)
{
    if (std::system("command -v trash-list >/dev/null 2>&1 && command -v trash-restore >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "trash-cli is not installed";
    }
    testing::TempTree t;
    const std::string home = t.dir("home");
    const std::string data = t.dir("home/.local/share");
    t.file("home/work/old/data.bin", 2'000'000);
    const std::string old = t.path("home/work/old");
    const testing::ScopedDataHome dataHome(data);

    std::vector<std::string> moved;
    RemovalModel model(home, {}, false, [&](const std::vector<std::string>& paths) { moved = paths; });
    model.setAppNameLookup([](const std::string&) { return std::nullopt; });
    const SizeNode node{.name = "old", .path = old, .bytes = 2'000'000, .isDirectory = true};
    model.toggle(node);
    ASSERT_EQ(model.selection().count(), 1u);
    model.moveToTrash();
    ASSERT_TRUE(waitFor([&] { return !model.isRunning(); }, 10000));
    ASSERT_EQ(model.phase().results.size(), 1u);
    EXPECT_EQ(model.phase().results[0].outcome.kind, TrashResult::Outcome::Kind::moved)
        << model.phase().results[0].outcome.description();
    EXPECT_FALSE(std::filesystem::exists(old));

    const std::string env = "XDG_DATA_HOME='" + data + "' HOME='" + home + "' ";
    const std::string listing = t.path("listing.txt");
    ASSERT_EQ(std::system((env + "trash-list > '" + listing + "' 2>&1").c_str()), 0);
    std::ifstream in(listing);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(old), std::string::npos) << text;
    ASSERT_EQ(
        std::system(("cd '" + home + "' && echo 0 | " + env + "trash-restore '" + old + "' >/dev/null 2>&1").c_str()),
        0);
    EXPECT_TRUE(std::filesystem::exists(old + "/data.bin"));
}

// The data folder is kept wherever the data home puts it: the delete list
// refuses it when it is added, with the reason the move itself gives.
TEST(RemovalModelTrash, TheDataFolderIsRefusedWhereverTheDataHomeIs)
{
    testing::TempTree t;
    const std::string home = t.dir("home");
    const std::string data = home + "/data";
    for (const char* folder : {"Lumetry", "Quillfen", "Trash/files", "other-app"})
        t.dir(std::string("home/data/") + folder);
    const testing::ScopedDataHome dataHome(data);
    RemovalModel model(home, RemovalModel::protectedExtras(home), false, [](const std::vector<std::string>&) {});
    model.setAppNameLookup([](const std::string&) { return std::nullopt; });
    const Trasher trasher(home, RemovalModel::protectedExtras(home));
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {data + "/Lumetry", "Lumetry needs it to run"},
        {data + "/Quillfen", "Lumetry needs it to run"},
        {data + "/Trash", "It's your Trash"},
        {data, "It holds data for all your apps. Open it and pick one app's folder"},
    };
    for (const Case& c : cases) {
        const SizeNode node{.name = std::string(PathParts::fileName(c.path)), .path = c.path, .isDirectory = true};
        model.toggle(node);
        EXPECT_FALSE(model.selection().contains(c.path)) << c.path;
        const auto refusal = model.refusal(node);
        EXPECT_EQ(refusal ? refusal->reason : "accepted", c.reason) << c.path;
        // The move says no as well, for the same reason.
        EXPECT_EQ(trasher.trash({{c.path, 1}}).at(0).outcome, TrashResult::Outcome::refused(c.reason)) << c.path;
        EXPECT_TRUE(std::filesystem::exists(c.path)) << c.path;
    }
    const SizeNode other{.name = "other-app", .path = data + "/other-app", .isDirectory = true};
    model.toggle(other);
    EXPECT_TRUE(model.selection().contains(other.path));
}

// The user's config and state homes set inside the caches are kept as the
// move keeps them: a home, or what its usual spot keeps, is refused when it
// is added; a folder holding one leaves the list once the move's own check
// has looked; the rest stays.
TEST(RemovalModelTrash, TheUsersHomesLeaveTheListWhereverTheVariablesPutThem)
{
    testing::TempTree t;
    const std::string home = t.dir("home");
    const std::vector<std::string> files = {".cache/box/conf/Lumetry/Lumetry.json", ".cache/box/conf/dconf/user",
                                            ".cache/state/app/state.db", "work/old/data.bin"};
    for (const std::string& file : files) t.file("home/" + file, 20'000);
    const testing::ScopedXdgHome config("XDG_CONFIG_HOME", home + "/.cache/box/conf");
    const testing::ScopedXdgHome state("XDG_STATE_HOME", home + "/.cache/state");
    const testing::ScopedDataHome data(home + "/.local/share");
    struct Case {
        std::string path;
        std::string reason;  // none when the move would take it
        bool whenAdded;      // refused before the disk is looked at
    };
    const std::vector<Case> cases = {
        {home + "/.cache/box/conf", "It holds data for all your apps. Open it and pick one app's folder", true},
        {home + "/.cache/box/conf/dconf", "Linux needs it to run", true},
        {home + "/.cache/state", "It holds data for all your apps. Open it and pick one app's folder", true},
        {home + "/work/old", "", false},
        {home + "/.cache/box", "It holds “conf”, which Lumetry keeps safe", false},
    };
    const std::vector<std::string> extras = RemovalModel::protectedExtras(home);
    RemovalModel model(home, extras, false, [](const std::vector<std::string>&) {});
    model.setAppNameLookup([](const std::string&) { return std::nullopt; });
    for (const Case& c : cases) {
        const SizeNode node{.name = std::string(PathParts::fileName(c.path)), .path = c.path, .isDirectory = true};
        model.add(node);
        EXPECT_EQ(model.selection().contains(c.path), !c.whenAdded) << c.path;
    }
    // The checks answer in the order the items came.
    ASSERT_TRUE(waitFor([&] { return !model.selection().contains(cases.back().path); }, 10000));
    const Trasher trasher(home, extras);
    for (const Case& c : cases) {
        const SizeNode node{.name = std::string(PathParts::fileName(c.path)), .path = c.path, .isDirectory = true};
        const auto refusal = model.refusal(node);
        EXPECT_EQ(refusal ? refusal->reason : "", c.reason) << c.path;
        EXPECT_EQ(model.selection().contains(c.path), c.reason.empty()) << c.path;
        if (!c.reason.empty()) {
            EXPECT_EQ(trasher.trash({{c.path, 1}}).at(0).outcome, TrashResult::Outcome::refused(c.reason)) << c.path;
        }
    }
    for (const std::string& file : files) EXPECT_TRUE(std::filesystem::exists(home + "/" + file)) << file;
}

// Judges files as "nobody" would, on this thread and the threads it starts
// from now on (the model's worker among them), until it goes: root passes
// every folder's mode. Nothing changes for an ordinary user.
class FilesAsNobody {
public:
    FilesAsNobody()
    {
        if (::getuid() != 0) return;
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    ~FilesAsNobody()
    {
        if (::getuid() != 0) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FilesAsNobody(const FilesAsNobody&) = delete;
    FilesAsNobody& operator=(const FilesAsNobody&) = delete;
};

// The scan's tree shows only what it kept, and can't tell what the move
// can't see: the delete list asks the move's own check of the disk when an
// item is added, by any of the three ways a view lists it, so what the move
// would refuse leaves the list with the move's reason before anything is
// confirmed, and the rest stays.
TEST(RemovalModelTrash, AnItemTheMoveWouldRefuseLeavesTheListWithTheMovesReason)
{
    testing::TempTree t;
    const std::string home = t.dir("home");
    t.file("home/.cache/foo.bar/blob", 3'000'000);
    t.file("home/.cache/foo.bar/sub/inside.bin", 20'000);
    t.file("home/.cache/tool/blob", 3'000'000);
    t.file("home/.cache/tool/private/secret", 20'000);
    t.file("home/work/old/data.bin", 20'000);
    testing::giveToNobody(home);
    const testing::ScopedDataHome dataHome(home + "/.local/share");
    struct Case {
        std::string path;
        std::string reason;  // none when the move would take it
    };
    const std::vector<Case> cases = {
        {home + "/work/old", ""},
        {home + "/.cache/foo.bar", RemovalRules::unseenInside("sub")},
        {home + "/.cache/tool", RemovalRules::unseenInside("private")},
    };
    ::chmod(t.path("home/.cache/foo.bar/sub").c_str(), 0444);
    ::chmod(t.path("home/.cache/tool/private").c_str(), 0);
    const std::vector<std::string> extras = RemovalModel::protectedExtras(home);
    // The rebuild section's "Add all"; the details panel's button and the
    // item menu; "Delete now".
    const std::vector<std::pair<const char*, void (RemovalModel::*)(const SizeNode&)>> ways = {
        {"add", &RemovalModel::add}, {"toggle", &RemovalModel::toggle}, {"deleteNow", &RemovalModel::deleteNow}};
    {
        const FilesAsNobody nobody;
        ASSERT_LT(::open(t.path("home/.cache/foo.bar/sub/inside.bin").c_str(), O_RDONLY | O_CLOEXEC), 0);
        for (const auto& [name, list] : ways) {
            SCOPED_TRACE(name);
            RemovalModel model(home, extras, false, [](const std::vector<std::string>&) {});
            model.setAppNameLookup([](const std::string&) { return std::nullopt; });
            // As the scan keeps them: the small folders inside are folded away.
            for (const Case& c : cases) {
                const SizeNode node{.name = std::string(PathParts::fileName(c.path)),
                                    .path = c.path,
                                    .bytes = 3'000'000,
                                    .isDirectory = true};
                EXPECT_EQ(model.refusal(node), std::nullopt) << c.path;
                (model.*list)(node);
            }
            ASSERT_EQ(model.selection().count(), cases.size());
            // The checks answer in the order the items came.
            ASSERT_TRUE(waitFor([&] { return !model.selection().contains(cases.back().path); }, 10000));
            for (const Case& c : cases) {
                const SizeNode node{
                    .name = std::string(PathParts::fileName(c.path)), .path = c.path, .isDirectory = true};
                const auto refusal = model.refusal(node);
                EXPECT_EQ(refusal ? refusal->reason : "", c.reason) << c.path;
                EXPECT_EQ(model.selection().contains(c.path), c.reason.empty()) << c.path;
            }
        }
        // The move says no as well, for the same reason, and touches nothing.
        const Trasher trasher(home, extras);
        for (const Case& c : cases) {
            if (!c.reason.empty()) {
                EXPECT_EQ(trasher.trash({{c.path, 1}}).at(0).outcome, TrashResult::Outcome::refused(c.reason));
            }
        }
    }
    ::chmod(t.path("home/.cache/foo.bar/sub").c_str(), 0755);
    ::chmod(t.path("home/.cache/tool/private").c_str(), 0755);
    EXPECT_TRUE(std::filesystem::exists(home + "/.cache/foo.bar/sub/inside.bin"));
    EXPECT_TRUE(std::filesystem::exists(home + "/.cache/tool/private/secret"));
}

}  // namespace
}  // namespace lumetry
