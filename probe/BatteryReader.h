#pragma once

#include <optional>
#include <vector>

#include "core/health/BatteryReading.h"
#include "probe/PowerSourceDescription.h"

namespace lumetry::BatteryReader {

// The first source, in the given order, that is a present internal battery
// with a current capacity and a maximum of at least 1; absent when none is.
std::optional<BatteryReading> read(const std::vector<PowerSourceDescription>& sources);

}  // namespace lumetry::BatteryReader
