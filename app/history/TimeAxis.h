#pragma once

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <vector>

#include "core/history/HistoryDisplay.h"

namespace lumetry::TimeAxis {

struct Label {
    QString text;
    QRectF box;

    bool operator==(const Label&) const = default;
};

// The time labels under the strips and the chart: each centred under its
// tick (`left` plus its fraction of `span`), moved inside [`from`, `to`] at
// the ends, and left out where it would stand over the one before it (at
// least `gap` apart) or doesn't fit at all. Boxes are `height` high at y 0.
std::vector<Label> place(const std::vector<HistoryDisplay::AxisTick>& ticks, const QFontMetricsF& metrics, double left,
                         double span, double from, double to, double height, double gap = 8);

}  // namespace lumetry::TimeAxis
