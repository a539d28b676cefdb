/*
 * Delays each resource's change of health by timing how long the judged value has differed from
 * the one shown. Agreement, even for one update, ends the timing.
 */
#include "core/health/Stabilizer.h"

namespace lumetry {

Stabilizer::Stabilizer(double hold) : hold_(hold) {}

const HealthMap& Stabilizer::update(const HealthMap& judged, const std::set<Resource>& unavailable, Date now)
{
    bool gap = false;
    if (lastUpdate_) {
        const double sinceLast = now - *lastUpdate_;
        gap = sinceLast > maxGap || sinceLast < 0;
    }
    lastUpdate_ = now;
    if (gap) differingSince_.clear();

    for (const auto& [resource, health] : judged) {
        if (unavailable.contains(resource)) {
            displayed_[resource] = Health::ok;
            differingSince_.erase(resource);
            continue;
        }
        auto shown = displayed_.find(resource);
        if (shown == displayed_.end() || gap) {
            displayed_[resource] = health;
            differingSince_.erase(resource);
            continue;
        }
        if (health == shown->second) {
            differingSince_.erase(resource);
            continue;
        }
        // An existing start time is kept: with a hold of 10, a difference first seen at 100 is
        // shown by an update at 110. Moving to another differing value does not restart the count.
        const Date since = differingSince_.try_emplace(resource, now).first->second;
        if (now - since >= hold_) {
            shown->second = health;
            differingSince_.erase(resource);
        }
    }
    return displayed_;
}

}  // namespace lumetry
