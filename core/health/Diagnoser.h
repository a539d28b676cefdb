#pragma once

#include <optional>
#include <vector>

#include "core/health/AppUsage.h"
#include "core/health/Health.h"
#include "core/health/Resource.h"
#include "core/health/Snapshot.h"
#include "core/health/SnapshotWindow.h"
#include "core/health/Stabilizer.h"
#include "core/health/Thresholds.h"
#include "core/health/Tip.h"
#include "core/health/Verdict.h"

namespace lumetry {

// Judges the five resources of a window against one set of thresholds.
struct Diagnoser {
    Thresholds thresholds = Thresholds::standard;

    // One health per resource; empty for an empty window. A resource the
    // newest snapshot did not measure is ok.
    HealthMap health(const SnapshotWindow& window) const;
    Health health(Resource resource, const SnapshotWindow& window, const Snapshot& latest) const;

    // CPU busy share of the last minute, rounded to hundredths (halves to even).
    double busyAverage(const SnapshotWindow& window) const;
    // The app that has kept a core busy through the single-app look-back.
    std::optional<AppUsage> cpuHog(const SnapshotWindow& window) const;
    // Whether memory moved to or from disk within the swap look-back.
    bool swapMoved(const SnapshotWindow& window) const;
    std::vector<Tip> tips(const SnapshotWindow& window) const;

    // The verdict worded for the displayed health; none for an empty window.
    std::optional<Verdict> verdict(const SnapshotWindow& window, const HealthMap& displayed) const;
};

}  // namespace lumetry
