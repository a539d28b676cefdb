#include "store/HistoryFile.h"

#include "store/HistoryStore.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteError.h"
#include "store/Schema.h"

#include <algorithm>
#include <filesystem>

namespace lumetry::HistoryFile {

namespace fs = std::filesystem;

namespace {

std::int64_t userVersion(SQLiteDatabase& db)
{
    return db.query("PRAGMA user_version", {}, [](const SQLiteStatement& s) { return std::optional(s.integer(0)); })
        .at(0);
}

// Exactly the tables and indexes this version creates, at this version.
// Another program's database with a "samples" table is not ours.
bool wholeSchemaIsOurs(SQLiteDatabase& db)
{
    if (userVersion(db) != HistoryStore::schemaVersion) return false;
    // SQLite keeps each statement as it was written; its own tables and
    // automatic indexes are no part of ours.
    auto found = db.query("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND substr(name, 1, 7) <> 'sqlite_'", {},
                          [](const SQLiteStatement& s) { return std::optional(s.text(0)); });
    auto expected = Schema::createStatements();
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    return found == expected;
}

// A later version's history: a higher user_version and our samples table.
std::optional<std::int64_t> newerVersion(SQLiteDatabase& db)
{
    const std::int64_t version = userVersion(db);
    const auto tables = db.query("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'samples'", {},
                                 [](const SQLiteStatement& s) { return std::optional(s.integer(0)); });
    if (version > HistoryStore::schemaVersion && tables.at(0) > 0) return version;
    return std::nullopt;
}

}  // namespace

Found inspect(const std::string& path)
{
    std::error_code error;
    const fs::path target(path);
    const fs::file_status status = fs::status(target, error);
    if (!fs::exists(status)) return {fs::is_symlink(fs::symlink_status(target, error)) ? Kind::foreign : Kind::none};
    if (!fs::is_regular_file(status)) return {Kind::foreign};
    if (fs::file_size(target, error) == 0 && !error) return {Kind::empty};
    const bool logged = fs::exists(path + "-wal", error);
    try {
        auto db = logged ? SQLiteDatabase::openReadOnly(path) : SQLiteDatabase::openImmutable(path);
        if (wholeSchemaIsOurs(*db)) return {Kind::ours};
        if (const auto newer = newerVersion(*db)) return {Kind::newer, *newer};
    } catch (const SQLiteError& failed) {
        if (failed.isBusy()) return {Kind::busy};
    } catch (const std::exception&) {}
    return {Kind::foreign};
}

std::optional<std::string> refusal(const std::string& path)
{
    const Found found = inspect(path);
    switch (found.kind) {
        case Kind::none:
        case Kind::empty:
        case Kind::ours: return std::nullopt;
        case Kind::newer:
            return "--history-db refuses " + path + ": History was written by a newer Lumetry (version " +
                   std::to_string(found.version) + ")";
        case Kind::busy:
            return "--history-db refuses " + path + ": another program holds it locked; try again once it lets go";
        case Kind::foreign: break;
    }
    return "--history-db refuses " + path + ": it isn't a Lumetry history";
}

}  // namespace lumetry::HistoryFile
