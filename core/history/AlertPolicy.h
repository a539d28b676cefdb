#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/base/Date.h"
#include "core/history/DisplayedHealth.h"

namespace lumetry {

// Decides which red resources are due for a notification: red for `redFor`
// seconds without a break, once per red run, and not within `cooldown`
// seconds of the resource's previous notification.
class AlertPolicy {
public:
    AlertPolicy(double redFor, double cooldown) : redFor_(redFor), cooldown_(cooldown) {}

    // The due resources in resource order; each is recorded as notified at
    // `now` whether or not the caller sends anything.
    std::vector<Resource> due(const DisplayedHealth& health, Date now);

    static constexpr double maxGap = 30;

private:
    double redFor_;
    double cooldown_;
    std::map<Resource, Date> redSince_;
    std::set<Resource> notified_;
    std::map<Resource, Date> lastSent_;  // survives runs and gaps
    std::optional<Date> lastUpdate_;
};

}  // namespace lumetry
