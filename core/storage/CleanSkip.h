#pragma once

#include <string>

namespace lumetry {

// An entry left alone because what uses it is running ("Xcode is open").
struct CleanSkip {
    std::string name;
    std::string reason;

    bool operator==(const CleanSkip&) const = default;
};

}  // namespace lumetry
