#include "store/HistoryFile.h"

#include "probe/OwnerOnly.h"
#include "probe/linux/LockHolders.h"
#include "store/HistoryFileLock.h"
#include "store/HistoryStore.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteError.h"
#include "store/Schema.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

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

std::optional<std::string> resolved(const std::string& path)
{
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

Place placeOf(const std::string& path)
{
    std::string file = path;
    while (file.size() > 1 && file.back() == '/') file.pop_back();
    const std::string::size_type slash = file.rfind('/');
    return {.folder = slash == std::string::npos ? "."
                      : slash == 0               ? "/"
                                                 : file.substr(0, slash),
            .name = file.substr(slash == std::string::npos ? 0 : slash + 1)};
}

std::optional<std::string> realPath(const std::string& path)
{
    std::string file = path;
    while (file.size() > 1 && file.back() == '/') file.pop_back();
    if (std::optional<std::string> real = resolved(file)) return real;
    if (file.empty()) return std::nullopt;
    const Place place = placeOf(file);
    std::optional<std::string> real = resolved(place.folder);
    if (real) *real += (real->back() == '/' ? "" : "/") + place.name;
    return real;
}

Found inspect(const std::string& path)
{
    // Its log and the file it logs lie beside the file a link leads to.
    const std::string file = realPath(path).value_or(path);
    std::error_code error;
    const fs::path target(file);
    const fs::file_status status = fs::status(target, error);
    if (!fs::exists(status)) return {fs::is_symlink(fs::symlink_status(target, error)) ? Kind::foreign : Kind::none};
    if (!fs::is_regular_file(status)) return {Kind::foreign};
    if (fs::file_size(target, error) == 0 && !error) return {Kind::empty};
    const bool logged = fs::exists(file + "-wal", error);
    try {
        auto db = logged ? SQLiteDatabase::openReadOnly(file) : SQLiteDatabase::openImmutable(file);
        if (wholeSchemaIsOurs(*db)) return {Kind::ours};
        if (const auto newer = newerVersion(*db)) return {Kind::newer, *newer};
    } catch (const SQLiteError& failed) {
        if (failed.isBusy()) return {Kind::busy};
    } catch (const std::exception&) {}
    return {Kind::foreign};
}

std::optional<std::string> strayBeside(const std::string& path)
{
    const std::string file = realPath(path).value_or(path);
    for (const auto& [suffix, what] : {std::pair{"-wal", "History's log"}, std::pair{"-shm", "History's log index"}}) {
        const std::string beside = file + suffix;
        struct stat st {};
        if (::lstat(beside.c_str(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT) continue;
            return std::string(what) + ", " + beside + ", can't be looked at (" + std::strerror(error) + ")";
        }
        const char* why = S_ISLNK(st.st_mode)        ? "it is a link"
                          : !S_ISREG(st.st_mode)     ? "it is not a plain file"
                          : st.st_uid != ::geteuid() ? OwnerOnly::anotherUsers
                                                     : nullptr;
        // History closed for the run comes back only at the next start.
        if (why)
            return std::string(what) + ", " + beside + ", can't be used (" + why +
                   "); remove it and start Lumetry again";
    }
    return std::nullopt;
}

namespace {

// The first of the history, its log and its index whose lock holders other
// than this process `say` something of, with what it says.
std::optional<std::string> sayOfLocks(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string&, const std::vector<LockHolders::Holder>&)>& say)
{
    const std::string file = realPath(path).value_or(path);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string name = file + suffix;
        std::vector<LockHolders::Holder> holders = LockHolders::of(name, {.everyLock = true});
        // This process's own connections and lock.
        std::erase_if(holders, [](const LockHolders::Holder& h) { return h.pid == ::getpid(); });
        if (std::optional<std::string> said = say(name, holders)) return said;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> lockedBySomeoneElse(const std::string& path)
{
    return sayOfLocks(
        path,
        [](const std::string& name, const std::vector<LockHolders::Holder>& holders) -> std::optional<std::string> {
            if (!LockHolders::heldBySomeoneElse(holders)) return std::nullopt;
            return name + " is locked by " + LockHolders::described(holders) +
                   "; start Lumetry again once they let go of it, or after restarting the computer";
        });
}

std::optional<std::string> lockedUnseen(const std::string& path)
{
    return sayOfLocks(
        path,
        [](const std::string& name, const std::vector<LockHolders::Holder>& holders) -> std::optional<std::string> {
            const std::optional<LockHolders::Holder> holder = LockHolders::ours(holders);
            if (!holder || !holder->unseen) return std::nullopt;
            return name + " is locked by " + LockHolders::described(holders) + LockHolders::unseenMayBeAnotherUsers();
        });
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
    // Another name of a file a running Lumetry records into, whose log lies
    // beside that name: what it holds can't be read here, but the launch
    // meets that Lumetry's lock and hands over to it.
    if (HistoryFileLock::isHeld(path)) return std::nullopt;
    return "--history-db refuses " + path + ": it isn't a Lumetry history";
}

}  // namespace lumetry::HistoryFile
