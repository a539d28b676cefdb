#include "core/history/AlertPolicy.h"

namespace lumetry {

std::vector<Resource> AlertPolicy::due(const DisplayedHealth& health, Date now)
{
    if (lastUpdate_) {
        const double step = now - *lastUpdate_;
        if (step > maxGap || step < 0) {
            // The computer slept, sampling stopped or the clock was set back: every
            // red run starts again.
            redSince_.clear();
            notified_.clear();
        }
        if (step < 0) {
            // Keep the cooldown's remaining time: moved by the jump, a past
            // notification would otherwise lie in the future and hold
            // notifications back until the clock caught up.
            for (auto& [r, sent] : lastSent_) sent += step;
        }
    }
    lastUpdate_ = now;

    std::vector<Resource> result;
    for (Resource r : allCases<Resource>) {
        const auto shown = health.find(r);
        if (shown == health.end() || shown->second != Health::problem) {
            redSince_.erase(r);
            notified_.erase(r);
            continue;
        }
        const Date since = redSince_.try_emplace(r, now).first->second;
        if (notified_.contains(r)) continue;
        if (now - since < redFor_) continue;
        if (const auto sent = lastSent_.find(r); sent != lastSent_.end() && now - sent->second < cooldown_) {
            continue;  // due later in this run, once the cooldown has passed
        }
        result.push_back(r);
        lastSent_.insert_or_assign(r, now);
        notified_.insert(r);
    }
    return result;
}

}  // namespace lumetry
