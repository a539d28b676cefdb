/*
 * Compiles SQL on a shared connection, reads columns of the current row and finalizes the
 * statement at the end.
 */
#include "store/SQLiteStatement.h"

#include "store/SQLiteDatabase.h"

#include <sqlite3.h>

namespace lumetry {

SQLiteStatement::SQLiteStatement(std::shared_ptr<SQLiteDatabase> database, const std::string& sql)
    : database_(std::move(database))
{
    if (sqlite3_prepare_v2(database_->handle(), sql.c_str(), -1, &handle_, nullptr) != SQLITE_OK) {
        // Taken before the finalize, as later calls on the connection can replace its code and
        // message. The destructor doesn't run after this throw.
        SQLiteError error = database_->lastError();
        sqlite3_finalize(handle_);
        handle_ = nullptr;
        throw error;
    }
}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(handle_); }

double SQLiteStatement::real(int column) const { return sqlite3_column_double(handle_, column); }

std::int64_t SQLiteStatement::integer(int column) const { return sqlite3_column_int64(handle_, column); }

std::string SQLiteStatement::text(int column) const
{
    // SQLite owns these bytes and may free them at the next step, hence the copy.
    const unsigned char* bytes = sqlite3_column_text(handle_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes)) : std::string();
}

bool SQLiteStatement::isNull(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

}  // namespace lumetry
