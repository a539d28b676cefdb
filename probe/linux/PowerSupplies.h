#pragma once

#include <vector>

#include "probe/FileSource.h"
#include "probe/PowerSourceDescription.h"
#include "probe/linux/SystemRoots.h"

namespace lumetry::PowerSupplies {

// The supplies of /sys/class/power_supply in name order, described the way
// the battery reader expects. A battery of scope "Device" (a mouse, a
// headset) is not the machine's own.
std::vector<PowerSourceDescription> read(const FileSource& files, const SystemRoots& roots);

}  // namespace lumetry::PowerSupplies
