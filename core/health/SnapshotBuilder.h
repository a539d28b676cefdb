#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/health/AppGrouper.h"
#include "core/health/Snapshot.h"
#include "core/health/SystemSample.h"

namespace lumetry {

// Turns each new reading, with the one before it, into a snapshot of the interval.
class SnapshotBuilder {
public:
    using BundleIdentifierLookup = AppGrouper::BundleIdentifierLookup;

    static constexpr double maxInterval = 30;
    static const std::set<Resource>& counterResources();

    explicit SnapshotBuilder(BundleIdentifierLookup bundleIdentifier = {});

    // Always keeps `sample` as the previous reading. No snapshot for the first
    // reading, nor across an interval that is not positive (a clock set back)
    // or longer than maxInterval (sleep).
    std::optional<Snapshot> ingest(SystemSample sample);

private:
    std::optional<SystemSample> previous_;
    BundleIdentifierLookup bundleIdentifier_;
};

}  // namespace lumetry
