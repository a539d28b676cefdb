#pragma once

#include <map>
#include <optional>
#include <set>

#include "core/base/Date.h"
#include "core/health/Health.h"
#include "core/health/Resource.h"

namespace lumetry {

using HealthMap = std::map<Resource, Health>;

// Keeps a changed health off the screen until it has held for `hold` seconds.
class Stabilizer {
public:
    static constexpr double maxGap = 30;

    explicit Stabilizer(double hold);

    // Takes the judged health and returns everything shown after this update.
    // A pause longer than maxGap, or a `now` earlier than the last update (a
    // clock set back), is a gap: pending changes are forgotten and the judged
    // health is shown at once.
    const HealthMap& update(const HealthMap& judged, const std::set<Resource>& unavailable, Date now);

private:
    double hold_;
    HealthMap displayed_;
    std::map<Resource, Date> differingSince_;
    std::optional<Date> lastUpdate_;
};

}  // namespace lumetry
