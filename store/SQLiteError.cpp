/*
 * Builds the what() text and tells lock conflicts from other failures.
 */
#include "store/SQLiteError.h"

#include <sqlite3.h>

namespace lumetry {

SQLiteError::SQLiteError(int code, std::string message)
    : std::runtime_error("SQLite error " + std::to_string(code) + ": " + message),
      code_(code),
      message_(std::move(message))
{}

bool SQLiteError::isBusy() const
{
    // Extended codes keep the primary one in the low byte: 517 & 0xff is 5, SQLITE_BUSY.
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace lumetry
