#pragma once

#include <optional>
#include <string>

#include "probe/FileSource.h"
#include "probe/SystemSource.h"
#include "probe/linux/SystemRoots.h"

namespace lumetry::DiskReader {

// Space a normal user may still write, and the capacity, of the volume
// holding `path`.
std::optional<VolumeSpace> space(const std::string& path);

// Bytes read and written since boot, summed over the whole disks in
// /sys/block that have a device (no loop, ram, zram, dm or md devices, and
// partitions are not listed there, so nothing counts twice). Absent when no
// such disk has a readable stat file.
std::optional<DiskTotals> totals(const FileSource& files, const SystemRoots& roots);

}  // namespace lumetry::DiskReader
