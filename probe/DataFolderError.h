#pragma once

#include <stdexcept>
#include <string>

namespace lumetry {

// A failed operation on the data folder; what() is the system's description.
class DataFolderError : public std::runtime_error {
public:
    explicit DataFolderError(const std::string& description) : std::runtime_error(description) {}
};

}  // namespace lumetry
