#pragma once

#include <string>

namespace lumetry {

// An entry left alone: because what uses it is running ("Xcode is open"),
// or because the removal would refuse it, with the removal's own reason.
struct CleanSkip {
    std::string name;
    std::string reason;
    bool refused = false;

    bool operator==(const CleanSkip&) const = default;
};

}  // namespace lumetry
