#pragma once

#include <stdexcept>
#include <string>

namespace lumetry {

// A history file this version cannot use; the text is shown as is.
class HistoryStoreError : public std::runtime_error {
public:
    explicit HistoryStoreError(const std::string& description) : std::runtime_error(description) {}
};

}  // namespace lumetry
