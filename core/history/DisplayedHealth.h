#pragma once

#include <map>
#include <set>

#include "core/health/Health.h"
#include "core/health/Resource.h"

namespace lumetry {

// The health the application showed for each resource in one tick.
using DisplayedHealth = std::map<Resource, Health>;

// Whether `r` was shown as a problem in a tick that had a reading for it.
inline bool shownRed(const DisplayedHealth& displayed, Resource r, const std::set<Resource>& unavailable)
{
    const auto shown = displayed.find(r);
    return shown != displayed.end() && shown->second == Health::problem && !unavailable.contains(r);
}

}  // namespace lumetry
