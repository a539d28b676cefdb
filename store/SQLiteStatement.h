#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3_stmt;

namespace lumetry {

class SQLiteDatabase;

// One prepared statement, used for one operation and finalized when it goes.
// Column accessors read the current row by 0-based index.
class SQLiteStatement {
public:
    SQLiteStatement(std::shared_ptr<SQLiteDatabase> database, const std::string& sql);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    double real(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;  // a NULL text reads as ""
    bool isNull(int column) const;
    // A NULL test and a read in one look at the column, for wide rows.
    std::optional<double> optionalReal(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

    sqlite3_stmt* handle() const { return handle_; }
    SQLiteDatabase& database() const { return *database_; }

private:
    std::shared_ptr<SQLiteDatabase> database_;
    sqlite3_stmt* handle_ = nullptr;
};

}  // namespace lumetry
