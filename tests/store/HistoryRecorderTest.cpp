#include "store/HistoryRecorder.h"

#include "core/history/Cause.h"
#include "store/HistoryStore.h"
#include "store/SQLiteDatabase.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/store/HeldExclusive.h"
#include "tests/store/HeldRecovery.h"
#include "tests/store/PrivateHistory.h"
#include "tests/store/SQLiteShell.h"
#include "tests/store/TempDir.h"
#include "tests/support/HeldByAChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

#include <cerrno>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace lumetry {
namespace {

// Stands in for the application's main thread: posted work waits here until
// the test runs it.
class MainQueue {
public:
    void post(std::function<void()> f)
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(f));
    }
    // Runs posted work until `done` holds; false after a minute, so a lost answer never hangs the suite.
    bool runUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!runOne()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool runOne()
    {
        std::function<void()> f;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return false;
            f = std::move(tasks_.front());
            tasks_.pop_front();
        }
        f();
        ++ran_;
        return true;
    }
    // Posted work run so far: every step of the recorder posts once.
    std::size_t ran() const { return ran_; }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    std::size_t ran_ = 0;
};

// A day's row for one resource, read by a connection of the test's own:
// strain and problem seconds and the causes.
auto dayRow(SQLiteDatabase& db, const std::string& day, const char* resource)
{
    return db.query("SELECT strain_s, problem_s, causes FROM days WHERE day = ? AND resource = ?",
                    {SQLiteValue::text(day), SQLiteValue::text(std::string(resource))}, [](const SQLiteStatement& s) {
                        return std::optional(std::tuple(s.real(0), s.real(1), s.text(2)));
                    });
}

// The numbers SQLite's own shell prints for a query of one column.
std::vector<double> shellNumbers(const std::string& database, const std::string& sql)
{
    std::vector<double> numbers;
    for (const std::string& line : test::sqliteShell(database, sql)) numbers.push_back(std::stod(line));
    return numbers;
}

// A day's cpu strain seconds in the store, or -1 without its row.
double cpuStrain(HistoryStore& store, const std::string& day)
{
    for (const DayRow& row : store.days(day, day))
        if (row.resource == Resource::cpu) return row.strainSeconds;
    return -1;
}

constexpr double nine = 1'700'038'800;  // 2023-11-15 09:00:00 UTC

class HistoryRecorderTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("history.sqlite");
    MainQueue main;
    double clock = nine;
    // Counts the busy timeouts the recorder's connections wait out. What a
    // wait leads to is the same after half a second as after SQLite's two,
    // and the suite waits out dozens of them.
    std::shared_ptr<BusyWait> busy = std::make_shared<BusyWait>(500);
    std::shared_ptr<HistoryRecorder> recorder;

    void start(const Calendar& calendar = Calendar::utc())
    {
        create(calendar);
        ASSERT_TRUE(settled());
    }
    // Queues the opening and returns at once.
    void create(const Calendar& calendar = Calendar::utc(), std::size_t patience = HistoryRecorder::defaultPatience)
    {
        recorder = HistoryRecorder::create(path, {.post = [this](std::function<void()> f) { main.post(std::move(f)); },
                                                  .calendar = calendar,
                                                  .now = [this] { return Date{clock}; },
                                                  .patience = patience,
                                                  .busyWait = busy});
    }
    // The next `steps` steps of the recorder (its opening, ticks) have
    // answered. Unlike a read, waiting so asks nothing of a held file.
    bool answered(std::size_t steps)
    {
        const std::size_t until = main.ran() + steps;
        return main.runUntil([&] { return main.ran() >= until; });
    }

    // Everything queued so far has run and its results are published.
    bool settled()
    {
        bool done = false;
        recorder->read<int>([](HistoryStore&) { return 0; }, [&](HistoryResult<int>) { done = true; });
        return main.runUntil([&] { return done; });
    }

    template <class T>
    HistoryResult<T> query(std::function<T(HistoryStore&)> q)
    {
        std::optional<HistoryResult<T>> result;
        recorder->read<T>(std::move(q), [&](HistoryResult<T> r) { result = std::move(r); });
        EXPECT_TRUE(main.runUntil([&] { return result.has_value(); }));
        return *result;
    }

    std::int64_t rows(HistoryTable table)
    {
        auto r = query<std::int64_t>([table](HistoryStore& s) { return s.rowCount(table); });
        return r.ok() ? r.value() : -1;
    }

    static Snapshot snapshot(double t, double interval = 5)
    {
        return Snapshot{.timestamp = Date{t}, .interval = interval};
    }
};

TEST_F(HistoryRecorderTest, TicksMoveRevisionOnlyWhenRowsWereWritten)
{
    start();
    EXPECT_EQ(recorder->failure(), std::nullopt);

    recorder->record(snapshot(nine + 1, 2), {}, {}, {});  // too short to close a sample
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->revision(), 0);
    EXPECT_EQ(rows(HistoryTable::samples), 0);

    recorder->record(snapshot(nine + 6), {}, {}, {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->revision(), 1);
    EXPECT_EQ(recorder->unreadAlerts(), 0);
    EXPECT_EQ(rows(HistoryTable::samples), 1);

    recorder->record(snapshot(nine + 11), {{Resource::memory, Health::problem}}, {},
                     {AlertNotice{.resource = Resource::memory, .message = "Memory is full"}});
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->revision(), 2);
    EXPECT_EQ(recorder->unreadAlerts(), 1);

    recorder->markAlertsRead();
    EXPECT_EQ(recorder->unreadAlerts(), 0);  // at once, before the queue ran
    EXPECT_EQ(query<std::int64_t>([](HistoryStore& s) { return s.unreadAlertCount(); }).value(), 0);
}

TEST_F(HistoryRecorderTest, NewerDatabaseClosesHistoryAndEveryRequestSaysWhy)
{
    SQLiteDatabase::open(path)->setUserVersion(3);
    start();
    const std::string text = "History was written by a newer Lumetry (version 3)";
    EXPECT_EQ(recorder->failure(), text);

    recorder->record(snapshot(nine + 6), {}, {}, {});
    recorder->logClean("quick clean", 1, 1, 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->revision(), 0);

    auto read = query<std::int64_t>([](HistoryStore& s) { return s.rowCount(HistoryTable::samples); });
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error(), text);

    std::optional<HistoryDone> cleared;
    recorder->clearAll([&](HistoryDone r) { cleared = r; });
    ASSERT_TRUE(main.runUntil([&] { return cleared.has_value(); }));
    EXPECT_EQ(cleared->error(), text);
    EXPECT_EQ(recorder->revision(), 0);
}

TEST_F(HistoryRecorderTest, FirstWriteFailureClosesHistoryAndLiveWorkGoesOn)
{
    start();
    SQLiteDatabase::open(path)->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON samples BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    int changes = 0;
    recorder->setOnChange([&] { ++changes; });

    recorder->record(snapshot(nine + 5), {}, {}, {});
    recorder->record(snapshot(nine + 10), {}, {}, {});  // queued before the failure was known
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->failure(), "SQLite error 19: disk full");
    EXPECT_EQ(recorder->revision(), 0);
    EXPECT_GE(changes, 1);

    // Closed for the run: later ticks are not handed over, and reads say why.
    recorder->record(snapshot(nine + 15), {}, {}, {});
    auto read = query<std::int64_t>([](HistoryStore& s) { return s.rowCount(HistoryTable::samples); });
    EXPECT_EQ(read.error(), "SQLite error 19: disk full");
}

// A backup or VACUUM holding the file past the busy timeout: history stays
// open, and the ticks it kept out go in at the next write, once each.
TEST_F(HistoryRecorderTest, PassingLockDelaysWritesWithoutClosingHistory)
{
    start();
    auto other = SQLiteDatabase::open(path);
    other->exec("BEGIN EXCLUSIVE");
    recorder->record(snapshot(nine + 5), {}, {}, {});
    recorder->record(snapshot(nine + 10), {{Resource::memory, Health::problem}}, {},
                     {AlertNotice{.resource = Resource::memory, .message = "Memory is full"}});
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->failure(), std::nullopt);
    EXPECT_EQ(recorder->revision(), 0);
    EXPECT_EQ(rows(HistoryTable::samples), 0);

    other->exec("COMMIT");
    recorder->record(snapshot(nine + 15), {}, {}, {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->failure(), std::nullopt);
    EXPECT_EQ(recorder->revision(), 1);
    EXPECT_EQ(recorder->unreadAlerts(), 1);
    EXPECT_EQ(rows(HistoryTable::samples), 3);
    EXPECT_EQ(rows(HistoryTable::alerts), 1);
    auto times = query<std::vector<SampleRow>>([](HistoryStore& s) { return s.samples(Date{0}, Date{nine + 60}); });
    ASSERT_EQ(times.value().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(times.value()[i].time, Date{nine + 5 + 5 * i});
}

// Another program holds the file in an exclusive transaction while history
// opens (a backup, `sqlite3 FILE 'BEGIN EXCLUSIVE'`): history doesn't close
// for the run but asks again with each tick, and once the file is let go it
// opens and keeps the readings of the wait and of every tick after it.
TEST_F(HistoryRecorderTest, AFileHeldAtOpenIsAskedAgainAndKeepsTheReadingsOnceLetGo)
{
    {
        HistoryStore store(path);
        store.write(RollupOutput{.alerts = {AlertRow{.time = Date{nine - 400}, .started = Date{nine - 520}}}});
    }
    test::HeldExclusive held(path);
    create();
    recorder->record(snapshot(nine + 5), {}, {}, {});
    ASSERT_TRUE(answered(2));  // the opening, then the tick, each kept out
    EXPECT_EQ(recorder->failure(), std::nullopt);
    EXPECT_EQ(recorder->revision(), 0);
    EXPECT_EQ(recorder->unreadAlerts(), 0);

    held.release();
    for (double t = nine + 10; t <= nine + 20; t += 5) recorder->record(snapshot(t), {}, {}, {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->failure(), std::nullopt);
    EXPECT_EQ(recorder->unreadAlerts(), 1);  // the earlier run's, counted once open
    EXPECT_EQ(recorder->revision(), 3);
    recorder.reset();
    while (main.runOne()) {}

    auto db = SQLiteDatabase::open(path);
    const auto samples = db->query("SELECT time FROM samples ORDER BY time", {},
                                   [](const SQLiteStatement& s) { return std::optional(s.real(0)); });
    EXPECT_EQ(samples, (std::vector<double>{nine + 5, nine + 10, nine + 15, nine + 20}));
}

// A launch that only reads (beside the running one, with "--history-db") has
// no ticks to ask again: its reads do, and publish what the opening found.
TEST_F(HistoryRecorderTest, AFileHeldAtOpenIsAskedAgainByAReadWithoutTicks)
{
    {
        HistoryStore store(path);
        store.write(RollupOutput{.samples = {SampleRow{.time = Date{nine - 50}, .span = 5}},
                                 .alerts = {AlertRow{.time = Date{nine - 400}, .started = Date{nine - 520}}}});
    }
    {
        test::HeldExclusive held(path);
        create();
        ASSERT_TRUE(answered(1));
    }
    auto read = query<std::int64_t>([](HistoryStore& s) { return s.rowCount(HistoryTable::samples); });
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), 1);
    EXPECT_EQ(recorder->unreadAlerts(), 1);
    EXPECT_EQ(recorder->failure(), std::nullopt);
}

// A clean logged and alerts marked read after the file lets go, before any
// tick asked it again: each opens it itself instead of being dropped.
TEST_F(HistoryRecorderTest, ACleanAndReadMarksAfterAFileHeldAtOpenLetsGoAreKept)
{
    {
        HistoryStore store(path);
        store.write(RollupOutput{.samples = {SampleRow{.time = Date{nine - 50}, .span = 5}},
                                 .alerts = {AlertRow{.time = Date{nine - 400}, .started = Date{nine - 520}}}});
    }
    {
        test::HeldExclusive held(path);
        create();
        ASSERT_TRUE(answered(1));
    }
    recorder->logClean("quick clean", 500, 2000, 3);
    recorder->markAlertsRead();
    ASSERT_TRUE(settled());
    EXPECT_EQ(rows(HistoryTable::cleans), 1);
    EXPECT_EQ(query<std::int64_t>([](HistoryStore& s) { return s.unreadAlertCount(); }).value(), 0);
    EXPECT_EQ(recorder->unreadAlerts(), 0);
    EXPECT_EQ(recorder->failure(), std::nullopt);
}

// Asked again within the limit a busy write has; a lock held past it closes
// history with SQLite's own words, as any other failure does.
TEST_F(HistoryRecorderTest, AFileHeldAtOpenPastTheLimitClosesHistory)
{
    {
        HistoryStore store(path);
    }
    test::HeldExclusive held(path);
    create(Calendar::utc(), 1);
    recorder->record(snapshot(nine + 5), {}, {}, {});
    ASSERT_TRUE(answered(2));
    const std::string text = "SQLite error 5: database is locked";
    EXPECT_EQ(recorder->failure(), text);

    held.release();
    recorder->record(snapshot(nine + 10), {}, {}, {});
    auto read = query<std::int64_t>([](HistoryStore& s) { return s.rowCount(HistoryTable::samples); });
    EXPECT_EQ(read.error(), text);
    EXPECT_EQ(recorder->revision(), 0);
}

// What isn't a passing lock closes history at its first open, as before.
TEST_F(HistoryRecorderTest, AFileThatCantBeOpenedClosesHistoryAtOnce)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string failure;
    } cases[] = {
        {"not a database", [&] { std::ofstream(path) << std::string(4096, 'x'); },
         "SQLite error 26: file is not a database"},
        {"a folder in its place", [&] { std::filesystem::create_directory(path); },
         "SQLite error 14: unable to open database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        start();
        EXPECT_EQ(recorder->failure(), c.failure);
        recorder.reset();
        while (main.runOne()) {}
    }
}

// A history an older version left readable by all, whose log index another
// user opened and holds a lock on: every write would wait for them, an hour
// of ticks in silence. History closes at once instead, saying whose lock it
// is, and the History screen and the tray panel say it isn't kept. A lock on
// one of the index's own lock bytes fails SQLite's opening with a "locking
// protocol" error, after which it removes the index and the log at close,
// and with them all that said whose lock it was.
TEST_F(HistoryRecorderTest, ALockSomeoneElseHoldsOnTheHistoryClosesItSayingWhose)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    struct Case {
        const char* what;
        test::LockKind kind;
        off_t start, length;
    };
    const Case cases[] = {
        {"a process's, on all of it", test::LockKind::process, 0, 0},
        {"an open file description's, on all of it", test::LockKind::description, 0, 0},
        // The byte where SQLite locks the log for writing.
        {"a process's, on the log's write lock", test::LockKind::process, 120, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        path = dir.file("history-" + std::to_string(i) + ".sqlite");
        ASSERT_TRUE(test::leaveHistoryReadableByAll(path));
        const test::HeldByAChild theirs(65534,
                                        [&] { return test::lockForReading(path + "-shm", c.kind, c.start, c.length); });
        ASSERT_TRUE(theirs.ready()) << "the other user could not lock it";
        create();
        recorder->record(snapshot(nine + 5), {}, {}, {});
        recorder->record(snapshot(nine + 10), {}, {}, {});
        ASSERT_TRUE(settled());
        EXPECT_EQ(recorder->failure(), std::filesystem::canonical(path).string() +
                                           "-shm is locked by another user, nobody; start Lumetry again once they let "
                                           "go of it, or after restarting the computer");
        recorder.reset();
        while (main.runOne()) {}
    }
}

// The same where /proc hides other users' processes (hidepid=2) from the
// user running Lumetry: a process's lock on the index is a program Lumetry
// can't see, which may be another user's and which no wait frees. History
// closes saying so and what frees it, as the launch says of the history's
// own lock, not SQLite's "locking protocol".
TEST_F(HistoryRecorderTest, ALockOnTheIndexWhoseHolderIsHiddenClosesHistorySayingWhatFreesIt)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    // A user of no name, not root, records; "nobody" holds the lock.
    constexpr uid_t launcher = 4321;
    const auto unseen = [](pid_t pid) {
        return "-shm is locked by a program Lumetry can't see (pid " + std::to_string(pid) +
               "), which may belong to another user; ask the computer's administrator to end it, or try again "
               "after logging out and back in or restarting the computer";
    };
    const struct {
        const char* what;
        test::LockKind kind;
        off_t start, length;
        std::function<std::string(pid_t)> words;
    } cases[] = {
        {"a process's, on the log's write lock", test::LockKind::process, 120, 1, unseen},
        // One that only keeps SQLite waiting is waited for, as a process's
        // own lock just ending is: history stays open.
        {"a process's, on all of it", test::LockKind::process, 0, 0, [](pid_t) { return std::string(); }},
        // Tied to no process, it is someone else's whoever can be seen.
        {"an open file description's, on all of it", test::LockKind::description, 0, 0,
         [](pid_t) {
             return std::string("-shm is locked by another user; start Lumetry again once they let go of it, or "
                                "after restarting the computer");
         }},
    };
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), launcher, launcher), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        path = dir.file("hidden-" + std::to_string(i) + ".sqlite");
        ASSERT_TRUE(test::leaveHistoryReadableByAll(path));
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_EQ(::chown((path + suffix).c_str(), launcher, launcher), 0) << suffix;
        const test::HeldByAChild theirs(65534,
                                        [&] { return test::lockForReading(path + "-shm", c.kind, c.start, c.length); });
        ASSERT_TRUE(theirs.ready()) << "the other user could not lock it";
        int said[2];
        ASSERT_EQ(::pipe(said), 0);
        const int answer = testing::inOwnMountTable(
            // A /proc of its own that shows no other user's processes.
            [] { return ::mount("proc", "/proc", "proc", 0, "hidepid=2") == 0; },
            [&] {
                ::close(said[0]);
                if (::setresgid(launcher, launcher, launcher) != 0 || ::setresuid(launcher, launcher, launcher) != 0)
                    return 2;
                create();
                recorder->record(snapshot(nine + 5), {}, {}, {});
                recorder->record(snapshot(nine + 10), {}, {}, {});
                if (!settled()) return 3;
                const std::string failure = recorder->failure().value_or("");
                recorder.reset();
                while (main.runOne()) {}
                return ::write(said[1], failure.data(), failure.size()) == ssize_t(failure.size()) ? 0 : 4;
            });
        ::close(said[1]);
        std::string failure(4096, '\0');
        const ssize_t size = ::read(said[0], failure.data(), failure.size());
        ::close(said[0]);
        failure.resize(std::size_t(std::max<ssize_t>(size, 0)));
        if (answer == -1) GTEST_SKIP() << "no /proc of its own here";
        ASSERT_EQ(answer, 0);
        const std::string words = c.words(theirs.pid());
        EXPECT_EQ(failure, words.empty() ? "" : std::filesystem::canonical(path).string() + words);
    }
}

TEST_F(HistoryRecorderTest, QueryErrorReachesItsCallerAndHistoryStaysOpen)
{
    start();
    auto bad = query<int>([](HistoryStore& s) -> int {
        s.database().run("SELECT x FROM nowhere", {});
        return 1;
    });
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "SQLite error 1: no such table: nowhere");
    EXPECT_EQ(recorder->failure(), std::nullopt);
    EXPECT_EQ(rows(HistoryTable::samples), 0);
}

TEST_F(HistoryRecorderTest, CompletionsRunEvenWhenRecorderIsGone)
{
    start();
    std::optional<HistoryResult<std::int64_t>> read;
    std::optional<HistoryDone> cleared;
    recorder->read<std::int64_t>([](HistoryStore& s) { return s.rowCount(HistoryTable::alerts); },
                                 [&](HistoryResult<std::int64_t> r) { read = r; });
    recorder->clearAll([&](HistoryDone r) { cleared = r; });
    recorder->record(snapshot(nine + 6), {}, {}, {});
    recorder.reset();  // waits for the queue; results are already posted
    ASSERT_TRUE(main.runUntil([&] { return read && cleared; }));
    EXPECT_EQ(read->value(), 0);
    EXPECT_TRUE(cleared->ok());
    while (main.runOne()) {}
}

// A screen's read runs on the history queue while someone waits for it: the
// queue runs at the priority of the thread that asked, not below it, or a
// busy machine keeps "Reading history…" on screen for seconds.
TEST_F(HistoryRecorderTest, ReadsRunAtThePriorityOfTheAskingThread)
{
    start();
    errno = 0;
    const int asking = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_EQ(errno, 0);
    auto queue = query<int>([](HistoryStore&) { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
    ASSERT_TRUE(queue.ok());
    EXPECT_EQ(queue.value(), asking);
}

TEST_F(HistoryRecorderTest, PrunesAtOpenThenOnceAnHourOfSnapshotTime)
{
    start();
    const double ten = nine + 3'600;
    // Survives the prune at open (09:00) but not one at 10:00.
    SQLiteDatabase::open(path)->run("INSERT INTO samples (time, span) VALUES (?, 5)",
                                    {SQLiteValue::real(ten - 86'400 - 1)});
    auto oldSamples = [&] {
        return query<std::int64_t>([ten](HistoryStore& s) {
                   return static_cast<std::int64_t>(s.samples(Date{0}, Date{ten - 86'000}).size());
               })
            .value();
    };
    recorder->record(snapshot(ten - 1), {}, {}, {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(oldSamples(), 1);
    recorder->record(snapshot(ten), {}, {}, {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(oldSamples(), 0);
}

TEST_F(HistoryRecorderTest, OpeningClosesWhatAnEarlierRunLeftOpen)
{
    {
        HistoryStore store(path);
        store.write(RollupOutput{.samples = {SampleRow{.time = Date{nine - 50}, .span = 5}},
                                 .episodes = {EpisodeRow{.start = Date{nine - 500}}},
                                 .alerts = {AlertRow{.time = Date{nine - 400}, .started = Date{nine - 520}}}});
    }
    start();
    EXPECT_EQ(recorder->unreadAlerts(), 1);
    auto episodes = query<std::vector<EpisodeRow>>([](HistoryStore& s) { return s.episodes(Date{0}, Date{2e9}); });
    EXPECT_EQ(episodes.value().at(0).end, Date{nine - 50});
    auto alerts = query<std::vector<AlertRow>>([](HistoryStore& s) { return s.alerts(5); });
    EXPECT_EQ(alerts.value().at(0).cleared, Date{nine - 50});
}

TEST_F(HistoryRecorderTest, ClearingWhileOpenPublishesAndKeepsCleans)
{
    start();
    recorder->record(snapshot(nine + 6), {}, {}, {});
    recorder->logClean("disk cleanup", 10, 20, 2);
    ASSERT_TRUE(settled());
    std::optional<HistoryDone> cleared;
    recorder->clearAll([&](HistoryDone r) { cleared = r; });
    ASSERT_TRUE(main.runUntil([&] { return cleared.has_value(); }));
    EXPECT_TRUE(cleared->ok());
    EXPECT_EQ(recorder->revision(), 2);
    EXPECT_EQ(rows(HistoryTable::samples), 0);
    EXPECT_EQ(rows(HistoryTable::cleans), 1);
}

TEST_F(HistoryRecorderTest, TodaysTotalsContinueFromStoreAndStartOverAfterClearing)
{
    const std::string today = "2023-11-15";
    {
        HistoryStore store(path);
        store.write(RollupOutput{.days = {DayRow{.day = today, .resource = Resource::memory, .strainSeconds = 1'000},
                                          DayRow{.day = "2023-11-14", .resource = Resource::cpu, .strainSeconds = 7}}});
    }
    start();
    auto memoryStrain = [&] {
        auto rows = query<std::vector<DayRow>>([today](HistoryStore& s) { return s.days(today, today); }).value();
        for (const DayRow& row : rows)
            if (row.resource == Resource::memory) return row.strainSeconds;
        return -1.0;
    };
    // A minute of memory strain; day rows are written as the minute closes.
    auto strainMinute = [&](double from) {
        for (double t = from; t <= from + 65; t += 5)
            recorder->record(snapshot(t), {{Resource::memory, Health::strain}}, {}, {});
        ASSERT_TRUE(settled());
    };
    strainMinute(nine + 5);
    EXPECT_GE(memoryStrain(), 1'050);

    std::optional<HistoryDone> cleared;
    recorder->clearAll([&](HistoryDone r) { cleared = r; });
    ASSERT_TRUE(main.runUntil([&] { return cleared.has_value(); }));
    strainMinute(nine + 125);
    EXPECT_GT(memoryStrain(), 0);
    EXPECT_LT(memoryStrain(), 100);
}

// An earlier run recorded a day; this one starts on the evening before it by
// its own calendar (a zone further west, a clock set back past midnight) and
// goes on into that day: its totals and causes go on from what was stored,
// read back from the file by a connection of its own.
TEST_F(HistoryRecorderTest, ADayReachedAgainAfterARestartGoesOnFromItsStoredTotals)
{
    const double sixteenth = nine + 15 * 3'600;  // 2023-11-16 00:00 UTC
    struct Case {
        const char* name;
        std::string day;    // recorded by the earlier run under UTC
        double recordedAt;  // a time of that day
        Calendar calendar;  // of the restart
        double restart;     // two minutes before the restart's midnight
    } cases[] = {
        {"a zone further west", "2023-11-16", sixteenth + 3'600, *Calendar::named("America/New_York"),
         sixteenth + 5 * 3'600 - 120},
        {"the clock set back past midnight", "2023-11-15", nine, Calendar::utc(), nine - 9 * 3'600 - 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        {
            HistoryStore store(path);
            store.write(RollupOutput{.samples = {SampleRow{.time = Date{c.recordedAt}, .span = 5}},
                                     .days = {DayRow{.day = c.day, .resource = Resource::cpu, .strainSeconds = 84},
                                              DayRow{.day = c.day,
                                                     .resource = Resource::diskSpace,
                                                     .problemSeconds = 40'005,
                                                     .causes = {Cause{"proc:dd", "dd", 40'005}}}}});
        }
        clock = c.restart;
        start(c.calendar);
        const DisplayedHealth shown{{Resource::cpu, Health::strain}, {Resource::diskSpace, Health::problem}};
        const Leads leads{{Resource::diskSpace, Lead{"proc:cp", "cp", "1 GB"}}};
        for (double t = c.restart + 5; t <= c.restart + 245; t += 5) recorder->record(snapshot(t), shown, leads, {});
        ASSERT_TRUE(settled());
        recorder.reset();
        while (main.runOne()) {}

        auto db = SQLiteDatabase::open(path);
        const auto read = [&](const char* resource) { return dayRow(*db, c.day, resource); };
        // Two minutes of strain and problem after midnight, less the seconds
        // since the last minute closed.
        const auto cpu = read("cpu");
        ASSERT_EQ(cpu.size(), 1u);
        EXPECT_GE(std::get<0>(cpu[0]), 84 + 60);
        EXPECT_LE(std::get<0>(cpu[0]), 84 + 130);
        const auto disk = read("diskSpace");
        ASSERT_EQ(disk.size(), 1u);
        EXPECT_GE(std::get<1>(disk[0]), 40'005 + 60);
        EXPECT_LE(std::get<1>(disk[0]), 40'005 + 130);
        const std::optional<std::vector<Cause>> causes = decodeCauses(std::get<2>(disk[0]));
        ASSERT_TRUE(causes.has_value());
        ASSERT_EQ(causes->size(), 2u);
        EXPECT_EQ(causes->at(0), (Cause{"proc:dd", "dd", 40'005}));
        EXPECT_EQ(causes->at(1).appID, "proc:cp");
    }
}

// A day whose stored rows can't be read on its first tick (another process
// holds the database) is asked for again at the next one, and none of its rows
// is written before then: the store keeps the larger totals, so rows of this
// run's seconds alone would hide the earlier run's once they grew past them.
// The tick's other rows wait and go in with the next, none lost.
TEST_F(HistoryRecorderTest, ADayWhoseRowsCantBeReadAtFirstIsAskedAgainAndKeepsItsHours)
{
    const double midnight = nine - 9 * 3'600;  // 2023-11-15 00:00 UTC
    const std::string day = "2023-11-15";
    {
        HistoryStore store(path);
        store.write(RollupOutput{.days = {DayRow{.day = day, .resource = Resource::cpu, .strainSeconds = 30},
                                          DayRow{.day = day,
                                                 .resource = Resource::diskSpace,
                                                 .problemSeconds = 20,
                                                 .causes = {Cause{"proc:dd", "dd", 20}}}}});
    }
    clock = midnight - 60;  // opens on the evening before: the day isn't read then
    start();
    const DisplayedHealth shown{{Resource::cpu, Health::strain}, {Resource::diskSpace, Health::problem}};
    const Leads leads{{Resource::diskSpace, Lead{"proc:cp", "cp", "1 GB"}}};
    {
        test::HeldRecovery held(path);
        recorder->record(snapshot(midnight + 5), shown, leads, {});
        ASSERT_TRUE(settled());
        EXPECT_EQ(recorder->failure(), std::nullopt);
        EXPECT_EQ(recorder->revision(), 0);
    }
    for (double t = midnight + 10; t <= midnight + 125; t += 5) recorder->record(snapshot(t), shown, leads, {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->failure(), std::nullopt);
    recorder.reset();
    while (main.runOne()) {}

    // Read back by a connection of its own. The minute that closed last, at
    // two minutes past midnight, holds 115 seconds of this run.
    auto db = SQLiteDatabase::open(path);
    const auto read = [&](const char* resource) { return dayRow(*db, day, resource); };
    const auto cpu = read("cpu");
    ASSERT_EQ(cpu.size(), 1u);
    EXPECT_EQ(std::get<0>(cpu[0]), 30 + 115);
    const auto disk = read("diskSpace");
    ASSERT_EQ(disk.size(), 1u);
    EXPECT_EQ(std::get<1>(disk[0]), 20 + 115);
    EXPECT_EQ(decodeCauses(std::get<2>(disk[0])), (std::vector<Cause>{{"proc:cp", "cp", 115}, {"proc:dd", "dd", 20}}));
    const auto samples = db->query("SELECT time FROM samples ORDER BY time", {},
                                   [](const SQLiteStatement& s) { return std::optional(s.real(0)); });
    ASSERT_EQ(samples.size(), 25u);
    EXPECT_EQ(samples.front(), midnight + 5);
    EXPECT_EQ(samples.back(), midnight + 125);
}

// The file still held across midnight: the new day waits for its stored rows
// as the first did, and both go on from what is stored once the file answers.
TEST_F(HistoryRecorderTest, ADayBegunWhileTheFileIsHeldWaitsAsTheDayBeforeIt)
{
    const double first = nine - 9 * 3'600;  // 2023-11-15 00:00 UTC
    const double second = first + 86'400;
    {
        HistoryStore store(path);
        store.write(
            RollupOutput{.days = {DayRow{.day = "2023-11-15", .resource = Resource::cpu, .strainSeconds = 30},
                                  DayRow{.day = "2023-11-16", .resource = Resource::cpu, .strainSeconds = 40}}});
    }
    clock = first - 60;
    start();
    const DisplayedHealth shown{{Resource::cpu, Health::strain}};
    {
        test::HeldRecovery held(path);
        recorder->record(snapshot(first + 5), shown, {}, {});
        recorder->record(snapshot(second + 5), shown, {}, {});
        ASSERT_TRUE(answered(2));
        EXPECT_EQ(recorder->failure(), std::nullopt);
    }
    for (double t = second + 10; t <= second + 125; t += 5) recorder->record(snapshot(t), shown, {}, {});
    ASSERT_TRUE(settled());
    recorder.reset();
    while (main.runOne()) {}

    // The first day's five seconds; the second day's as of its last closed
    // minute, at two minutes past midnight: 115 seconds.
    auto db = SQLiteDatabase::open(path);
    const auto firstDay = dayRow(*db, "2023-11-15", "cpu");
    ASSERT_EQ(firstDay.size(), 1u);
    EXPECT_EQ(std::get<0>(firstDay[0]), 30 + 5);
    const auto secondDay = dayRow(*db, "2023-11-16", "cpu");
    ASSERT_EQ(secondDay.size(), 1u);
    EXPECT_EQ(std::get<0>(secondDay[0]), 40 + 115);
}

// A day still waiting for its stored rows when the application quits: the
// quit asks once more, and what this run counted for it is kept with the
// rows the held file kept out.
TEST_F(HistoryRecorderTest, ADayStillWaitingAtQuitIsKeptWhenTheFileAnswers)
{
    const double midnight = nine - 9 * 3'600;  // 2023-11-15 00:00 UTC
    {
        HistoryStore store(path);
        store.write(
            RollupOutput{.days = {DayRow{.day = "2023-11-15", .resource = Resource::cpu, .strainSeconds = 30}}});
    }
    clock = midnight - 60;
    start();
    {
        test::HeldRecovery held(path);
        recorder->record(snapshot(midnight + 5), {{Resource::cpu, Health::strain}}, {}, {});
        ASSERT_TRUE(answered(1));
    }
    recorder.reset();
    while (main.runOne()) {}

    auto db = SQLiteDatabase::open(path);
    const auto day = dayRow(*db, "2023-11-15", "cpu");
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(std::get<0>(day[0]), 30 + 5);
    const auto samples =
        db->query("SELECT time FROM samples", {}, [](const SQLiteStatement& s) { return std::optional(s.real(0)); });
    EXPECT_EQ(samples, std::vector<double>{midnight + 5});
}

// Once a file held at open lets go, the open that comes late keeps what the
// ticks of the wait counted: the minute under way and the day's seconds go on
// from them instead of starting over from the stored rows. Read back by the
// store's queries and by SQLite's own shell.
TEST_F(HistoryRecorderTest, AnOpenThatComesLateKeepsTheMinuteAndTheDayTheWaitCounted)
{
    const std::string day = "2023-11-15";
    {
        HistoryStore store(path);
        store.write(RollupOutput{.days = {DayRow{.day = day, .resource = Resource::cpu, .strainSeconds = 30}}});
    }
    const DisplayedHealth shown{{Resource::cpu, Health::strain}};
    {
        test::HeldExclusive held(path);
        create();
        recorder->record(snapshot(nine + 5), shown, {}, {});
        recorder->record(snapshot(nine + 10), shown, {}, {});
        ASSERT_TRUE(answered(3));  // the opening and both ticks, each kept out
        EXPECT_EQ(recorder->revision(), 0);
    }
    // The tick at 09:01 closes the minute of 09:00 and writes the day as it stood before it.
    for (double t = nine + 15; t <= nine + 65; t += 5) recorder->record(snapshot(t), shown, {}, {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->failure(), std::nullopt);
    recorder.reset();
    while (main.runOne()) {}

    // Eleven ticks of five seconds in the minute of 09:00, two of them before the open.
    HistoryStore store(path);
    const std::vector<MinuteRow> minutes = store.minutes(Date{nine}, Date{nine});
    ASSERT_EQ(minutes.size(), 1u);
    EXPECT_EQ(minutes[0].covered, 55);
    EXPECT_EQ(minutes[0].worst.at(Resource::cpu), Health::strain);
    EXPECT_EQ(cpuStrain(store, day), 30 + 55);
    EXPECT_EQ(shellNumbers(path, "SELECT covered FROM minutes WHERE minute = " + std::to_string(nine)),
              std::vector<double>{55});
    EXPECT_EQ(shellNumbers(path, "SELECT strain_s FROM days WHERE day = '" + day + "' AND resource = 'cpu'"),
              std::vector<double>{30 + 55});
}

// A file held for a tick at the start of each of three days: each hold is
// short, and the ticks of one are not counted against the next, so history
// stays open with a limit of two and every day keeps its seconds.
TEST_F(HistoryRecorderTest, ShortHoldsAtSeveralDayStartsDontAddUpToTheLimit)
{
    const double first = nine - 9 * 3'600;  // 2023-11-15 00:00 UTC
    const std::vector<std::string> days = {"2023-11-15", "2023-11-16", "2023-11-17"};
    {
        HistoryStore store(path);
        RollupOutput stored;
        for (const std::string& day : days)
            stored.days.push_back(DayRow{.day = day, .resource = Resource::cpu, .strainSeconds = 30});
        store.write(stored);
    }
    clock = first - 60;
    create(Calendar::utc(), 2);
    ASSERT_TRUE(settled());
    const DisplayedHealth shown{{Resource::cpu, Health::strain}};
    for (std::size_t d = 0; d < days.size(); ++d) {
        SCOPED_TRACE(days[d]);
        const double midnight = first + 86'400 * static_cast<double>(d);
        {
            test::HeldRecovery held(path);
            recorder->record(snapshot(midnight + 5), shown, {}, {});
            ASSERT_TRUE(answered(1));
        }
        for (double t = midnight + 10; t <= midnight + 65; t += 5) recorder->record(snapshot(t), shown, {}, {});
        ASSERT_TRUE(settled());
        EXPECT_EQ(recorder->failure(), std::nullopt);
    }
    recorder.reset();
    while (main.runOne()) {}

    // A day that ended has all its 65 seconds; the last, those up to its
    // last closed minute.
    HistoryStore store(path);
    EXPECT_EQ(cpuStrain(store, days[0]), 30 + 65);
    EXPECT_EQ(cpuStrain(store, days[1]), 30 + 65);
    EXPECT_EQ(cpuStrain(store, days[2]), 30 + 55);
}

// A file held across midnight: the new day asks for its stored rows tick
// after tick, as many ticks as the limit allows, and the next one closes
// history with SQLite's words instead of keeping rows in memory without end.
// Each tick waits out one busy timeout: the rows it kept out wait with the
// day instead of trying the held file a second time.
TEST_F(HistoryRecorderTest, ADayWaitingForItsRowsPastTheLimitClosesHistory)
{
    const double midnight = nine - 9 * 3'600;  // 2023-11-15 00:00 UTC
    {
        HistoryStore store(path);
    }
    clock = midnight - 60;
    create(Calendar::utc(), 2);
    ASSERT_TRUE(settled());
    const DisplayedHealth shown{{Resource::cpu, Health::strain}};
    test::HeldRecovery held(path);
    // One tick below the limit, at it, and past it.
    const bool closes[] = {false, false, true};
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        recorder->record(snapshot(midnight + 5 * tick), shown, {}, {});
        ASSERT_TRUE(answered(1));
        EXPECT_EQ(recorder->failure().has_value(), closes[tick - 1]);
        EXPECT_EQ(busy->runOut(), static_cast<std::size_t>(tick));
    }
    EXPECT_EQ(recorder->failure(), "SQLite error 5: database is locked");
    held.release();
    recorder->record(snapshot(midnight + 20), shown, {}, {});
    auto read = query<std::int64_t>([](HistoryStore& s) { return s.rowCount(HistoryTable::samples); });
    EXPECT_EQ(read.error(), "SQLite error 5: database is locked");
    EXPECT_EQ(recorder->revision(), 0);
}

// While a day waits for its stored rows, none of its rows goes in: not at a
// minute that closes during the wait, nor with the rows the wait kept out
// once the file answers. The stored total stays as it was until a minute
// closes after the day's stored rows were added, and then holds both.
TEST_F(HistoryRecorderTest, NoRowOfADayGoesInWhileTheDayWaits)
{
    const double midnight = nine - 9 * 3'600;  // 2023-11-15 00:00 UTC
    const std::string day = "2023-11-15";
    {
        HistoryStore store(path);
        store.write(RollupOutput{.days = {DayRow{.day = day, .resource = Resource::cpu, .strainSeconds = 2}}});
    }
    clock = midnight - 60;
    start();
    const DisplayedHealth shown{{Resource::cpu, Health::strain}};
    const auto stored = [&] { return query<double>([&](HistoryStore& s) { return cpuStrain(s, day); }).value(); };
    {
        test::HeldRecovery held(path);
        recorder->record(snapshot(midnight + 30, 30), shown, {}, {});
        recorder->record(snapshot(midnight + 60, 30), shown, {}, {});  // closes the minute of 00:00
        ASSERT_TRUE(answered(2));
    }
    recorder->record(snapshot(midnight + 90, 30), shown, {}, {});  // the file answers; no minute closes
    ASSERT_TRUE(settled());
    EXPECT_EQ(rows(HistoryTable::samples), 3);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(shellNumbers(path, "SELECT strain_s FROM days WHERE day = '" + day + "' AND resource = 'cpu'"),
              std::vector<double>{2});
    recorder->record(snapshot(midnight + 120, 30), shown, {}, {});  // closes the minute of 00:01
    ASSERT_TRUE(settled());
    EXPECT_EQ(stored(), 2 + 90);
    EXPECT_EQ(recorder->failure(), std::nullopt);
}

// Quitting while another program holds the file: the steps still queued and
// the quit's own last try wait out one busy timeout between them, not one
// each. Each still tries the file, and the reads' completions still come.
TEST_F(HistoryRecorderTest, AQuitWhileTheFileIsHeldWaitsOutOneBusyTimeoutInAll)
{
    {
        HistoryStore store(path);
    }
    test::HeldExclusive held(path, test::HeldExclusive::Readers::shutOut);
    create();
    ASSERT_TRUE(answered(1));  // the opening, kept out
    const DisplayedHealth shown{{Resource::cpu, Health::strain}};
    for (int tick = 1; tick <= 3; ++tick) recorder->record(snapshot(nine + 5 * tick), shown, {}, {});
    std::vector<std::string> reads;
    for (int i = 0; i < 2; ++i)
        recorder->read<int>([](HistoryStore&) { return 0; },
                            [&](HistoryResult<int> r) { reads.push_back(r.ok() ? "read" : r.error()); });
    recorder->logClean("quick clean", 1, 1, 1);
    recorder->markAlertsRead();
    // A step already under way may be waiting; its wait is the one.
    const std::size_t before = busy->runOut();
    recorder.reset();
    EXPECT_LE(busy->runOut() - before, 1u);
    EXPECT_LE(busy->runOutSinceQuit(), 1u);
    while (main.runOne()) {}
    EXPECT_EQ(reads, std::vector<std::string>(2, "History isn't open"));
}

// A backup holding the file at quit for less than the busy timeout: the quit
// waits for it, and the rows it kept back go in once it lets go. The backup
// lets go as soon as the quit has waited once, or when the quit has ended
// without waiting.
TEST_F(HistoryRecorderTest, AQuitWaitsForAFileHeldBrieflyAndWritesTheRowsThatWaited)
{
    // The backup lets go within the quit's wait: the whole of it, however busy the machine.
    busy = std::make_shared<BusyWait>();
    start();
    auto held = std::make_unique<test::HeldExclusive>(path);
    recorder->record(snapshot(nine + 5), {{Resource::memory, Health::problem}}, {},
                     {AlertNotice{.resource = Resource::memory, .message = "Memory is full"}});
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(recorder->revision(), 0);
    ASSERT_EQ(shellNumbers(path, "SELECT count(*) FROM samples"), std::vector<double>{0});

    std::atomic<bool> quitEnded = false;
    std::thread backup([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (busy->sleptSinceQuit() == 0 && !quitEnded && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        held.reset();
    });
    recorder.reset();
    quitEnded = true;
    backup.join();
    while (main.runOne()) {}

    EXPECT_GE(busy->sleptSinceQuit(), 1u);
    EXPECT_EQ(shellNumbers(path, "SELECT time FROM samples"), std::vector<double>{nine + 5});
    EXPECT_EQ(shellNumbers(path, "SELECT count(*) FROM alerts"), std::vector<double>{1});
}

TEST(HistoryRecorderPathTest, HistoryDbSwitchNeedsAPathAfterIt)
{
    const std::string folder = "/home/me/.local/share/Lumetry";
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
    } cases[] = {
        {{"lumetry"}, folder + "/history.sqlite"},
        {{"lumetry", "--history-db"}, folder + "/history.sqlite"},
        {{"lumetry", "--history-db", "/tmp/h.sqlite"}, "/tmp/h.sqlite"},
        {{"lumetry", "--history-db", "a", "--history-db", "b"}, "a"},
        {{"lumetry", "--history-db", "--capture"}, "--capture"},
    };
    for (const Case& c : cases) EXPECT_EQ(HistoryRecorder::storePath(c.arguments, folder), c.path);
}

}  // namespace
}  // namespace lumetry
