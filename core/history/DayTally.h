#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Date.h"
#include "core/health/Snapshot.h"
#include "core/history/Calendar.h"
#include "core/history/Cause.h"
#include "core/history/DayRow.h"
#include "core/history/DisplayedHealth.h"
#include "core/history/Lead.h"

namespace lumetry {

// Adds every snapshot's interval to the strain and problem seconds of its
// local day, with the leading app of each problem second as a cause.
class DayTally {
public:
    // `seedDays` are stored rows to continue from (today's, after a relaunch).
    DayTally(Calendar calendar, const std::vector<DayRow>& seedDays);

    // Returns the day's five rows as they stood before this snapshot when a
    // minute closed with it, the finished day's rows when the day changed,
    // else nothing.
    std::vector<DayRow> ingest(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                               bool minuteClosed);

    // The day a snapshot at `time` counts into when this run holds nothing of
    // it yet. Its stored rows go to `resume` before that snapshot is ingested,
    // so a day reached again (a restart further west or after the clock was
    // set back) goes on from its stored totals instead of from zero.
    std::optional<std::string> dayToResume(Date time) const;
    // Continues `day` from its stored rows; none means it starts from zero.
    void resume(const std::string& day, const std::vector<DayRow>& stored);

    // The five rows of one day, in resource order, zeros included.
    std::vector<DayRow> rows(const std::string& day) const;
    const std::optional<std::string>& current() const { return current_; }

    static constexpr std::size_t causeLimit = 5;

private:
    struct Tally {
        double strain = 0;
        double problem = 0;
        std::unordered_map<std::string, Cause> causes;
    };

    std::string dayOf(Date time) const;
    void seed(const DayRow& row);

    Calendar calendar_;
    // Every day this run holds, healthy ones too (as empty maps).
    std::map<std::string, std::map<Resource, Tally>> days_;
    std::optional<std::string> current_;
    // The latest seeded day: a clock set back before the first snapshot must
    // not start an earlier day over either.
    std::optional<std::string> seededLatest_;
};

}  // namespace lumetry
