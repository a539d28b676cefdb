#pragma once

#include <vector>

#include "core/history/AlertClear.h"
#include "core/history/AlertRow.h"
#include "core/history/DayRow.h"
#include "core/history/EpisodeRow.h"
#include "core/history/MinuteAppRow.h"
#include "core/history/MinuteRow.h"
#include "core/history/SampleRow.h"

namespace lumetry {

// The rows that became ready in one rollup step; written in one transaction.
struct RollupOutput {
    std::vector<SampleRow> samples;
    std::vector<MinuteRow> minutes;
    std::vector<MinuteAppRow> apps;
    std::vector<DayRow> days;  // five rows of one day, or none
    std::vector<EpisodeRow> episodes;
    std::vector<AlertRow> alerts;
    std::vector<AlertClear> cleared;

    bool isEmpty() const
    {
        return samples.empty() && minutes.empty() && apps.empty() && days.empty() && episodes.empty() &&
               alerts.empty() && cleared.empty();
    }

    bool operator==(const RollupOutput&) const = default;
};

}  // namespace lumetry
