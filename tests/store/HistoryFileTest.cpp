#include "store/HistoryFile.h"

#include "store/HistoryFileLock.h"
#include "store/HistoryStore.h"
#include "store/SQLiteDatabase.h"
#include "tests/store/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
}  // namespace lumetry
