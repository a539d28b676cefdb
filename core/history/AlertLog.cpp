/*
 * Follows red runs from tick to tick: `red_` holds the current runs and `open_` the resources with
 * an uncleared alert. Within ingest(), gaps are handled first, then runs, then notices, because a
 * new row takes its start from the run just updated.
 */
#include "core/history/AlertLog.h"

namespace lumetry {

AlertLog::Result AlertLog::ingest(const Snapshot& snapshot, const DisplayedHealth& displayed,
                                  const std::vector<AlertNotice>& alerted)
{
    Result result;
    const Date t = snapshot.timestamp;
    if (lastTimestamp_) {
        const double step = t - *lastTimestamp_;
        // A step of exactly 30 seconds still continues the runs. Past a gap, alerts are cleared at
        // their last red tick, as nothing is known of the time between.
        if (step > maxGap || step < 0) result.cleared = closeOpen();
    }
    lastTimestamp_ = t;

    for (Resource r : allCases<Resource>) {
        const bool red = shownRed(displayed, r, snapshot.unavailable);
        if (red) {
            // The first red tick also covers the interval before it: at 100 with an interval of 2,
            // the run starts at 98. Later ticks move only `last`.
            const auto [it, isNew] = red_.try_emplace(r, Red{t - snapshot.interval, t});
            if (!isNew) it->second.last = t;
        } else {
            red_.erase(r);
            // One clear covers all of the resource's open alerts, and a run that raised none
            // leaves no clear.
            if (open_.erase(r) > 0) result.cleared.push_back(AlertClear{r, t});
        }
    }

    for (const AlertNotice& notice : alerted) {
        open_.insert(notice.resource);
        const auto run = red_.find(notice.resource);
        result.alerts.push_back(AlertRow{.id = std::nullopt,
                                         .time = t,
                                         .started = run != red_.end() ? run->second.start : t - snapshot.interval,
                                         .resource = notice.resource,
                                         .message = notice.message,
                                         .cause = notice.cause,
                                         .cleared = std::nullopt,
                                         .read = false});
    }
    return result;
}

std::vector<AlertClear> AlertLog::closeOpen()
{
    std::vector<AlertClear> cleared;
    for (Resource r : allCases<Resource>) {
        const auto run = red_.find(r);
        if (open_.contains(r) && run != red_.end()) cleared.push_back(AlertClear{r, run->second.last});
    }
    red_.clear();
    open_.clear();
    return cleared;
}

}  // namespace lumetry
