#pragma once

#include <string>
#include <vector>

#include "core/health/Contributor.h"
#include "core/health/Health.h"
#include "core/health/Resource.h"

namespace lumetry {

// One resource's health in words.
struct ResourceVerdict {
    Resource resource = Resource::memory;
    Health health = Health::ok;
    std::string headline;
    std::string shortStatus;
    std::string reason;
    std::vector<Contributor> contributors;  // at most three, most first
    std::vector<std::string> advice;        // empty when healthy

    bool operator==(const ResourceVerdict&) const = default;
};

}  // namespace lumetry
