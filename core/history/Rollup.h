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
    // The day a snapshot at `time` enters without this run holding it, whose
    // stored rows are to be handed to `resumeDay` first (see DayTally).
    std::optional<std::string> dayToResume(Date time) const { return tally_.dayToResume(time); }
    void resumeDay(const std::string& day, const std::vector<DayRow>& stored) { tally_.resume(day, stored); }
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
