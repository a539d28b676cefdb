#pragma once

#include "core/base/Date.h"
#include "core/health/Health.h"
#include "core/health/Resource.h"
#include "core/history/CaseMap.h"
#include "core/history/HistoryMetric.h"
#include "core/history/Stat.h"

namespace lumetry {

// One wall-clock minute of readings (a row of `minutes`).
struct MinuteRow {
    Date minute;                         // start: a whole multiple of 60 s since 1970
    double covered = 0;                  // seconds of readings in the minute, at most 60
    CaseMap<HistoryMetric, Stat> stats;  // absent when no time was covered
    CaseMap<Resource, Health> worst;

    bool operator==(const MinuteRow&) const = default;
};

}  // namespace lumetry
