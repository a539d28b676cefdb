/*
 * Keeps a running energy total per app id while the machine stays on battery, and turns the totals
 * into ranked shares on request. The first snapshot on battery only marks the start, and one
 * without a battery or off it clears everything. Snapshots must therefore arrive in time order.
 */
#include "core/health/BatterySession.h"

#include <algorithm>

namespace lumetry {

void BatterySession::ingest(const Snapshot& snapshot)
{
    if (!snapshot.battery || !snapshot.battery->onBattery) {
        since_.reset();
        used_.clear();
        return;
    }
    if (!since_) {
        since_ = snapshot.timestamp;
        return;
    }
    for (const AppUsage& app : snapshot.apps) {
        if (!(app.energyImpact > 0)) continue;
        Used& entry = used_[app.id];
        entry.name = app.name;
        entry.energy += app.energyImpact * snapshot.interval;
    }
}

std::vector<EnergyShare> BatterySession::leaders(int limit) const
{
    double total = 0;
    for (const auto& [id, entry] : used_) total += entry.energy;
    if (!(total > 0) || limit <= 0) return {};

    // The map is ordered by id, so a stable sort by energy leaves ties in id order.
    std::vector<std::pair<const std::string*, const Used*>> entries;
    entries.reserve(used_.size());
    for (const auto& [id, entry] : used_) entries.emplace_back(&id, &entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second->energy > b.second->energy; });

    std::vector<EnergyShare> result;
    for (std::size_t i = 0; i < entries.size() && i < static_cast<std::size_t>(limit); ++i) {
        // The share is of all apps' energy and not just the listed ones: totals of 60, 30 and 10
        // with limit 2 give 0.6 and 0.3.
        result.push_back(
            {.appID = *entries[i].first, .name = entries[i].second->name, .share = entries[i].second->energy / total});
    }
    return result;
}

}  // namespace lumetry
