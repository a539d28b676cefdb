#pragma once

#include <vector>

#include "core/base/Date.h"
#include "core/health/Resource.h"
#include "core/history/ChartBucket.h"
#include "core/history/HistoryMetric.h"
#include "core/history/HistoryPoint.h"
#include "core/history/HistoryRange.h"
#include "core/history/StripCell.h"

namespace lumetry::HistoryShaping {

// The range's span before `end`, cut into cellCount(range) equal cells. A
// point belongs to the cell whose end is at or after its time and whose start
// is before it; points at or before the grid's start or after `end` are left out.

// The worst health of `resource` in every cell, in time order.
std::vector<StripCell> strip(const std::vector<HistoryPoint>& points, Resource resource, HistoryRange range, Date end);

// Span-weighted mean, low and high of `metric` in every bucket, in time order.
std::vector<ChartBucket> series(const std::vector<HistoryPoint>& points, HistoryMetric metric, HistoryRange range,
                                Date end);

}  // namespace lumetry::HistoryShaping
