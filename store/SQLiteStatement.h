#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <sqlite3.h>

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
    // A read and a NULL test, inline for wide rows: NULL reads as 0, so only a zero
    // needs the second look at the column.
    std::optional<double> optionalReal(int column) const
    {
        const double value = sqlite3_column_double(handle_, column);
        if (value == 0.0 && sqlite3_column_type(handle_, column) == SQLITE_NULL) return std::nullopt;
        return value;
    }
    std::optional<std::int64_t> optionalInteger(int column) const
    {
        const std::int64_t value = sqlite3_column_int64(handle_, column);
        if (value == 0 && sqlite3_column_type(handle_, column) == SQLITE_NULL) return std::nullopt;
        return value;
    }

    sqlite3_stmt* handle() const { return handle_; }
    SQLiteDatabase& database() const { return *database_; }

private:
    std::shared_ptr<SQLiteDatabase> database_;
    sqlite3_stmt* handle_ = nullptr;
};

}  // namespace lumetry
