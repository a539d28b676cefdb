#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/health/Resource.h"
#include "core/history/PeriodSummary.h"

namespace lumetry {

// Today, the last 7 days and the 7 before them, with advice.
struct HistoryReport {
    PeriodSummary today;
    PeriodSummary week;                 // today and the six days before it
    PeriodSummary lastWeek;             // the seven days before those
    std::map<Resource, double> change;  // week total minus last week's, seconds
    std::vector<std::string> tips;      // zero, one or two sentences

    // Last week has enough recorded days to compare against.
    bool canCompare() const { return lastWeek.recordedDays > 2; }
    bool isEmpty() const { return today.recordedDays == 0 && week.recordedDays == 0 && lastWeek.recordedDays == 0; }

    bool operator==(const HistoryReport&) const = default;
};

}  // namespace lumetry
