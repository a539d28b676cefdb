/*
 * Turns stored sample and minute rows into one common shape for drawing.
 */
#include "core/history/HistoryPoint.h"

namespace lumetry {

HistoryPoint HistoryPoint::from(const SampleRow& row)
{
    HistoryPoint point{.time = row.time, .span = row.span, .stats = {}, .health = row.health};
    for (const auto& [metric, v] : row.values) point.stats.emplace(metric, Stat{v, v, v});
    return point;
}

HistoryPoint HistoryPoint::from(const MinuteRow& row)
{
    // A minute starting at 120 gives a point at 180.
    return HistoryPoint{.time = row.minute + 60.0, .span = row.covered, .stats = row.stats, .health = row.worst};
}

}  // namespace lumetry
