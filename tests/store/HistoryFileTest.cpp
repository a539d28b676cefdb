#include "store/HistoryFile.h"

#include "store/HistoryFileLock.h"
#include "store/HistoryStore.h"
#include "store/SQLiteDatabase.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/store/TempDir.h"
#include "tests/support/HeldByAChild.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumetry {
namespace {

namespace fs = std::filesystem;

// A link to a history is the history it leads to, also while a running
// Lumetry keeps part of it in the log beside the real file; nothing is made
// beside the link. A link to nothing is still no history.
TEST(HistoryFile, ALinkIsTheHistoryItLeadsTo)
{
    test::TempDir dir;
    fs::create_directories(dir.path() / "real");
    fs::create_directories(dir.path() / "links");
    const std::string closed = dir.file("real/closed.sqlite");
    {
        HistoryStore store(closed);
    }
    const std::string open = dir.file("real/open.sqlite");
    const auto recording = std::make_unique<HistoryStore>(open);
    ASSERT_TRUE(fs::exists(open + "-wal"));
    fs::create_symlink(closed, dir.path() / "links/closed.sqlite");
    fs::create_symlink("../real/open.sqlite", dir.path() / "links/open.sqlite");
    fs::create_symlink("open.sqlite", dir.path() / "links/open-again.sqlite");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "real-link");
    fs::create_symlink(dir.path() / "real/missing.sqlite", dir.path() / "links/missing.sqlite");
    const struct {
        const char* name;
        std::string path;
        HistoryFile::Kind kind;
    } cases[] = {
        {"to a closed history", dir.file("links/closed.sqlite"), HistoryFile::Kind::ours},
        {"relative, to one being recorded", dir.file("links/open.sqlite"), HistoryFile::Kind::ours},
        {"to a link to it", dir.file("links/open-again.sqlite"), HistoryFile::Kind::ours},
        {"to its folder", dir.file("real-link/open.sqlite"), HistoryFile::Kind::ours},
        {"to nothing", dir.file("links/missing.sqlite"), HistoryFile::Kind::foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HistoryFile::inspect(c.path).kind, c.kind);
        EXPECT_EQ(HistoryFile::refusal(c.path).has_value(), c.kind != HistoryFile::Kind::ours);
    }
    for (const fs::path& link : fs::directory_iterator(dir.path() / "links")) EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_FALSE(fs::exists(dir.path() / "real/missing.sqlite"));
}

// Another name of a file a running Lumetry records into (a hard link) can't
// be read whole: its log lies beside the first name. It isn't refused, so the
// launch goes on to meet the running Lumetry's lock; what is not held says
// what it looks like.
TEST(HistoryFile, AnotherNameOfAHistoryBeingRecordedIsLeftToItsLock)
{
    test::TempDir dir;
    fs::create_directories(dir.path() / "elsewhere");
    const std::string file = dir.file("h.sqlite");
    const std::string other = dir.file("elsewhere/other.sqlite");
    HistoryFileLock recording(file);
    ASSERT_EQ(recording.tryLock(), HistoryFileLock::Result::taken);
    const auto store = std::make_unique<HistoryStore>(file);
    fs::create_hard_link(file, other);
    EXPECT_EQ(HistoryFile::refusal(other), std::nullopt);
    EXPECT_EQ(HistoryFile::refusal(file), std::nullopt);
    recording.unlock();
    EXPECT_EQ(HistoryFile::refusal(other), "--history-db refuses " + other + ": it isn't a Lumetry history");
}

// The locks this process holds on its own history (the launch's one byte,
// its connections' read locks) are nobody else's, whatever else it holds.
TEST(HistoryFile, OurOwnLocksOnTheHistoryAreNobodyElses)
{
    test::TempDir dir;
    const std::string file = dir.file("h.sqlite");
    HistoryFileLock recording(file);
    ASSERT_EQ(recording.tryLock(), HistoryFileLock::Result::taken);
    const auto store = std::make_unique<HistoryStore>(file);
    const auto reader = SQLiteDatabase::open(file);
    reader->exec("BEGIN");
    reader->exec("SELECT count(*) FROM sqlite_master");
    EXPECT_EQ(HistoryFile::lockedBySomeoneElse(file), std::nullopt);
    reader->exec("COMMIT");
}

// Runs `body` as the first process of a pid namespace of its own, under a
// /proc of that namespace, which shows none of the processes outside it,
// while its /proc/locks is still the whole machine's (as where a container's
// process locks a file in a home it shares). `hostProc` is a folder to keep
// the machine's /proc at. The body's answer, -1 where this can't be made.
int withOthersUnseen(const std::string& hostProc, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(255);
        const pid_t first = ::fork();
        if (first == 0) {
            if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("/proc", hostProc.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", 0, nullptr) != 0 ||
                ::mount((hostProc + "/locks").c_str(), "/proc/locks", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(255);
            ::_exit(body());
        }
        int status = 0;
        if (first < 0 || ::waitpid(first, &status, 0) != first || !WIFEXITED(status)) ::_exit(255);
        ::_exit(WEXITSTATUS(status));
    }
    const std::optional<int> status = testing::reapWithin(pid, std::chrono::minutes(1));
    if (!status || !WIFEXITED(*status)) return testing::endedOnASignal;
    return WEXITSTATUS(*status) == 255 ? -1 : WEXITSTATUS(*status);
}

// A process's own lock on the history dies with it: one whose process /proc
// doesn't show (it ran in a namespace Lumetry can't see, or just ended) is
// nobody else's, and never closes history.
TEST(HistoryFile, ALockOfAProcessThisOneCantSeeIsNobodyElses)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a namespace of its own";
    test::TempDir dir;
    const std::string file = dir.file("h.sqlite");
    {
        HistoryStore made(file);
    }
    fs::create_directories(dir.path() / "host-proc");
    const test::HeldByAChild holder(::geteuid(), [&] { return test::lockForReading(file, test::LockKind::process); });
    ASSERT_TRUE(holder.ready());
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const int answer = withOthersUnseen(dir.file("host-proc"), [&] {
        ::close(said[0]);
        const std::optional<std::string> theirs = HistoryFile::lockedBySomeoneElse(file);
        const std::string text = theirs.value_or("");
        return ::write(said[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1;
    });
    ::close(said[1]);
    std::string text(4096, '\0');
    const ssize_t size = ::read(said[0], text.data(), text.size());
    ::close(said[0]);
    text.resize(std::size_t(std::max<ssize_t>(size, 0)));
    if (answer == -1) GTEST_SKIP() << "no pid namespace of its own here";
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(text, "") << "history closed on a lock of a process it can't see";
}

}  // namespace
}  // namespace lumetry
