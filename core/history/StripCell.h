#pragma once

#include <optional>

#include "core/base/Date.h"
#include "core/health/Health.h"

namespace lumetry {

// One cell of a resource's status strip.
struct StripCell {
    Date start;
    Date end;                      // start plus the range's bucket
    std::optional<Health> health;  // worst in the cell; none without a point

    bool operator==(const StripCell&) const = default;
};

}  // namespace lumetry
