#pragma once

#include <map>

#include "core/health/Health.h"
#include "core/health/Resource.h"

namespace lumetry {

// The health the application showed for each resource in one tick.
using DisplayedHealth = std::map<Resource, Health>;

}  // namespace lumetry
