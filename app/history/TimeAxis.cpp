/*
 * Places labels greedily from left to right, remembering only the right edge of the last one kept,
 * so the ticks must come in ascending order.
 */
#include "app/history/TimeAxis.h"

#include <algorithm>
#include <cmath>

namespace lumetry::TimeAxis {

std::vector<Label> place(const std::vector<HistoryDisplay::AxisTick>& ticks, const QFontMetricsF& metrics, double left,
                         double span, double from, double to, double height, double gap)
{
    std::vector<Label> out;
    double taken = -INFINITY;
    for (const HistoryDisplay::AxisTick& tick : ticks) {
        const QString text = QString::fromStdString(tick.label);
        // Whole pixels, so a label measured to fit is never cut by a rounding.
        const double w = std::ceil(metrics.horizontalAdvance(text));
        // Also keeps the clamp below valid, as its lower bound must not exceed its upper.
        if (w > to - from) continue;
        // A 30 px label at fraction 0.5 of a 200 px span starts at 85; at fraction 0 it would
        // start at -15 and is moved to `from`.
        const double x = std::clamp(left + tick.fraction * span - w / 2, from, to - w);
        if (x < taken + gap) continue;
        out.push_back({text, QRectF(x, 0, w, height)});
        taken = x + w;
    }
    return out;
}

}  // namespace lumetry::TimeAxis
