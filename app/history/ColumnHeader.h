#pragma once

// The header row above the Alerts list and the slow-period table: upper-case
// column titles, 10 px medium monospaced with tracking 1, each as wide as its
// column below.

#include <QWidget>

#include "app/kit/ThemedLabel.h"

namespace lumetry::ColumnHeader {

ThemedLabel* title(const char* text, Qt::Alignment alignment = Qt::AlignLeft);

// `widget`, fixed at `width` so that it lines up with its column.
QWidget* fixedWidth(QWidget* widget, int width);

}  // namespace lumetry::ColumnHeader
