#pragma once

#include <string>

#include "core/health/Resource.h"

namespace lumetry {

// One app's share of one resource's slow time over a period.
struct CauseTotal {
    Resource resource = Resource::memory;
    std::string appID;
    std::string name;  // the last one seen in the period
    double seconds = 0;

    bool operator==(const CauseTotal&) const = default;
};

}  // namespace lumetry
