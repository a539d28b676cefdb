#pragma once

#include "probe/FileSource.h"
#include "probe/linux/SystemRoots.h"

namespace lumetry::LowPowerMode {

// On when the firmware's platform profile is "low-power", or when every
// cpufreq policy prefers "power" (what a power-saver profile sets). Off when
// neither can be read.
bool read(const FileSource& files, const SystemRoots& roots);

}  // namespace lumetry::LowPowerMode
