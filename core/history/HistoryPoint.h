#pragma once

#include "core/base/Date.h"
#include "core/health/Health.h"
#include "core/health/Resource.h"
#include "core/history/CaseMap.h"
#include "core/history/HistoryMetric.h"
#include "core/history/MinuteRow.h"
#include "core/history/SampleRow.h"
#include "core/history/Stat.h"

namespace lumetry {

// One point of history as strips and charts use it.
struct HistoryPoint {
    Date time;        // END of the stretch the point stands for
    double span = 0;  // seconds of readings behind it
    CaseMap<HistoryMetric, Stat> stats;
    CaseMap<Resource, Health> health;  // worst health per resource

    // A sample's single value becomes a Stat whose mean, low and high agree.
    static HistoryPoint from(const SampleRow& row);
    // A minute stands at its end, its start plus 60 seconds.
    static HistoryPoint from(const MinuteRow& row);

    bool operator==(const HistoryPoint&) const = default;
};

}  // namespace lumetry
