#pragma once

#include <map>

#include "core/base/Date.h"
#include "core/health/Health.h"
#include "core/health/Resource.h"
#include "core/history/HistoryMetric.h"

namespace lumetry {

// One short sample of a few seconds of readings (a row of `samples`).
struct SampleRow {
    Date time;                               // end of the sample: its last snapshot's timestamp
    double span = 0;                         // seconds of readings it covers
    std::map<HistoryMetric, double> values;  // absent when nothing is known
    std::map<Resource, Health> health;       // worst displayed health

    bool operator==(const SampleRow&) const = default;
};

}  // namespace lumetry
