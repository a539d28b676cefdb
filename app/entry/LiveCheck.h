#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/health/Snapshot.h"
#include "core/health/Stabilizer.h"

namespace lumetry {

class SystemReader;

// "--check": one live diagnosis of the machine on standard output, without
// any window. Uses no Qt, so it runs before (and without) an application.
namespace LiveCheck {

// Reads the machine, waits 2 seconds, reads again and prints the diagnosis
// of that interval to standard output. Never throws.
void run();

// The same with the reader, the wait and the output supplied.
void run(SystemReader& reader, const std::function<void()>& wait, std::ostream& out);

// The printed lines for one snapshot and the health of each resource.
std::vector<std::string> lines(const Snapshot& snapshot, const HealthMap& health);

inline constexpr const char* noSnapshotLine = "No snapshot: the second reading failed.";

}  // namespace LiveCheck

}  // namespace lumetry
