#pragma once

#include <vector>

#include "core/storage/SizeNode.h"
#include "core/storage/SunburstArc.h"

namespace lumetry {

// Lays the tree below a focus folder out as concentric rings: each item gets
// a sweep in proportion to its bytes inside its parent's arc. Draws nothing
// and keeps no state between calls.
namespace SunburstLayout {

// The most degrees one folder that could not be opened gets.
inline constexpr double lockedDegrees = 2.0;

// Sorted by ring, then start, then id.
std::vector<SunburstArc> arcs(const SizeNode& focus, int maxRings, double minDegrees);

}  // namespace SunburstLayout
}  // namespace lumetry
