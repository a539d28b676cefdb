#include "store/SQLiteDatabase.h"

#include "store/BusyWait.h"

#include <sqlite3.h>

namespace lumetry {

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::open(const std::string& path)
{
    return open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::openReadOnly(const std::string& path)
{
    return open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::openImmutable(const std::string& path)
{
    // A file name URI: every byte outside the unreserved set is percent-encoded.
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                          c == '-' || c == '_' || c == '.' || c == '~';
        if (keep) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += "?immutable=1";
    return open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::open(const std::string& path, int flags)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        // Without a handle SQLite could allocate nothing; report what it said.
        SQLiteError error = handle ? SQLiteError(sqlite3_errcode(handle), sqlite3_errmsg(handle))
                                   : SQLiteError(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
        sqlite3_close_v2(handle);
        throw error;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    return std::shared_ptr<SQLiteDatabase>(new SQLiteDatabase(handle));
}

SQLiteDatabase::~SQLiteDatabase()
{
    for (const auto& [sql, statement] : kept_) sqlite3_finalize(statement);
    sqlite3_close_v2(handle_);
}

void SQLiteDatabase::waitWith(std::shared_ptr<BusyWait> wait)
{
    busyWait_ = std::move(wait);
    if (busyWait_)
        sqlite3_busy_handler(handle_, &BusyWait::handle, busyWait_.get());
    else
        sqlite3_busy_timeout(handle_, busyTimeoutMs);
}

SQLiteError SQLiteDatabase::lastError() const
{
    const char* message = sqlite3_errmsg(handle_);
    return SQLiteError(sqlite3_errcode(handle_), message ? message : "");
}

void SQLiteDatabase::exec(const std::string& sql)
{
    if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw lastError();
}

sqlite3_stmt* SQLiteDatabase::kept(const std::string& sql)
{
    if (const auto found = kept_.find(sql); found != kept_.end()) return found->second;
    // Text with values written into it never repeats; such statements must
    // not pile up.
    if (kept_.size() >= 64) {
        for (const auto& [text, statement] : kept_) sqlite3_finalize(statement);
        kept_.clear();
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(handle_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        SQLiteError error = lastError();
        sqlite3_finalize(statement);
        throw error;
    }
    kept_.emplace(sql, statement);
    return statement;
}

std::int64_t SQLiteDatabase::changes() const { return sqlite3_changes64(handle_); }

void SQLiteDatabase::run(const std::string& sql, const std::vector<SQLiteValue>& values)
{
    sqlite3_stmt* statement = kept(sql);
    // Reset after every use, failed or not: a kept statement holds no lock
    // and no values between runs.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset()
        {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset{statement};
    bind(statement, values);
    for (int result = sqlite3_step(statement); result != SQLITE_DONE; result = sqlite3_step(statement))
        if (result != SQLITE_ROW) throw lastError();
}

void SQLiteDatabase::bind(sqlite3_stmt* stmt, const std::vector<SQLiteValue>& values)
{
    int index = 1;
    for (const SQLiteValue& value : values) {
        int result = SQLITE_OK;
        if (const auto* i = std::get_if<std::int64_t>(&value.value))
            result = sqlite3_bind_int64(stmt, index, *i);
        else if (const auto* d = std::get_if<double>(&value.value))
            result = sqlite3_bind_double(stmt, index, *d);
        else if (const auto* s = std::get_if<std::string>(&value.value))
            // Length -1: a text stops at its first zero character.
            result = sqlite3_bind_text(stmt, index, s->c_str(), -1, SQLITE_TRANSIENT);
        else
            result = sqlite3_bind_null(stmt, index);
        if (result != SQLITE_OK) throw lastError();
        ++index;
    }
}

std::unique_ptr<SQLiteStatement> SQLiteDatabase::prepare(const std::string& sql, const std::vector<SQLiteValue>& values)
{
    auto statement = std::make_unique<SQLiteStatement>(shared_from_this(), sql);
    bind(*statement, values);
    return statement;
}

bool SQLiteDatabase::step(SQLiteStatement& statement)
{
    const int result = sqlite3_step(statement.handle());
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw lastError();
}

void SQLiteDatabase::setUserVersion(std::int64_t version) { exec("PRAGMA user_version = " + std::to_string(version)); }

void SQLiteDatabase::transaction(const std::function<void()>& body)
{
    // Inside a transaction already, the body is a savepoint of it: still
    // undone whole when it fails, and committed with the outer one.
    const bool nested = sqlite3_get_autocommit(handle_) == 0;
    // Kept prepared like any other statement: a day seeded in one transaction
    // opens a savepoint per tick, and parsing these again each time showed up.
    run(nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE", {});
    try {
        body();
        run(nested ? "RELEASE nested" : "COMMIT", {});
    } catch (...) {
        // A failed rollback is dropped: the caller needs the error that caused it.
        sqlite3_exec(handle_, nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace lumetry
