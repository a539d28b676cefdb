#pragma once

#include <string>

namespace lumetry {

// One app's share of all the energy counted in a battery session.
struct EnergyShare {
    std::string appID;
    std::string name;
    double share = 0;  // 0 to 1

    bool operator==(const EnergyShare&) const = default;
};

}  // namespace lumetry
