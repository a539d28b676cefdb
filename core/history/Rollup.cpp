/*
 * Fans each snapshot out to four trackers and gathers what they produce into one RollupOutput. The
 * minute rollup goes first, because whether it closed a minute is an input of the day tally.
 * Flushing takes the open minute data and the tally's current rows, then closes what the
 * slow-period tracker and the alert log still hold open.
 */
#include "core/history/Rollup.h"

namespace lumetry {

Rollup::Rollup(Calendar calendar, const std::vector<DayRow>& seedDays) : tally_(std::move(calendar), seedDays) {}

RollupOutput Rollup::ingest(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                            const std::vector<AlertNotice>& alerted)
{
    MinuteRollupOutput rows = minutes_.ingest(snapshot, displayed);
    // Read before `rows.minutes` is moved into `out` below; afterwards the vector could no longer
    // tell whether a minute closed.
    const bool minuteClosed = !rows.minutes.empty();
    RollupOutput out{.samples = std::move(rows.samples),
                     .minutes = std::move(rows.minutes),
                     .apps = std::move(rows.apps),
                     .days = tally_.ingest(snapshot, displayed, leads, minuteClosed),
                     .episodes = tracker_.ingest(snapshot, displayed, leads),
                     .alerts = {},
                     .cleared = {}};
    AlertLog::Result alerts = log_.ingest(snapshot, displayed, alerted);
    out.alerts = std::move(alerts.alerts);
    out.cleared = std::move(alerts.cleared);
    return out;
}

RollupOutput Rollup::flush()
{
    MinuteRollupOutput rows = minutes_.flush();
    RollupOutput out{.samples = std::move(rows.samples),
                     .minutes = std::move(rows.minutes),
                     .apps = std::move(rows.apps),
                     .days = {},
                     .episodes = {},
                     .alerts = {},
                     .cleared = {}};
    out.days = tally_.currentRows();
    tracker_.forgetLastTimestamp();
    // Only clears come from the log here, so `out.alerts` stays empty.
    out.episodes = tracker_.closeAll();
    log_.forgetLastTimestamp();
    out.cleared = log_.closeOpen();
    return out;
}

}  // namespace lumetry
