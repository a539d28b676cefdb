#pragma once

#include <map>
#include <optional>
#include <set>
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

    // The days whose stored rows go to `resume` before a snapshot at `time`
    // is ingested: those postponed so far, oldest first, then the day `time`
    // counts into when this run holds nothing of it yet. So a day reached
    // again (a restart further west or after the clock was set back) goes on
    // from its stored totals instead of from zero.
    std::vector<std::string> daysToResume(Date time) const;
    // Continues `day` from its stored rows; none means it starts from zero.
    // A postponed day adds them to what it counted meanwhile; when it has
    // ended since, its rows are returned, to be written now.
    std::vector<DayRow> resume(const std::string& day, const std::vector<DayRow>& stored);
    // The stored rows of `day` couldn't be read (the database was busy): it is
    // counted from zero for now, its rows held back until `resume` has added
    // the stored totals, which a write of this run's alone would hide.
    void postpone(const std::string& day);
    // The postponed days, oldest first.
    std::vector<std::string> postponed() const { return {postponed_.begin(), postponed_.end()}; }

    // The five rows of one day, in resource order, zeros included.
    std::vector<DayRow> rows(const std::string& day) const;
    // The current day's rows, none while it is postponed.
    std::vector<DayRow> currentRows() const;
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
    void add(const DayRow& row);

    Calendar calendar_;
    // Every day this run holds, healthy ones too (as empty maps).
    std::map<std::string, std::map<Resource, Tally>> days_;
    std::optional<std::string> current_;
    // The latest seeded day: a clock set back before the first snapshot must
    // not start an earlier day over either.
    std::optional<std::string> seededLatest_;
    // Held days whose stored rows are still to be added.
    std::set<std::string> postponed_;
};

}  // namespace lumetry
