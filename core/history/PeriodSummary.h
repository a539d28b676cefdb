#pragma once

#include <map>
#include <vector>

#include "core/health/Resource.h"
#include "core/history/CauseTotal.h"
#include "core/history/SlowTime.h"

namespace lumetry {

// Slow time and its causes over a set of days.
struct PeriodSummary {
    std::map<Resource, SlowTime> slow;  // every resource with a day row, zeros included
    std::vector<CauseTotal> causes;     // at most five, most seconds first
    int recordedDays = 0;               // distinct days with at least one row

    double problemTotal() const
    {
        double sum = 0;
        for (const auto& [r, s] : slow) sum += s.problem;
        return sum;
    }

    bool operator==(const PeriodSummary&) const = default;
};

}  // namespace lumetry
