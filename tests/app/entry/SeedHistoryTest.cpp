#include "app/entry/SeedHistory.h"
#include "app/live/SampleHistory.h"

#include "probe/linux/LockHolders.h"
#include "store/HistoryFileLock.h"
#include "store/HistoryTable.h"
#include "store/SQLiteDatabase.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/store/HeldExclusive.h"
#include "tests/store/PrivateHistory.h"
#include "tests/store/TempDir.h"
#include "tests/support/HeldByAChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>

#include <sqlite3.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetry {
namespace {

namespace fs = std::filesystem;

constexpr double seedNow = 1'700'000'000.4;  // 2023-11-14 22:13:20 UTC

// A minute of readings from `start`. Where and whether a run writes doesn't
// need the whole sample day, which takes seconds to write under the sanitizers.
void aMinute(HistoryStore& store, Date start, const Calendar&)
{
    RollupOutput rows;
    for (int i = 0; i < 12; ++i)
        rows.samples.push_back(SampleRow{.time = Date{start.secondsSince1970 + 5 * i}, .span = 5});
    store.write(rows);
}

class SeedHistoryTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string real = dir.file("data/Lumetry/history.sqlite");
    std::ostringstream out;
    std::ostringstream err;
    // What a run writes; empty, the sample history.
    std::function<void(HistoryStore&, Date, const Calendar&)> fill = aMinute;

    void SetUp() override
    {
        fs::create_directories(fs::path(real).parent_path());
        std::ofstream(real) << "the user's own history";
    }

    int seed(const std::string& path, double at = seedNow, std::vector<std::string> dataHomes = {})
    {
        out.str("");
        err.str("");
        return SeedHistory::run(path, {.realHistoryFile = real,
                                       .now = Date{at},
                                       .calendar = Calendar::utc(),
                                       .out = &out,
                                       .err = &err,
                                       .dataHomes = std::move(dataHomes),
                                       .fill = fill});
    }

    std::string realContents()
    {
        std::ifstream in(real);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SeedHistoryTest, RefusesTheRealHistoryHoweverItIsNamed)
{
    fs::create_directories(dir.path() / "elsewhere");
    fs::create_symlink(real, dir.path() / "link.sqlite");
    fs::create_directory_symlink(dir.path() / "data", dir.path() / "datalink");
    fs::create_hard_link(real, dir.path() / "hard.sqlite");
    const std::vector<std::string> names = {
        real,
        dir.file("elsewhere/../data/Lumetry/./history.sqlite"),
        dir.file("link.sqlite"),
        dir.file("datalink/Lumetry/history.sqlite"),
        dir.file("hard.sqlite"),
    };
    for (const std::string& name : names) {
        EXPECT_EQ(seed(name), 2) << name;
        EXPECT_EQ(err.str(), "--seed-history refuses the real history file; pass a scratch path\n") << name;
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(realContents(), "the user's own history");
}

TEST_F(SeedHistoryTest, NeverRemovesAFileThatIsNotOurHistory)
{
    const std::string text = dir.file("notes.sqlite");
    std::ofstream(text) << "not a database";
    const std::string other = dir.file("other.sqlite");
    SQLiteDatabase::open(other)->exec("CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('a')");
    // Another program's database under another name is not written into either.
    const std::string otherNamed = dir.file("contacts.db");
    SQLiteDatabase::open(otherNamed)->exec("CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('a')");
    for (const std::string& path : {text, other, otherNamed}) {
        const auto size = fs::file_size(path);
        EXPECT_EQ(seed(path), 2) << path;
        EXPECT_EQ(err.str(), "--seed-history refuses a file that isn't a Lumetry history; pass a scratch path\n");
        EXPECT_EQ(fs::file_size(path), size);
    }
    EXPECT_EQ(SQLiteDatabase::open(otherNamed)
                  ->query("SELECT name FROM sqlite_master", {},
                          [](const SQLiteStatement& s) { return std::optional(s.text(0)); }),
              std::vector<std::string>{"contacts"});
}

TEST_F(SeedHistoryTest, NewerHistoryIsRefusedWithItsTablesUnchanged)
{
    const std::string path = dir.file("newer.sqlite");
    {
        auto db = SQLiteDatabase::open(path);
        db->exec("CREATE TABLE samples (time REAL PRIMARY KEY); INSERT INTO samples VALUES (1)");
        db->setUserVersion(2);
    }
    EXPECT_EQ(seed(path), 1);
    EXPECT_EQ(err.str(), "seeding failed: History was written by a newer Lumetry (version 2)\n");
    auto db = SQLiteDatabase::open(path);
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM samples", {},
                        [](const SQLiteStatement& s) { return std::optional(s.integer(0)); }),
              std::vector<std::int64_t>{1});
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SeedHistoryTest, OnlyOurWholeSchemaCountsAsHistoryAndNothingIsWrittenBeforeThat)
{
    // Another program's database that happens to have a "samples" table.
    const std::string lookalike = dir.file("lookalike.sqlite");
    {
        auto db = SQLiteDatabase::open(lookalike);
        db->exec("CREATE TABLE samples (id INTEGER, label TEXT); INSERT INTO samples VALUES (1, 'x')");
        db->setUserVersion(1);
    }
    // Our history with one table more than ours.
    const std::string extended = dir.file("extended.sqlite");
    {
        HistoryStore store(extended);
        store.database().exec("CREATE TABLE notes (text TEXT)");
    }
    // A later version's history must not even have its header touched.
    const std::string newer = dir.file("newer.sqlite");
    {
        auto db = SQLiteDatabase::open(newer);
        db->exec("CREATE TABLE samples (time REAL PRIMARY KEY); INSERT INTO samples VALUES (1)");
        db->setUserVersion(2);
    }
    for (const auto& [path, status] :
         std::vector<std::pair<std::string, int>>{{lookalike, 2}, {extended, 2}, {newer, 1}}) {
        const std::string before = fileBytes(path);
        EXPECT_EQ(seed(path), status) << path << ": " << err.str();
        EXPECT_EQ(fileBytes(path), before) << path;
        EXPECT_FALSE(fs::exists(path + "-wal")) << path;
    }
}

TEST_F(SeedHistoryTest, NeverWipesInsideADataFolderOfAnyDataHome)
{
    const std::string dataHome = (dir.path() / "share").string();
    const std::vector<std::string> paths = {
        dataHome + "/Quillfen/history.sqlite",                                // the former data folder
        dataHome + "/Lumetry/scratch.sqlite",                                 // beside the real one's name
        (dir.path() / "other/.local/share/Lumetry/history.sqlite").string(),  // another account's
    };
    for (const std::string& path : paths) {
        {
            HistoryStore store(path);
            store.write(RollupOutput{.samples = {SampleRow{.time = Date{5}, .span = 5}}});
        }
        const std::string before = fileBytes(path);
        EXPECT_EQ(seed(path, seedNow, {dataHome}), 2) << path;
        EXPECT_EQ(err.str(), "--seed-history refuses a file in Lumetry's data folder; pass a scratch path\n");
        EXPECT_EQ(fileBytes(path), before) << path;
    }
    // Through a link to the data home as well.
    fs::create_directory_symlink(dataHome, dir.path() / "share-link");
    EXPECT_EQ(seed((dir.path() / "share-link/Quillfen/history.sqlite").string(), seedNow, {dataHome}), 2);
}

TEST_F(SeedHistoryTest, ConcurrentRunsOnOnePathLeaveASoundDatabase)
{
    // Many commits: each a moment at which another run, not waiting its turn, would wipe the file.
    fill = [](HistoryStore& store, Date start, const Calendar&) {
        for (int i = 0; i < 200; ++i)
            store.write(RollupOutput{.samples = {SampleRow{.time = Date{start.secondsSince1970 + 5 * i}, .span = 5}}});
    };
    const std::string path = dir.file("shared/h.sqlite");
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(seed(path));
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto db = SQLiteDatabase::openReadOnly(path);
    EXPECT_EQ(
        db->query("PRAGMA integrity_check", {}, [](const SQLiteStatement& s) { return std::optional(s.text(0)); }),
        std::vector<std::string>{"ok"});
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM samples", {},
                        [](const SQLiteStatement& s) { return std::optional(s.integer(0)); }),
              std::vector<std::int64_t>{200});
}

// Runs on one path wait for each other through a lock on its folder; a
// lock on that folder that no process of ours holds is refused, naming its
// holder, whatever name leads to the folder, and nothing is written. One of
// ours is waited for, saying which.
TEST_F(SeedHistoryTest, AFolderSomeoneElseHoldsLockedIsRefusedNotWaitedFor)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a child of another user needs root";
    const std::string folder = dir.file("open");
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    fs::create_directory_symlink(folder, dir.path() / "linked");
    const auto lockFolder = [&] {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    };
    const struct {
        const char* what;
        uid_t user;
        std::string named;  // the folder as the target names it
    } cases[] = {
        {"another user's", 65534, folder},
        {"another user's, through a link", 65534, dir.file("linked")},
        {"ours", ::geteuid(), folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::HeldByAChild> holder(std::in_place, c.user, lockFolder);
        ASSERT_TRUE(holder->ready());
        const pid_t pid = holder->pid();
        const std::string program = LockHolders::programOf(pid);
        auto seeding = std::async(std::launch::async, [&] { return seed(c.named + "/h.sqlite"); });
        // Ours is still waited for a second on; another user's is never waited for.
        const auto deadline = c.user == ::geteuid() ? std::chrono::seconds(1) : std::chrono::seconds(20);
        const bool ended = seeding.wait_for(deadline) == std::future_status::ready;
        // Let go either way, so a run still waiting ends.
        holder.reset();
        const int status = seeding.get();
        if (c.user == ::geteuid()) {
            EXPECT_FALSE(ended) << "a run of ours holding the folder was not waited for";
            EXPECT_EQ(status, 0) << err.str();
            EXPECT_EQ(err.str(), "--seed-history waits for " + folder + ", locked by " + program + " (pid " +
                                     std::to_string(pid) + ")\n");
            continue;
        }
        ASSERT_TRUE(ended) << "waited for another user's lock";
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.str(), "--seed-history refuses " + c.named +
                                 ", locked by another user, nobody; pass a scratch path in another folder\n");
        EXPECT_FALSE(fs::exists(folder + "/h.sqlite"));
    }
}

// flock(1) takes the lock and leaves it to the command it starts: once the
// one that took it has ended, /proc ties the lock to nobody, and a user who
// isn't root may not look into the descriptors of the child that holds it.
// No process of theirs holds it, so it is someone else's, and refused.
TEST_F(SeedHistoryTest, AFolderLockLeftToAChildOfAnotherUserIsRefusedAlsoWithoutRoot)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    // A user of no name, not root, seeds; "nobody" holds the lock.
    constexpr uid_t seeder = 4321;
    const std::string folder = dir.file("open");
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), seeder, seeder), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);

    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    {
        // Ends, and is reaped, as it goes out of scope; its child keeps the
        // lock until `release` is closed.
        const test::HeldByAChild taker(65534, [&] {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return false;
            if (::fork() == 0) {
                ::close(release[1]);
                char byte = 0;
                while (::read(release[0], &byte, 1) < 0) {}
                ::_exit(0);
            }
            ::close(fd);
            return true;
        });
        ASSERT_TRUE(taker.ready());
    }
    ::close(release[0]);

    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(said[0]);
        if (::setresgid(seeder, seeder, seeder) != 0 || ::setresuid(seeder, seeder, seeder) != 0) ::_exit(9);
        const int status = seed(folder + "/h.sqlite");
        const std::string text = err.str();
        ::_exit(::write(said[1], text.data(), text.size()) == ssize_t(text.size()) ? status : 8);
    }
    ::close(said[1]);
    const std::optional<int> status = testing::reapWithin(pid, std::chrono::seconds(20));
    ::close(release[1]);
    std::string text(4096, '\0');
    const ssize_t size = ::read(said[0], text.data(), text.size());
    ::close(said[0]);
    text.resize(std::size_t(std::max<ssize_t>(size, 0)));
    ASSERT_TRUE(status) << "waited for another user's lock";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    EXPECT_EQ(text,
              "--seed-history refuses " + folder + ", locked by another user; pass a scratch path in another folder\n");
    EXPECT_FALSE(fs::exists(folder + "/h.sqlite"));
}

// A history another program holds locked, readers shut out, can't be told
// from another program's file: it is refused as locked, and left as it is.
TEST_F(SeedHistoryTest, AHistoryHeldLockedIsCalledLockedNotForeign)
{
    const std::string path = dir.file("held.sqlite");
    {
        HistoryStore store(path);
    }
    const auto size = fs::file_size(path);
    test::HeldExclusive held(path, test::HeldExclusive::Readers::shutOut);
    EXPECT_EQ(seed(path), 2);
    EXPECT_EQ(err.str(), "--seed-history refuses a file another program holds locked; try again once it lets go\n");
    EXPECT_EQ(fs::file_size(path), size);
}

// A file a running Lumetry records into, given to it by --history-db under
// any home or spelling, is neither wiped nor written meanwhile.
TEST_F(SeedHistoryTest, RefusesAFileARunningLumetryRecordsInto)
{
    const std::string path = dir.file("shared/h.sqlite");
    {
        HistoryStore store(path);
    }
    const auto size = fs::file_size(path);
    fs::create_directory_symlink(dir.path() / "shared", dir.path() / "shared-link");
    HistoryFileLock recording((dir.path() / "shared-link/h.sqlite").string());
    ASSERT_EQ(recording.tryLock(), HistoryFileLock::Result::taken);
    for (const std::string& spelling : {path, dir.file("shared-link/../shared/h.sqlite")}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(seed(spelling), 2);
        EXPECT_EQ(err.str(), "--seed-history refuses a file a running Lumetry records into; pass a scratch path\n");
        EXPECT_EQ(fs::file_size(path), size);
    }
    recording.unlock();
    EXPECT_EQ(seed(path), 0) << err.str();
}

TEST_F(SeedHistoryTest, AReadOnlyHistoryIsCalledReadOnlyNotForeign)
{
    const fs::path folder = dir.path() / "ro";
    const std::string path = (folder / "h.sqlite").string();
    {
        HistoryStore store(path);
    }
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    ::chmod(path.c_str(), 0444);
    const int answer = testing::asNobody([&] {
        const int status = seed(path);
        if (status != 1) return 10 + status;
        return err.str().rfind("seeding failed: ", 0) == 0 &&
                       err.str().find("isn't a Lumetry history") == std::string::npos
                   ? 0
                   : 3;
    });
    ::chmod(folder.c_str(), 0755);
    if (answer == -1) GTEST_SKIP() << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
}

// What it writes reads as a record of what ran: a scratch history of ours
// that others could read is made private when it is seeded, and a new one is
// made so, whatever the umask.
TEST_F(SeedHistoryTest, ASeededHistoryIsItsOwnersAlone)
{
    const struct {
        const char* name;
        bool readableBefore;  // left by an earlier run, log and index beside it
        mode_t mask;
    } cases[] = {
        {"readable.sqlite", true, 022},
        {"readable.db", true, 022},
        {"new.sqlite", false, 022},
        {"new-unmasked.sqlite", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string("private/") + c.name);
        fs::create_directories(dir.path() / "private");
        if (c.readableBefore) {
            ASSERT_TRUE(test::leaveHistoryReadableByAll(path));
        }
        const test::ScopedUmask masked(c.mask);
        ASSERT_EQ(seed(path), 0) << err.str();
        EXPECT_EQ(test::modeOf(path), "0600");
    }
}

TEST_F(SeedHistoryTest, SeedsADayAndTwoWeeksAndASecondRunGivesTheSameCounts)
{
    fill = {};
    // Emptied and reused, like a scratch file left by an earlier run.
    const std::string path = dir.file("scratch/h.sqlite");
    fs::create_directories(dir.path() / "scratch");
    std::ofstream(path).close();

    ASSERT_EQ(seed(path), 0) << err.str();
    const std::string first = out.str();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        first, m, std::regex(R"(seeded (\d+) samples, (\d+) episodes, (\d+) alerts, gap (\d+)-(\d+)\n)")))
        << first;
    EXPECT_EQ(m[1], "16740");
    const long long start = 1'700'000'000 - 86'395;
    EXPECT_EQ(std::stoll(m[4]), start + 40'000);
    EXPECT_EQ(std::stoll(m[5]) - std::stoll(m[4]), 2'705);

    {
        HistoryStore store(path);
        const auto days = store.days("0000", "9999");
        ASSERT_EQ(days.size(), 70u);  // 14 days of five rows
        EXPECT_EQ(days.front().day, "2023-11-01");
        EXPECT_EQ(days.back().day, "2023-11-14");
    }

    ASSERT_EQ(seed(path, seedNow + 3'600), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find(", gap")), first.substr(0, first.find(", gap")));
}

TEST_F(SeedHistoryTest, TheDayIsWrittenOnceAtCommitNotSpilledToTheLogOnTheWay)
{
    HistoryStore store(dir.file("spill/h.sqlite"));
    SampleHistory::seed(store, Date{1'700'000'000 - 86'395}, Calendar::utc());
    int spilled = 0;
    int highest = 0;
    ASSERT_EQ(sqlite3_db_status(store.database().handle(), SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &highest, 0),
              SQLITE_OK);
    EXPECT_EQ(spilled, 0);
    EXPECT_EQ(store.rowCount(HistoryTable::samples), 16'740);
    EXPECT_EQ(store.rowCount(HistoryTable::days), 70);
}

TEST_F(SeedHistoryTest, EmptyPathFailsInsteadOfSeedingNothing)
{
    // Success here would describe rows that went to a temporary database and are gone.
    EXPECT_EQ(seed(""), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().rfind("seeding failed: ", 0), 0u) << err.str();
}

TEST_F(SeedHistoryTest, TrailingSlashNamesTheFileNotAFolder)
{
    ASSERT_EQ(seed(dir.file("t/h.sqlite") + "/"), 0) << err.str();
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "t/h.sqlite"));
}

TEST_F(SeedHistoryTest, OtherExtensionsAreNeverWiped)
{
    const std::string path = dir.file("h.SQLITE");
    {
        HistoryStore store(path);
        store.write(RollupOutput{.samples = {SampleRow{.time = Date{5}, .span = 5}}});
    }
    ASSERT_EQ(seed(path), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, 18), "seeded 13 samples,");
}

TEST_F(SeedHistoryTest, EarlierDaysFillTwoWeeksBeforeTheTimeline)
{
    HistoryStore store(dir.file("days.sqlite"));
    SampleHistory::writeEarlierDays(store, {"2024-03-05"}, Calendar::utc());
    const auto days = store.days("0000", "9999");
    ASSERT_EQ(days.size(), 65u);  // 13 earlier days
    EXPECT_EQ(days.front().day, "2024-02-21");
    EXPECT_EQ(days.back().day, "2024-03-04");
    EXPECT_EQ(days[60].day, "2024-03-04");
    EXPECT_EQ(days[60].strainSeconds, 2'737);  // offset 1, memory

    // Fourteen days already, or a key that does not read: nothing more.
    SampleHistory::writeEarlierDays(store, {"1999-01", "2024-03-05"}, Calendar::utc());
    std::set<std::string> fourteen;
    for (int d = 1; d <= 14; ++d) fourteen.insert("1999-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
    SampleHistory::writeEarlierDays(store, fourteen, Calendar::utc());
    EXPECT_EQ(store.days("0000", "9999").size(), 65u);
}

TEST_F(SeedHistoryTest, EarlierDaysFollowTheLocalCalendarAcrossClockChanges)
{
    HistoryStore store(dir.file("days.sqlite"));
    const std::optional<Calendar> newYork = Calendar::named("America/New_York");
    ASSERT_TRUE(newYork);
    SampleHistory::writeEarlierDays(store, {"2024-03-12", "2024-03-13"}, *newYork);
    const auto days = store.days("0000", "9999");
    ASSERT_EQ(days.size(), 60u);
    EXPECT_EQ(days.front().day, "2024-02-29");
    EXPECT_EQ(days[50].day, "2024-03-10");  // the day the clocks went forward
    EXPECT_EQ(days.back().day, "2024-03-11");
}

TEST(SeedHistoryRowsTest, DayRowsFollowTheirOffset)
{
    auto one = SampleHistory::dayRows("2024-03-04", 1);
    ASSERT_EQ(one.size(), 5u);
    EXPECT_EQ(one[0].strainSeconds, 2'737);
    EXPECT_EQ(one[0].problemSeconds, 211);
    EXPECT_EQ(one[0].causes, (std::vector<Cause>{{"app:/Applications/Google Chrome.app", "Google Chrome", 148},
                                                 {"pid:640", "python3.12", 63}}));
    EXPECT_EQ(one[1].strainSeconds, 473);
    EXPECT_EQ(one[1].problemSeconds, 0);
    EXPECT_EQ(one[2].strainSeconds, 60'331);
    EXPECT_EQ(one[4].resource, Resource::heat);

    auto twelve = SampleHistory::dayRows("2024-02-22", 12);
    EXPECT_EQ(twelve[0].problemSeconds, 0);  // a multiple of 3
    EXPECT_TRUE(twelve[0].causes.empty());
    EXPECT_EQ(twelve[1].problemSeconds, 240);  // a multiple of 4
    EXPECT_EQ(twelve[1].causes,
              (std::vector<Cause>{{"pid:61227", "node", 168}, {"app:/Applications/Claude.app", "Claude", 72}}));
}

TEST(SeedHistorySnapshotTest, PhasesGiveTheirReadings)
{
    const Snapshot calm = SampleHistory::snapshot(0, Date{100});
    EXPECT_EQ(calm.timestamp, Date{100});
    EXPECT_EQ(calm.memory.usedBytes, 9ull << 30);
    EXPECT_EQ(calm.cpu.busyFraction, 0.2);
    EXPECT_EQ(calm.uptime, 10'800'000);
    ASSERT_EQ(calm.apps.size(), 6u);
    EXPECT_EQ(calm.apps[0].bundleIdentifier, "com.google.Chrome");
    EXPECT_EQ(calm.apps[2].bundleIdentifier, std::nullopt);

    const Snapshot peak = SampleHistory::snapshot(15'000, Date{0});
    EXPECT_EQ(peak.memory.usedBytes, 15'200ull << 20);
    EXPECT_EQ(peak.memory.pressureLevel, 4);
    EXPECT_EQ(peak.apps[0].footprintBytes, 11ull << 30);

    const Snapshot ramp = SampleHistory::snapshot(15'131, Date{0});
    EXPECT_EQ(ramp.memory.usedBytes, 13'000ull << 20);
    EXPECT_EQ(ramp.memory.pressureLevel, 2);

    const Snapshot burst = SampleHistory::snapshot(16'500, Date{0});
    EXPECT_EQ(burst.cpu.busyFraction, 1.0);
    EXPECT_EQ(burst.apps[4].cpuCores, 7.6);
    EXPECT_EQ(SampleHistory::snapshot(16'516, Date{0}).apps[4].cpuCores, 0.1);

    const Snapshot again = SampleHistory::snapshot(7, Date{1});
    EXPECT_EQ(again.memory, SampleHistory::snapshot(7, Date{1}).memory);
    EXPECT_EQ(again.apps, SampleHistory::snapshot(7, Date{1}).apps);
}

}  // namespace
}  // namespace lumetry
