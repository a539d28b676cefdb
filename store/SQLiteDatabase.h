#pragma once

#include "store/SQLiteError.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace lumetry {

class BusyWait;

// One SQLite connection, shared by the store and every live statement; closed when
// the last holder lets go. Opened without SQLite's mutex: one thread at a time.
class SQLiteDatabase : public std::enable_shared_from_this<SQLiteDatabase> {
public:
    static constexpr int busyTimeoutMs = 2000;

    // Opens or creates the file read-write with a busy timeout of 2000 ms.
    static std::shared_ptr<SQLiteDatabase> open(const std::string& path);
    // Opens an existing file for reading only, to look at it without changing it.
    static std::shared_ptr<SQLiteDatabase> openReadOnly(const std::string& path);
    // Reads the file as it lies on disk, taking no lock and leaving no journal
    // or index beside it: for a file that can't be opened the usual way, such
    // as one in a folder without write access. Changes in a write-ahead log
    // are not seen.
    static std::shared_ptr<SQLiteDatabase> openImmutable(const std::string& path);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // SQL without parameters whose rows nobody reads.
    void exec(const std::string& sql);
    // One statement with positional parameters; its rows are ignored. Prepared
    // once per connection and kept: writes repeat the same few statements.
    void run(const std::string& sql, const std::vector<SQLiteValue>& values);
    // One statement; `reader` turns the current row into an optional row (absent skips it)
    // or throws, which ends the query with that error.
    template <class Reader>
    auto query(const std::string& sql, const std::vector<SQLiteValue>& values, Reader&& reader)
    {
        using Row = typename std::invoke_result_t<Reader&, const SQLiteStatement&>::value_type;
        std::vector<Row> rows;
        forEachRow(sql, values, [&](const SQLiteStatement& statement) {
            if (std::optional<Row> row = reader(statement)) rows.push_back(std::move(*row));
        });
        return rows;
    }
    // One statement; `visit` sees each row in turn (to read it in place) or throws, which
    // ends the query with that error.
    template <class Visitor>
    void forEachRow(const std::string& sql, const std::vector<SQLiteValue>& values, Visitor&& visit)
    {
        SQLiteStatement statement(shared_from_this(), sql);
        bind(statement, values);
        while (step(statement)) visit(static_cast<const SQLiteStatement&>(statement));
    }
    // A statement prepared and bound, for a caller that steps it itself: its first
    // step fixes what the statement sees, and the rest may follow on another thread.
    std::unique_ptr<SQLiteStatement> prepare(const std::string& sql, const std::vector<SQLiteValue>& values);
    // True on a row, false when done; throws on anything else.
    bool step(SQLiteStatement& statement);
    void setUserVersion(std::int64_t version);
    // Rows changed by the last INSERT, UPDATE or DELETE of this connection.
    std::int64_t changes() const;
    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT, or in a savepoint when a
    // transaction is already open; any failure rolls back and is rethrown.
    void transaction(const std::function<void()>& body);

    // Waits for a file another connection holds as `wait` says, in place of
    // the plain busy timeout.
    void waitWith(std::shared_ptr<BusyWait> wait);

    // The connection's current result code and message.
    SQLiteError lastError() const;
    sqlite3* handle() const { return handle_; }

private:
    explicit SQLiteDatabase(sqlite3* handle) : handle_(handle) {}
    static std::shared_ptr<SQLiteDatabase> open(const std::string& path, int flags);
    void bind(SQLiteStatement& statement, const std::vector<SQLiteValue>& values) { bind(statement.handle(), values); }
    void bind(sqlite3_stmt* statement, const std::vector<SQLiteValue>& values);
    sqlite3_stmt* kept(const std::string& sql);

    sqlite3* handle_;
    std::shared_ptr<BusyWait> busyWait_;
    // run's prepared statements by their text, finalized before the connection closes.
    std::unordered_map<std::string, sqlite3_stmt*> kept_;
};

}  // namespace lumetry
