#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/health/AppUsage.h"
#include "core/health/Diagnoser.h"
#include "core/health/Health.h"
#include "core/health/ResourceVerdict.h"
#include "core/health/Snapshot.h"
#include "core/health/SnapshotWindow.h"
#include "core/health/Thresholds.h"

namespace lumetry::Advice {

// Each resource in words for the displayed health, with the numbers of the
// newest snapshot. Contributors are listed at every health; advice only when
// the resource is not healthy.
ResourceVerdict memory(Health health, const Snapshot& snapshot);
ResourceVerdict cpu(Health health, const Snapshot& snapshot, const SnapshotWindow& window, const Diagnoser& diagnoser);
ResourceVerdict diskSpace(Health health, const Snapshot& snapshot, const Thresholds& thresholds);
ResourceVerdict diskActivity(Health health, const Snapshot& snapshot, const SnapshotWindow& window,
                             const Thresholds& thresholds);
ResourceVerdict heat(Health health, const Snapshot& snapshot);

// The first three apps whose key is above 0, largest key first; ties keep list order.
std::vector<AppUsage> topApps(const Snapshot& snapshot, const std::function<double(const AppUsage&)>& key);

std::string quitLine(const AppUsage& app);
std::string systemLine(const AppUsage& app);
// The advice line of the app inspector.
std::string appHelp(const AppUsage& app);

}  // namespace lumetry::Advice
