#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace lumetry {

// What a query or clearing hands back on the main thread: a value, or the
// description of the error it met.
template <class T>
class HistoryResult {
public:
    static HistoryResult success(T value) { return HistoryResult(std::move(value), {}); }
    static HistoryResult failure(std::string error) { return HistoryResult(std::nullopt, std::move(error)); }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    const std::string& error() const { return error_; }

private:
    HistoryResult(std::optional<T> value, std::string error) : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    std::string error_;
};

// The result of an operation with nothing to return.
using HistoryDone = HistoryResult<std::monostate>;

}  // namespace lumetry
