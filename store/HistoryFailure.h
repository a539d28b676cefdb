#pragma once

#include <stdexcept>
#include <string>

namespace lumetry {

// Why history could not answer: the text that closed it, or "History isn't open".
class HistoryFailure : public std::runtime_error {
public:
    explicit HistoryFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lumetry
