#pragma once

#include <optional>

#include "core/base/Date.h"

namespace lumetry {

// One bucket of a metric's chart.
struct ChartBucket {
    Date start;
    Date end;                   // start plus the range's bucket
    std::optional<double> avg;  // span-weighted mean of the points' means
    std::optional<double> low;
    std::optional<double> high;
    bool burst = false;  // swap traffic reached the problem limit in it

    bool operator==(const ChartBucket&) const = default;
};

}  // namespace lumetry
