#pragma once

#include <string>

namespace lumetry {

// The app leading one resource's verdict in a tick: its first contributor.
struct Lead {
    std::string appID;
    std::string name;
    std::string value;  // the reading as the verdict words it

    bool operator==(const Lead&) const = default;
};

}  // namespace lumetry
