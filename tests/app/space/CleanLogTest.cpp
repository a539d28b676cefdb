// The clean-up log as the window writes it: the delete list's and the quick
// clean's own loggers, and the screens as the window makes them, over a real
// history file, read back with sqlite3.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/PostTo.h"
#include "app/section/HistoryFeed.h"
#include "app/section/SectionContext.h"
#include "app/section/ShellState.h"
#include "app/space/CleanerModel.h"
#include "app/space/CleanerScreen.h"
#include "app/space/RemovalModel.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceMapScreen.h"
#include "core/history/Calendar.h"
#include "probe/disk/DiskScanner.h"
#include "store/HistoryRecorder.h"
#include "store/SQLiteDatabase.h"
#include "tests/app/live/WaitFor.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using Outcome = TrashResult::Outcome;

bool haveSqlite3() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }

// What sqlite3 prints for a query on the file, one row a line.
std::string sqlite3Says(const std::string& file, const std::string& sql)
{
    const std::string command = "sqlite3 -readonly '" + file + "' '" + sql + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(sqlite3 didn't start)";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

std::string fileBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A history file of the test's own, with the recorder and the feed the window
// would hand its screens.
struct ScratchHistory {
    testing::TempTree tree;
    std::string path = tree.path("history.sqlite");
    std::shared_ptr<HistoryRecorder> recorder;
    std::unique_ptr<HistoryFeed> feed;

    void open()
    {
        recorder = HistoryRecorder::create(
            path, {.post = postTo(qApp), .calendar = Calendar::utc(), .now = [] { return Date{1'700'000'000}; }});
        feed = std::make_unique<HistoryFeed>(recorder);
    }
    // Closes history once what was handed to it is written, and reads the log.
    std::string closeAndReadLog()
    {
        feed.reset();
        recorder.reset();  // waits for the queue
        return sqlite3Says(path, "SELECT rules, bytes_deleted, bytes_trashed, items FROM cleans ORDER BY id");
    }
};

struct Result {
    std::string name;
    Outcome outcome;
    std::uint64_t bytes = 0;
};

struct LogCase {
    const char* name;
    std::vector<Result> results;
    std::string logged;  // as sqlite3 prints the rows
};

// Results by item name, whatever order the model hands the items in.
std::vector<TrashResult> answer(const std::vector<TrashItem>& items, const std::vector<Result>& results)
{
    std::vector<TrashResult> out;
    for (const TrashItem& item : items) {
        for (const Result& r : results)
            if (item.path.ends_with("/" + r.name)) out.push_back({item.path, r.bytes, r.outcome});
    }
    return out;
}

// Moves from the delete list: only what was moved is counted, already gone
// items are not, and a move that removed nothing writes nothing.
TEST(CleanLog, TheDeleteListLogsWhatItMovedAsADiskCleanup)
{
    if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
    const LogCase cases[] = {
        {"two moved, one gone",
         {{"installer.dmg", Outcome::moved("/t/1"), 1'000},
          {"archive.zip", Outcome::moved("/t/2"), 2'500},
          {"recording.mov", Outcome::alreadyGone(), 900}},
         "disk cleanup|0|3500|2\n"},
        {"only gone",
         {{"installer.dmg", Outcome::alreadyGone(), 1'000}, {"archive.zip", Outcome::alreadyGone(), 2'500}},
         ""},
        {"refused and failed",
         {{"installer.dmg", Outcome::refused("No"), 1'000}, {"archive.zip", Outcome::failed("Broken"), 2'500}},
         ""},
    };
    const SizeNode tree = SpaceMapFixture::tree(Date{2e9});
    for (const LogCase& c : cases) {
        ScratchHistory history;
        history.open();
        RemovalModel model(SpaceMapFixture::home, {}, true, [](const std::vector<std::string>&) {});
        model.setAppNameLookup([](const std::string&) { return std::nullopt; });
        model.setCleanLogger(RemovalModel::historyLogger(history.feed.get()));
        for (const Result& r : c.results)
            model.toggle(*tree.node(std::string(SpaceMapFixture::home) + "/Downloads/" + r.name));
        ASSERT_EQ(model.selection().count(), c.results.size()) << c.name;
        const std::vector<Result> results = c.results;
        model.setTrashRunner([results](const std::vector<TrashItem>& items) { return answer(items, results); });
        model.moveToTrash();
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == RemovalModel::Phase::Kind::done; })) << c.name;
        EXPECT_EQ(history.closeAndReadLog(), c.logged) << c.name;
    }
}

// A home of four caches that a quick clean plans and, through the given
// answers, cleans.
struct QuickClean {
    testing::TempTree tree;
    std::unique_ptr<CleanerModel> model;

    explicit QuickClean(const std::vector<Result>& results)
    {
        for (const Result& r : results) tree.file("home/.cache/" + r.name + "/blob", 40'000);
        model = std::make_unique<CleanerModel>(tree.path("home"));
        model->setProfile(PathProfile::linuxHome);
        model->setRunningReader([] { return RunningSet{}; });
        model->setAppNameLookup([](const std::string&) { return std::nullopt; });
        model->setTrashRunner(
            [results](const std::vector<TrashItem>& items, CleanAction) { return answer(items, results); });
    }
    bool clean()
    {
        model->scan();
        if (!waitFor([&] { return model->phase().kind == CleanerModel::Phase::Kind::ready; })) return false;
        model->clean();
        return waitFor([&] { return model->phase().kind == CleanerModel::Phase::Kind::done; });
    }
};

// A quick clean counts what was deleted, moved and found already gone; one in
// which nothing was cleaned writes nothing.
TEST(CleanLog, TheQuickCleanLogsWhatItCleanedAsAQuickClean)
{
    if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
    const LogCase cases[] = {
        {"moved, deleted, gone and refused",
         {{"moved", Outcome::moved("/t/1"), 2'000'000},
          {"deleted", Outcome::deleted(), 500'000},
          {"gone", Outcome::alreadyGone(), 300},
          {"refused", Outcome::refused("No"), 700}},
         "quick clean|500000|2000000|3\n"},
        {"only gone",
         {{"gone", Outcome::alreadyGone(), 300}, {"again", Outcome::alreadyGone(), 300}},
         "quick clean|0|0|2\n"},
        {"refused and failed",
         {{"refused", Outcome::refused("No"), 700}, {"failed", Outcome::failed("Broken"), 9}},
         ""},
    };
    for (const LogCase& c : cases) {
        ScratchHistory history;
        history.open();
        QuickClean quick(c.results);
        quick.model->setCleanLogger(CleanerModel::historyLogger(history.feed.get()));
        ASSERT_TRUE(quick.clean()) << c.name;
        EXPECT_EQ(history.closeAndReadLog(), c.logged) << c.name;
    }
}

// A home of the test's own, with its data folder (and so its Trash) inside,
// as the account's: the window's screens take both from the environment.
class ScratchAccount {
public:
    ScratchAccount() : data_(tree.dir("home/.local/share"))
    {
        if (const char* old = std::getenv("HOME")) previous_ = old;
        ::setenv("HOME", home().c_str(), 1);
    }
    ~ScratchAccount()
    {
        if (previous_)
            ::setenv("HOME", previous_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    ScratchAccount(const ScratchAccount&) = delete;
    ScratchAccount& operator=(const ScratchAccount&) = delete;

    std::string home() const { return tree.path("home"); }

    testing::TempTree tree;

private:
    testing::ScopedDataHome data_;
    std::optional<std::string> previous_;
};

// The window's own screens log what they remove: the quick clean and the
// delete list, each made as the window makes it, really removing files of a
// scratch home, each write its row to the history file.
TEST(CleanLog, TheWindowsQuickCleanAndDeleteListEachWriteTheirRow)
{
    if (!haveSqlite3()) GTEST_SKIP() << "sqlite3 is not installed";
    ScratchAccount account;
    account.tree.file("home/.cache/org.example.Scratch/blob", 400'000);
    const std::string download = account.tree.file("home/Downloads/old.iso", 300'000);
    ScratchHistory history;
    history.open();
    ShellState shell;
    const SectionContext context{.history = history.feed.get(), .shell = &shell};

    const std::unique_ptr<CleanerScreen> cleaner(CleanerScreen::forWindow(context));
    CleanerModel& quick = cleaner->model();
    ASSERT_EQ(quick.home(), account.home());
    quick.setRunningReader([] { return RunningSet{}; });  // no app of this machine keeps the cache
    quick.scan();
    ASSERT_TRUE(waitFor([&] { return quick.phase().kind == CleanerModel::Phase::Kind::ready; }));
    ASSERT_GE(quick.totals().items, 1);
    quick.clean();
    ASSERT_TRUE(waitFor([&] { return quick.phase().kind == CleanerModel::Phase::Kind::done; }));
    const CleanerModel::Summary cleaned = quick.phase().summary;
    EXPECT_TRUE(cleaned.problems.empty()) << cleaned.problems.front();
    ASSERT_GE(cleaned.cleaned, 1);
    EXPECT_FALSE(std::filesystem::exists(account.home() + "/.cache/org.example.Scratch/blob"));

    const std::unique_ptr<SpaceMapScreen> map(SpaceMapScreen::forWindow(context));
    auto* spaceMap = map->findChild<SpaceMapModel*>();
    ASSERT_TRUE(spaceMap);
    RemovalModel& removal = spaceMap->removal();
    // As the map's scan measured it: the list takes that item.
    const std::optional<SizeNode> measured = DiskScanner(account.home()).rescan(download);
    ASSERT_TRUE(measured);
    removal.toggle(*measured);
    ASSERT_EQ(removal.selection().count(), 1u);
    removal.moveToTrash();
    ASSERT_TRUE(waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }));
    ASSERT_EQ(removal.phase().results.size(), 1u);
    const TrashResult& moved = removal.phase().results.front();
    ASSERT_EQ(moved.outcome.kind, TrashResult::Outcome::Kind::moved);
    EXPECT_FALSE(std::filesystem::exists(download));

    EXPECT_EQ(history.closeAndReadLog(), "quick clean|" + std::to_string(cleaned.freed) + "|" +
                                             std::to_string(cleaned.trashed) + "|" + std::to_string(cleaned.cleaned) +
                                             "\ndisk cleanup|0|" + std::to_string(moved.bytes) + "|1\n");
}

// History that failed to open, or was never opened, takes no clean-up line:
// the file is left exactly as it was.
TEST(CleanLog, NothingIsWrittenWhileHistoryHasFailed)
{
    ScratchHistory history;
    SQLiteDatabase::open(history.path)
        ->exec("PRAGMA journal_mode = DELETE; CREATE TABLE future (x); PRAGMA user_version = 7");
    const std::string before = fileBytes(history.path);
    history.open();
    ASSERT_TRUE(waitFor([&] { return history.recorder->failure().has_value(); }));

    RemovalModel removal(SpaceMapFixture::home, {}, true, [](const std::vector<std::string>&) {});
    removal.setAppNameLookup([](const std::string&) { return std::nullopt; });
    removal.setCleanLogger(RemovalModel::historyLogger(history.feed.get()));
    const SizeNode tree = SpaceMapFixture::tree(Date{2e9});
    removal.toggle(*tree.node(std::string(SpaceMapFixture::home) + "/Downloads/installer.dmg"));
    removal.setTrashRunner([](const std::vector<TrashItem>& items) {
        return answer(items, {{"installer.dmg", Outcome::moved("/t/1"), 1'000}});
    });
    removal.moveToTrash();
    ASSERT_TRUE(waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }));

    QuickClean quick({{"deleted", Outcome::deleted(), 500'000}});
    quick.model->setCleanLogger(CleanerModel::historyLogger(history.feed.get()));
    ASSERT_TRUE(quick.clean());

    // A feed without a recorder: history was never opened.
    HistoryFeed closed(nullptr);
    CleanerModel::historyLogger (&closed)(1, 2, 3);
    RemovalModel::historyLogger (&closed)(2, 3);

    history.feed.reset();
    history.recorder.reset();
    EXPECT_TRUE(fileBytes(history.path) == before);  // compared whole, never printed: the file is binary
}

}  // namespace
}  // namespace lumetry
