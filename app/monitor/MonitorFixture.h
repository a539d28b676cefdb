#pragma once

#include <memory>
#include <vector>

#include "core/base/Date.h"
#include "core/health/Snapshot.h"

namespace lumetry {

class LiveModel;

// Sample data for the Monitor and the tray panel: seventeen and a half
// minutes of synthetic readings on battery, ending inside a memory peak.
namespace MonitorFixture {

// The 211 readings, oldest first, the last at `now`.
std::vector<Snapshot> snapshots(Date now);
// A live model replaying them; it never reads the machine.
std::unique_ptr<LiveModel> model(Date now);

}  // namespace MonitorFixture

}  // namespace lumetry
