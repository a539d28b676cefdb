#pragma once

#include <stdexcept>
#include <string>

namespace lumetry {

// The error of every failing SQLite call: the connection's result code and message.
class SQLiteError : public std::runtime_error {
public:
    SQLiteError(int code, std::string message);

    int code() const { return code_; }
    // Another connection holds the file (busy or locked), not that it is
    // damaged or no database at all.
    bool isBusy() const;
    const std::string& message() const { return message_; }

private:
    int code_;
    std::string message_;
};

}  // namespace lumetry
