#include "app/entry/Entry.h"

#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

#include "probe/DataFolderError.h"
#include "store/HistoryFile.h"
#include "store/HistoryStore.h"
#include "store/SQLiteDatabase.h"
#include "tests/store/HeldExclusive.h"
#include "tests/store/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

namespace lumetry {
namespace {

using Arguments = std::vector<std::string>;

// Records which mode ran with what.
struct Recorder {
    // One entry per mode that ran, in order, with its arguments after a space.
    std::vector<std::string> calls;
    std::ostringstream err;
    bool failMove = false;

    // The functions capture `this`, so the Recorder has to outlive the modes it returns. Storage,
    // seeding and the application return 7, 1 and 3, so the status shows whose result came back.
    EntryModes modes()
    {
        EntryModes m;
        m.moveDataFolder = [this] {
            // Recorded before the throw, so a failed move still shows in `calls`.
            calls.push_back("move");
            if (failMove) throw DataFolderError("Permission denied");
        };
        m.check = [this] { calls.push_back("check"); };
        m.checkStorage = [this](const Arguments& a) {
            std::string c = "storage";
            for (const auto& s : a) c += " " + s;
            calls.push_back(c);
            return 7;
        };
        m.seedHistory = [this](const std::string& p) {
            calls.push_back("seed " + p);
            return 1;
        };
        m.application = [this](const Arguments&) {
            calls.push_back("app");
            return 3;
        };
        return m;
    }
};

TEST(EntryTest, DispatchOrderAndArguments)
{
    struct Case {
        Arguments args;
        std::vector<std::string> calls;
        int status;
    };
    // "--check" wins over "--seed-history" wherever it stands, and so does "--check-storage",
    // which gets just the arguments after it. The first "--seed-history" counts, and its path may
    // look like a switch, as "--top" does. Switches match by exact spelling, so "--CHECK" and
    // "--check=1" start the application. The move comes first in each case.
    const std::vector<Case> cases = {
        {{"lumetry", "--seed-history", "p", "--check"}, {"move", "check"}, 0},
        {{"lumetry", "--check-storage", "--seed-history"}, {"move", "storage --seed-history"}, 7},
        {{"lumetry", "--check-storage"}, {"move", "storage"}, 7},
        {{"lumetry", "--seed-history", "a", "--seed-history", "b"}, {"move", "seed a"}, 1},
        {{"lumetry", "--seed-history", "--check-storage"}, {"move", "storage"}, 7},
        {{"lumetry", "--seed-history", "--top"}, {"move", "seed --top"}, 1},
        {{"lumetry", "--CHECK", "--check=1", "-check"}, {"move", "app"}, 3},
        {{"lumetry"}, {"move", "app"}, 3},
    };
    for (const Case& c : cases) {
        Recorder r;
        // Names the case by its first argument, or by the program when there is none: with one
        // entry 1 % 1 is 0, with more the index is 1.
        EXPECT_EQ(runEntry(c.args, r.modes(), r.err), c.status) << c.args[1 % c.args.size()];
        EXPECT_EQ(r.calls, c.calls) << c.args[1 % c.args.size()];
        EXPECT_EQ(r.err.str(), "");
    }
}

TEST(EntryTest, SeedHistoryWithoutAPath)
{
    Recorder r;
    EXPECT_EQ(runEntry({"lumetry", "--seed-history"}, r.modes(), r.err), 2);
    EXPECT_EQ(r.err.str(), "--seed-history needs a path\n");
    // The move has run by then, but neither the seeding nor the application follows.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"move"}));
}

// The error is written out, and the mode asked for still runs and gives its own status.
TEST(EntryTest, AFailedMoveIsReportedAndStartUpGoesOn)
{
    Recorder r;
    r.failMove = true;
    EXPECT_EQ(runEntry({"lumetry", "--check"}, r.modes(), r.err), 0);
    EXPECT_EQ(r.err.str(), "Couldn't move the data folder to its new name: Permission denied\n");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"move", "check"}));

    // The same without a switch: the application starts after a failed move.
    Recorder plain;
    plain.failMove = true;
    EXPECT_EQ(runEntry({"lumetry"}, plain.modes(), plain.err), 3);
    EXPECT_EQ(plain.calls, (std::vector<std::string>{"move", "app"}));
}

// A folder or a missing path reads as empty, so the same comparison before and after a run serves
// every case.
std::string bytesOf(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path)) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "--history-db" opens only nothing, an empty file or our own history; another
// program's database, a newer history or no path at all (an empty one
// included) stop the start with one line, and the file keeps every byte.
TEST(EntryTest, HistoryDbOpensOnlyOurOwnHistory)
{
    test::TempDir dir;
    const std::string theirs = dir.file("theirs.db");
    {
        // The inner block closes the connection before the file is looked at.
        auto db = SQLiteDatabase::open(theirs);
        db->exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
        db->exec("INSERT INTO notes (text) VALUES ('keep me')");
    }
    const std::string newer = dir.file("newer.sqlite");
    {
        auto db = SQLiteDatabase::open(newer);
        db->exec("CREATE TABLE samples (time REAL)");
        // With its samples table the file looks like a history; the version of 2 is what the
        // refusal names.
        db->setUserVersion(2);
    }
    const std::string ours = dir.file("ours.sqlite");
    {
        // Opening the store makes the file, and the end of the block closes it.
        HistoryStore store(ours);
    }
    const std::string empty = dir.file("empty.sqlite");
    // Leaves a file of zero bytes.
    std::ofstream(empty).close();

    struct Case {
        std::string path;
        int status;
        std::string err;
    } cases[] = {
        {theirs, 2, "--history-db refuses " + theirs + ": it isn't a Lumetry history\n"},
        {newer, 2, "--history-db refuses " + newer + ": History was written by a newer Lumetry (version 2)\n"},
        {dir.path().string(), 2, "--history-db refuses " + dir.path().string() + ": it isn't a Lumetry history\n"},
        {ours, 3, ""},
        {empty, 3, ""},
        {dir.file("new/history.sqlite"), 3, ""},
    };
    for (const Case& c : cases) {
        // Read before the run, to show that neither a refusal nor an accepted start changes the
        // file.
        const std::string before = bytesOf(c.path);
        Recorder r;
        EntryModes modes = r.modes();
        // The real check replaces the one from modes(); the application is still the recorder's,
        // so no store opens the file after it.
        modes.historyFile = HistoryFile::refusal;
        EXPECT_EQ(runEntry({"lumetry", "--history-db", c.path}, modes, r.err), c.status) << c.path;
        EXPECT_EQ(r.err.str(), c.err) << c.path;
        EXPECT_EQ(bytesOf(c.path), before) << c.path;
        // The check must leave no write-ahead log or index beside the file either.
        EXPECT_FALSE(std::filesystem::exists(c.path + "-wal")) << c.path;
        EXPECT_FALSE(std::filesystem::exists(c.path + "-shm")) << c.path;
    }

    // A history another program holds locked, readers shut out (sqlite3 in the
    // exclusive locking mode), can't be read: the line says so, not that it
    // isn't ours. Held in a rollback journal's exclusive transaction it can
    // be read, and opens; the app waits for the lock as for any busy file.
    const std::string held = dir.file("held.sqlite");
    {
        HistoryStore store(held);
    }
    const std::string journalled = dir.file("journalled.sqlite");
    {
        HistoryStore store(journalled);
    }
    // The temporary connection closes at the end of this statement, before the lock below is
    // taken.
    SQLiteDatabase::open(journalled)->exec("PRAGMA journal_mode = DELETE");
    // An empty message stands for a start that goes on, which the status check below turns into 3
    // in place of 2.
    for (const auto& [path, readers, err] :
         {std::tuple{held, test::HeldExclusive::Readers::shutOut,
                     "--history-db refuses " + held + ": another program holds it locked; try again once it lets go\n"},
          std::tuple{journalled, test::HeldExclusive::Readers::welcome, std::string()}}) {
        SCOPED_TRACE(path);
        // Named, so that the lock lasts through the run and goes before the next path's turn.
        test::HeldExclusive lock(path, readers);
        Recorder r;
        EntryModes modes = r.modes();
        modes.historyFile = HistoryFile::refusal;
        EXPECT_EQ(runEntry({"lumetry", "--history-db", path}, modes, r.err), err.empty() ? 3 : 2);
        EXPECT_EQ(r.err.str(), err);
    }

    // No path, an empty one, and an empty one with another switch after it, which must not be
    // taken for the path.
    for (const Arguments& args : {Arguments{"lumetry", "--history-db"}, Arguments{"lumetry", "--history-db", ""},
                                  Arguments{"lumetry", "--history-db", "", "--capture", "out"}}) {
        Recorder bare;
        EntryModes modes = bare.modes();
        modes.historyFile = HistoryFile::refusal;
        EXPECT_EQ(runEntry(args, modes, bare.err), 2) << args.size();
        EXPECT_EQ(bare.err.str(), "--history-db needs a path\n") << args.size();
        EXPECT_EQ(bare.calls, (std::vector<std::string>{"move"})) << args.size();
    }
}

// A refused start is said on `err` and handed, with the launch's arguments
// and status, to be shown where the user of a desktop launch looks; a start
// that goes on shows nothing.
TEST(EntryTest, ARefusedStartIsShownAsItIsWritten)
{
    test::TempDir dir;
    const std::string theirs = dir.file("theirs.db");
    SQLiteDatabase::open(theirs)->exec("CREATE TABLE notes (id INTEGER PRIMARY KEY)");
    const std::string ours = dir.file("ours.sqlite");
    struct Case {
        // The second case adds "--capture" after a refused file: the refusal comes out the same
        // and is passed on with the full arguments.
        Arguments args;
        std::string line;  // empty: the application starts
    } cases[] = {
        {{"lumetry", "--history-db", theirs}, "--history-db refuses " + theirs + ": it isn't a Lumetry history"},
        {{"lumetry", "--history-db", theirs, "--capture", "out"},
         "--history-db refuses " + theirs + ": it isn't a Lumetry history"},
        {{"lumetry", "--history-db"}, "--history-db needs a path"},
        {{"lumetry", "--history-db", ours}, ""},
        {{"lumetry"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Recorder r;
        EntryModes modes = r.modes();
        modes.historyFile = HistoryFile::refusal;
        std::vector<std::tuple<Arguments, std::string, int>> shown;
        // Collects what would be shown. The line arrives without the newline that `err` gets.
        modes.showRefusal = [&](const Arguments& args, const std::string& line, int status) {
            shown.emplace_back(args, line, status);
        };
        const int status = runEntry(c.args, modes, r.err);
        if (c.line.empty()) {
            EXPECT_EQ(status, 3);
            EXPECT_EQ(r.err.str(), "");
            EXPECT_TRUE(shown.empty());
            // The checks below are for refused starts.
            continue;
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(r.err.str(), c.line + "\n");
        // Shown once, not twice; the assertion also guards the index on the next line.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], std::tuple(c.args, c.line, 2));
    }
}

}  // namespace
}  // namespace lumetry
