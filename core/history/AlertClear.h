#pragma once

#include "core/base/Date.h"
#include "core/health/Resource.h"

namespace lumetry {

// Every stored, still uncleared alert of `resource` is cleared at `at`.
struct AlertClear {
    Resource resource = Resource::memory;
    Date at;

    bool operator==(const AlertClear&) const = default;
};

}  // namespace lumetry
