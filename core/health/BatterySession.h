#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Date.h"
#include "core/health/EnergyShare.h"
#include "core/health/Snapshot.h"

namespace lumetry {

// Adds up each app's energy over the current stretch on battery.
class BatterySession {
public:
    // When the current stretch on battery began; none while not on battery.
    const std::optional<Date>& since() const { return since_; }

    // Any snapshot not on battery empties the session; the first one on
    // battery starts it and counts nothing.
    void ingest(const Snapshot& snapshot);

    // The `limit` apps with the most energy, largest first, ties by app id.
    std::vector<EnergyShare> leaders(int limit) const;

    bool operator==(const BatterySession&) const = default;

private:
    struct Used {
        std::string name;
        double energy = 0;  // score-seconds
        bool operator==(const Used&) const = default;
    };
    std::optional<Date> since_;
    std::map<std::string, Used> used_;
};

}  // namespace lumetry
