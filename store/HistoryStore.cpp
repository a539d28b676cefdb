#include "store/HistoryStore.h"

#include "probe/PrivateFolders.h"
#include "store/HistoryFile.h"
#include "store/HistoryStoreError.h"
#include "store/SQLiteError.h"
#include "store/Schema.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace lumetry {

HistoryStore::HistoryStore(std::string path, std::shared_ptr<BusyWait> busyWait)
    : path_(std::move(path)), busyWait_(std::move(busyWait))
{
    // SQLite would take an empty name for a private temporary database that
    // vanishes at close: history would seem to work and keep nothing.
    if (path_.empty())
        throw std::filesystem::filesystem_error("Couldn't open the history file", path_,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    // Missing folders are made private: history tells which apps ran and when.
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (const int error = makePrivateFolders(parent.native()))
        throw std::filesystem::filesystem_error("Couldn't create the folder", parent,
                                                std::error_code(error, std::generic_category()));
    // Only a log and index SQLite can use as such, never one that holds it.
    if (const std::optional<std::string> stray = HistoryFile::strayBeside(path_)) throw HistoryStoreError(*stray);
    db_ = SQLiteDatabase::open(path_);
    try {
        if (busyWait_) db_->waitWith(busyWait_);
        // Refused before anything is set: switching the journal mode would
        // already rewrite the header of a file that is not ours to change.
        refuseNewerVersion();
        db_->exec("PRAGMA journal_mode = WAL");
        db_->exec("PRAGMA synchronous = NORMAL");
        // The write-ahead log is cut back to 4 MiB whenever it starts over, so a
        // large write doesn't leave its size behind for the rest of the run.
        db_->exec("PRAGMA journal_size_limit = 4194304");
        // Long ranges read tens of megabytes; mapped pages are read in place instead of copied.
        db_->exec("PRAGMA mmap_size = 268435456");
        migrate();
    } catch (const SQLiteError& error) {
        // Asked while this connection is open: closing it as the last one
        // removes the log and its index, and with them the lock someone else
        // holds on a byte of the index ("locking protocol").
        if (const std::optional<std::string> theirs = HistoryFile::lockedBySomeoneElse(path_))
            throw HistoryStoreError(*theirs);
        // That error closes history whoever holds the byte. One whose process
        // /proc doesn't show (hidepid hides other users') may be another
        // user's: said so, with what frees it.
        if ((error.code() & 0xff) == SQLITE_PROTOCOL)
            if (const std::optional<std::string> unseen = HistoryFile::lockedUnseen(path_))
                throw HistoryStoreError(*unseen);
        throw;
    }
}

void HistoryStore::refuseNewerVersion()
{
    const std::int64_t version = integer("PRAGMA user_version");
    if (version > schemaVersion)
        throw HistoryStoreError("History was written by a newer Lumetry (version " + std::to_string(version) + ")");
}

void HistoryStore::migrate()
{
    const std::int64_t version = integer("PRAGMA user_version");
    if (version == schemaVersion) return;
    db_->transaction([&] {
        for (const std::string& statement : Schema::createStatements()) db_->exec(statement);
        db_->setUserVersion(schemaVersion);
    });
}

}  // namespace lumetry
