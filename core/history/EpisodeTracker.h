#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/health/Snapshot.h"
#include "core/history/DayTally.h"
#include "core/history/DisplayedHealth.h"
#include "core/history/EpisodeRow.h"
#include "core/history/Lead.h"

namespace lumetry {

// Follows each resource's red run and turns runs of 60 s or more into slow
// periods: one row without an end when the run reaches 60 s, one with its end
// when the run stops.
class EpisodeTracker {
public:
    // Rows closed by a gap come first, then at most one row per resource in
    // resource order.
    std::vector<EpisodeRow> ingest(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads);
    // Ends every opened run at its last red snapshot; unopened runs are dropped.
    std::vector<EpisodeRow> closeAll();
    // The next snapshot starts afresh, without a gap test.
    void forgetLastTimestamp() { lastTimestamp_.reset(); }

    static constexpr double minimumRun = 60;
    static constexpr double maxGap = 30;

    // The resource's reading compared to find a period's worst moment.
    static double reading(Resource r, const Snapshot& snapshot);
    static std::string peakText(Resource r, double peak);

private:
    struct LeadValue {
        double reading = 0;
        std::string value;
    };
    struct Run {
        Date start;
        Date last;
        bool opened = false;
        double peak = 0;
        std::map<std::string, double> redSeconds;
        std::map<std::string, Lead> leads;
        std::map<std::string, LeadValue> leadValues;
    };

    static EpisodeRow row(Resource r, const Run& run, bool closed);

    std::map<Resource, Run> runs_;
    std::optional<Date> lastTimestamp_;
};

}  // namespace lumetry
