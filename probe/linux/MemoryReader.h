#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "probe/FileSource.h"
#include "probe/SystemSource.h"
#include "probe/linux/SystemRoots.h"

namespace lumetry::MemoryReader {

// The memory group from meminfo and vmstat. Absent only when one of those
// files or MemTotal, MemFree, AnonPages, pswpin, pswpout is missing; the
// optional sources (swaps, pressure, zram, Zswap) never fail the group.
// Swap traffic and swap used count only real devices and files: pages moved
// through zram are taken off pswpin and pswpout (never below zero) and zram
// entries of /proc/swaps are left out.
std::optional<MemoryCounters> read(const FileSource& files, const SystemRoots& roots, std::uint64_t pageSize);

// Level 1 normal, 2 warning, 4 critical from the PSI text of
// /proc/pressure/memory (empty when there is none) and the share of memory
// still available (absent when unknown).
int pressureLevel(std::string_view psi, std::optional<double> availableShare);

}  // namespace lumetry::MemoryReader
