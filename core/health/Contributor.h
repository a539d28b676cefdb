#pragma once

#include <optional>
#include <string>

namespace lumetry {

// One app named in a resource verdict.
struct Contributor {
    std::string appID;
    std::string name;
    std::string value;  // already formatted
    std::optional<std::string> detail;

    bool operator==(const Contributor&) const = default;
};

}  // namespace lumetry
