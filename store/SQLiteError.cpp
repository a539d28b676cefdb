#include "store/SQLiteError.h"

namespace lumetry {

SQLiteError::SQLiteError(int code, std::string message)
    : std::runtime_error("SQLite error " + std::to_string(code) + ": " + message),
      code_(code),
      message_(std::move(message))
{}

}  // namespace lumetry
