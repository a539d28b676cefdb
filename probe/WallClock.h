#pragma once

#include "core/base/Date.h"

namespace lumetry::WallClock {

// The one reading of the wall clock: what every "now" of the running program
// is, unless a test hands in its own.
Date now();

}  // namespace lumetry::WallClock
