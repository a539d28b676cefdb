#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/health/Snapshot.h"
#include "core/history/AlertLog.h"
#include "core/history/AlertNotice.h"
#include "core/history/Calendar.h"
#include "core/history/DayTally.h"
#include "core/history/DisplayedHealth.h"
#include "core/history/EpisodeTracker.h"
#include "core/history/MinuteRollup.h"
#include "core/history/RollupOutput.h"

namespace lumetry {

// The one way live snapshots become stored history: advances the minute
// rollup, the day tally, the slow-period tracker and the alert log together.
class Rollup {
public:
    // `seedDays`: stored day rows to continue from (today's when history opens).
    Rollup(Calendar calendar, const std::vector<DayRow>& seedDays);

    // `leads` is empty for a tick without a verdict; `alerted` holds the
    // notices sent in this tick.
    RollupOutput ingest(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                        const std::vector<AlertNotice>& alerted);
    // The days whose stored rows are to be handed to `resumeDay` before a
    // snapshot at `time` is ingested, or to `postponeDay` when they can't be
    // read (see DayTally). What `resumeDay` returns is to be written first.
    std::vector<std::string> daysToResume(Date time) const { return tally_.daysToResume(time); }
    std::vector<DayRow> resumeDay(const std::string& day, const std::vector<DayRow>& stored)
    {
        return tally_.resume(day, stored);
    }
    void postponeDay(const std::string& day) { tally_.postpone(day); }
    // The days still waiting for their stored rows, oldest first.
    std::vector<std::string> postponedDays() const { return tally_.postponed(); }
    // One day's five rows as this run holds them.
    std::vector<DayRow> dayRows(const std::string& day) const { return tally_.rows(day); }
    // Everything still open: the sample and minute, the current day's rows,
    // ends of slow periods and alerts. Never alert rows.
    RollupOutput flush();

private:
    MinuteRollup minutes_;
    DayTally tally_;
    EpisodeTracker tracker_;
    AlertLog log_;
};

}  // namespace lumetry
