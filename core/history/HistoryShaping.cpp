/*
 * Drops history points into the equal time cells of a range and reduces each cell to one health or
 * one averaged bucket. Both functions build the same grid, ask it for each point's cell and skip
 * points outside it, so strip and chart line up for the same range and end. Points may come in any
 * order, and cells without data are still returned, with absent values.
 */
#include "core/history/HistoryShaping.h"

#include <cmath>
#include <optional>

#include "core/health/Thresholds.h"

namespace lumetry::HistoryShaping {

namespace {

struct Grid {
    Date start;
    Date end;
    double bucket;
    int count;

    Grid(HistoryRange range, Date until)
        : start(until - span(range)), end(until), bucket(lumetry::bucket(range)), count(cellCount(range))
    {}

    Date cellStart(int i) const { return start + i * bucket; }
    // The last cell ends exactly at the grid's end.
    Date cellEnd(int i) const { return i + 1 == count ? end : cellStart(i + 1); }

    // The cell holding a point that ends at `time`, if any.
    std::optional<int> cellOf(Date time) const
    {
        // Rounding up makes a point on a boundary belong to the cell it closes. With 15-second
        // cells, 15 s after the start gives 1, so cell 0; 15.1 s gives 2, so cell 1; the start
        // itself gives 0 and is refused.
        const double c = std::ceil((time - start) / bucket);
        if (!(c >= 1 && c <= count)) return std::nullopt;  // NaN fails too
        // The range check has to come first, since casting a double that int cannot hold is
        // undefined.
        return static_cast<int>(c) - 1;
    }
};

}  // namespace

std::vector<StripCell> strip(const std::vector<HistoryPoint>& points, Resource resource, HistoryRange range, Date end)
{
    const Grid grid(range, end);
    std::vector<StripCell> cells;
    cells.reserve(static_cast<std::size_t>(grid.count));
    for (int i = 0; i < grid.count; ++i) {
        cells.push_back(StripCell{grid.cellStart(i), grid.cellEnd(i), std::nullopt});
    }
    for (const HistoryPoint& point : points) {
        const auto h = point.health.find(resource);
        if (h == point.health.end()) continue;
        const std::optional<int> cell = grid.cellOf(point.time);
        if (!cell) continue;
        std::optional<Health>& slot = cells[static_cast<std::size_t>(*cell)].health;
        // Relies on Health ordering worse states higher.
        if (!slot || h->second > *slot) slot = h->second;
    }
    return cells;
}

std::vector<ChartBucket> series(const std::vector<HistoryPoint>& points, HistoryMetric metric, HistoryRange range,
                                Date end)
{
    const Grid grid(range, end);
    struct Sum {
        double weighted = 0;
        double weight = 0;
        std::optional<double> low;
        std::optional<double> high;
        bool burst = false;
    };
    std::vector<Sum> sums(static_cast<std::size_t>(grid.count));
    const double burstLimit = Thresholds::standard.swapTrafficForProblem;

    for (const HistoryPoint& point : points) {
        const std::optional<int> cell = grid.cellOf(point.time);
        if (!cell) continue;
        Sum& sum = sums[static_cast<std::size_t>(*cell)];
        // Swap bursts are marked whatever metric is charted.
        if (const auto swap = point.stats.find(HistoryMetric::swapTraffic);
            swap != point.stats.end() && swap->second.high >= burstLimit) {
            // Set before the metric lookup, so a bucket can carry the mark with no average.
            sum.burst = true;
        }
        const auto stat = point.stats.find(metric);
        if (stat == point.stats.end()) continue;
        // A point with no span still counts, with weight 1. Otherwise 10 over 4.5 s and 30 over
        // 1.5 s average to 90 / 6 = 15.
        const double w = point.span > 0 ? point.span : 1;
        sum.weighted += stat->second.avg * w;
        sum.weight += w;
        if (!sum.low || stat->second.low < *sum.low) sum.low = stat->second.low;
        if (!sum.high || stat->second.high > *sum.high) sum.high = stat->second.high;
    }

    std::vector<ChartBucket> buckets;
    buckets.reserve(sums.size());
    for (int i = 0; i < grid.count; ++i) {
        const Sum& sum = sums[static_cast<std::size_t>(i)];
        buckets.push_back(
            ChartBucket{.start = grid.cellStart(i),
                        .end = grid.cellEnd(i),
                        .avg = sum.weight > 0 ? std::optional<double>(sum.weighted / sum.weight) : std::nullopt,
                        .low = sum.low,
                        .high = sum.high,
                        .burst = sum.burst});
    }
    return buckets;
}

}  // namespace lumetry::HistoryShaping
