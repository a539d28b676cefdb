#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

    Calendar calendar_;
    std::map<std::string, std::map<Resource, Tally>> days_;
    std::optional<std::string> current_;
    // The latest seeded day: a clock set back before the first snapshot must
    // not start an earlier day over either.
    std::optional<std::string> seededLatest_;
};

}  // namespace lumetry
